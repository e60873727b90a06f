import type { ResolvedTheme } from '../stores/themeStore';

type Runtime = typeof import('../theme/widgetRuntime');

let runtime: Promise<Runtime> | null = null;
let theme: ResolvedTheme = 'dark';
let last: Promise<void> = Promise.resolve();

/** The widget library, fetched on the first toast or notice and kept from then on. */
function load(): Promise<Runtime> {
  if (!runtime) {
    const loading = import('../theme/widgetRuntime');
    runtime = loading;
    // A failed fetch is tried again on the next toast.
    loading.catch(() => {
      if (runtime === loading) runtime = null;
    });
  }
  return runtime;
}

/**
 * Runs `show` with the widget library once it is loaded. Toasts keep the order they
 * were raised in; a toast whose library cannot be fetched is logged, never thrown.
 */
export function withWidgets(show: (r: Runtime) => void): Promise<void> {
  const shown = load().then(show, (err: unknown) => console.error('toast not shown:', err));
  last = shown;
  return shown;
}

/** Closes a notice by key, if the library was ever loaded (otherwise none is open). */
export function closeNotice(key: string): void {
  if (runtime) void withWidgets((r) => r.notification.destroy(key));
}

/** Short messages at the top of the window. */
export const toast = {
  success: (text: string) => withWidgets((r) => void r.message.success(text)),
  /** Longer texts that tell the user what to do: shown for 8 s instead of 3 s. */
  info: (text: string) => withWidgets((r) => void r.message.info(text, 8)),
  warning: (text: string) => withWidgets((r) => void r.message.warning(text)),
  error: (text: string) => withWidgets((r) => void r.message.error(text)),
};

/** Toasts raised from now on follow this theme; the window's root keeps it current. */
export function setToastTheme(next: ResolvedTheme): void {
  theme = next;
  if (runtime) void runtime.then((r) => r.configureHolder(next), () => {});
}

/** The theme toasts are shown in now. */
export function toastTheme(): ResolvedTheme {
  return theme;
}

/** Resolves once the last toast raised so far is shown (or given up). */
export function toastsSettled(): Promise<void> {
  return last;
}
