import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SettingsFile } from '../bridge/native';

/** The store as a fresh page makes it: the shell's snapshot (if any) is in place before the module runs. */
async function freshStore(snapshot: Readonly<Record<string, unknown>> | undefined) {
  vi.resetModules();
  const openSettings = vi.fn<() => Promise<SettingsFile>>();
  vi.doMock('../bridge/native', () => ({ storeSnapshot: () => snapshot, openSettings }));
  const { useAgreementStore } = await import('./agreementStore');
  return { useStore: useAgreementStore, openSettings };
}

function storeFile(values: Record<string, unknown>): SettingsFile {
  return {
    get: vi.fn(async (key: string) => values[key] ?? null) as SettingsFile['get'],
    set: vi.fn(async (key: string, value: unknown) => void (values[key] = value)),
    save: vi.fn(async () => {}),
    delete: vi.fn(async () => {}),
  };
}

afterEach(() => vi.doUnmock('../bridge/native'));

describe('agreement gate from the shell snapshot', () => {
  it.each([
    ['the current version', { agreement_accepted_version: 'v1.1' }, true],
    ['an older version', { agreement_accepted_version: 'v1.0' }, false],
    ['a version that is not a text', { agreement_accepted_version: 1.1 }, false],
    ['an empty store file', {}, false],
  ])('knows the answer before the first render with %s', async (_label, snapshot, accepted) => {
    const { useStore, openSettings } = await freshStore(Object.freeze(snapshot));
    expect(useStore.getState()).toMatchObject({ ready: true, accepted });
    await useStore.getState().load();
    expect(useStore.getState()).toMatchObject({ ready: true, accepted });
    expect(openSettings).not.toHaveBeenCalled();
  });

  it('without a snapshot waits for the store file', async () => {
    const { useStore, openSettings } = await freshStore(undefined);
    openSettings.mockResolvedValue(storeFile({ agreement_accepted_version: 'v1.1' }));
    expect(useStore.getState()).toMatchObject({ ready: false, accepted: false });
    await useStore.getState().load();
    expect(useStore.getState()).toMatchObject({ ready: true, accepted: true });
    expect(openSettings).toHaveBeenCalledOnce();
  });

  it('a load after accepting keeps the user in, though the snapshot predates the accept', async () => {
    const { useStore, openSettings } = await freshStore(Object.freeze({}));
    const values: Record<string, unknown> = {};
    openSettings.mockResolvedValue(storeFile(values));
    await useStore.getState().accept();
    await useStore.getState().load();
    expect(useStore.getState()).toMatchObject({ ready: true, accepted: true });
    expect(values).toEqual({ agreement_accepted_version: 'v1.1' });
  });
});

describe('storeSnapshot', () => {
  it.each([
    ['a plain object', { theme: 'dark' }, { theme: 'dark' }],
    ['none', undefined, undefined],
    ['null', null, undefined],
    ['a list', ['v1.1'], undefined],
    ['a text', 'v1.1', undefined],
  ])('reads %s from the channel', async (_label, given, expected) => {
    vi.resetModules();
    const { storeSnapshot } = await import('../bridge/native');
    window.__TERRACE__ = { invoke: vi.fn(), listen: vi.fn(), storeSnapshot: given };
    try {
      expect(storeSnapshot()).toEqual(expected);
    } finally {
      delete window.__TERRACE__;
    }
  });
});
