import { createElement, lazy, type ComponentType } from 'react';

/**
 * A component fetched on first render together with the widget library's provider,
 * which wraps it: pages and dialogs that use the library bring it along, the first
 * screen never loads it.
 */
export function lazyWithWidgets<P extends object>(load: () => Promise<ComponentType<P>>) {
  return lazy(async () => {
    const [Component, { WidgetProvider }] = await Promise.all([load(), import('./widgetRuntime')]);
    const Wrapped = (props: P) => createElement(WidgetProvider, null, createElement(Component, props));
    return { default: Wrapped };
  });
}
