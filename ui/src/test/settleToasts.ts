import { afterAll } from 'vitest';

/**
 * Toasts close themselves on timers and animate out; when a test file ends with one still on its
 * way out, its last render would run after the test environment is gone. Files that show toasts
 * call this once so the last of them settle while the document still exists.
 */
export function settleToastsAfterAll() {
  afterAll(() => new Promise((resolve) => setTimeout(resolve, 1000)));
}
