import { describe, expect, it } from 'vitest';
import { createAppRouter } from './router';

describe('createAppRouter', () => {
  it.each([
    ['/', '/overview?x=1#y'],
    ['/scores', '/scores?x=1#y'],
    ['/nowhere', '/nowhere?x=1#y'],
  ])('a start on %s begins at %s without a history entry of its own', (start, expected) => {
    window.history.replaceState(null, '', `${start}?x=1#y`);
    const entries = window.history.length;
    const router = createAppRouter();
    try {
      expect(window.location.pathname + window.location.search + window.location.hash).toBe(expected);
      expect(router.state.location.pathname).toBe(expected.split('?')[0]);
      expect(window.history.length).toBe(entries);
    } finally {
      router.dispose();
    }
  });
});
