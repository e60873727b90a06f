import { Suspense, type ReactNode } from 'react';
import { RenderBoundary } from './RenderBoundary';
import { lazyWithWidgets } from '../theme/lazyWidgets';

// The panel (and the widget library's result illustrations) is fetched only
// when something has actually failed.
const ErrorPanel = lazyWithWidgets(() => import('./ErrorPanel').then((module) => module.ErrorPanel));

/** Catches render errors below it and offers to render the subtree again. */
export function ErrorBoundary({ children }: { children?: ReactNode }) {
  return (
    <RenderBoundary
      fallback={(message, retry) => (
        <Suspense fallback={null}>
          <ErrorPanel message={message} onRetry={retry} />
        </Suspense>
      )}
    >
      {children}
    </RenderBoundary>
  );
}
