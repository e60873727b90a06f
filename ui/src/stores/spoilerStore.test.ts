import { afterEach, describe, expect, it, vi } from 'vitest';

async function freshStore() {
  vi.resetModules();
  return (await import('./spoilerStore')).useSpoilerStore;
}

afterEach(() => localStorage.clear());

describe('spoilerStore', () => {
  it.each([
    ['"true"', 'true', true],
    ['"false"', 'false', false],
    ['"1"', '1', false],
    ['"TRUE"', 'TRUE', false],
    ['nothing', null, false],
  ])('starts from the stored %s', async (_label, stored, expected) => {
    if (stored !== null) localStorage.setItem('spoiler_free', stored);
    expect((await freshStore()).getState().spoilerFree).toBe(expected);
  });

  it('starts off when storage cannot be read', async () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect((await freshStore()).getState().spoilerFree).toBe(false);
  });

  it('persists each toggle', async () => {
    const store = await freshStore();
    store.getState().toggle();
    expect([store.getState().spoilerFree, localStorage.getItem('spoiler_free')]).toEqual([true, 'true']);
    store.getState().toggle();
    expect([store.getState().spoilerFree, localStorage.getItem('spoiler_free')]).toEqual([false, 'false']);
  });

  it('still toggles when storage cannot be written', async () => {
    const store = await freshStore();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    store.getState().toggle();
    expect(store.getState().spoilerFree).toBe(true);
  });
});
