import { afterAll, beforeAll } from 'vitest';

/**
 * Toasts close themselves on timers and animate out; when a test file ends with one still on its
 * way out, its last render would run after the test environment is gone. Files that show toasts
 * call this once so the last of them settle while the document still exists.
 */
export function settleToastsAfterAll() {
  afterAll(() => new Promise((resolve) => setTimeout(resolve, 1000)));
}

/**
 * In the app a page or dialog that raises toasts arrives with the widget library already
 * loaded; a test that renders it bare fetches the library ahead the same way, so that the
 * first toast does not wait on a cold module load.
 */
export function preloadWidgetLibraryBeforeAll() {
  beforeAll(() => import('../theme/widgetRuntime'), 30_000);
}
