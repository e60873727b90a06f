import { afterEach } from 'vitest';
import { cleanup } from '@testing-library/react';

// jsdom has no media queries; the widget library and the theme resolution ask for them.
if (typeof window.matchMedia !== 'function') {
  window.matchMedia = (query: string) =>
    ({
      matches: false,
      media: query,
      onchange: null,
      addEventListener: () => {},
      removeEventListener: () => {},
      addListener: () => {},
      removeListener: () => {},
      dispatchEvent: () => false,
    }) as MediaQueryList;
}

// React finishes a commit's passive effects on the scheduler's own macrotask
// (setImmediate under Node). Drain those while the document still exists:
// after a file's last test the environment is torn down, and a late task
// would then run against a missing `window` and fail the whole run.
afterEach(async () => {
  cleanup();
  for (let round = 0; round < 3; round++) await new Promise((resolve) => setImmediate(resolve));
});
