import { beforeEach, describe, expect, it, vi } from 'vitest';
import { message } from 'antd';
import type { SettingsFile } from '../bridge/native';

vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { native } = await import('../test/nativeDouble');
const { useThemeStore } = await import('./themeStore');
const { useAgreementStore, AGREEMENT_VERSION } = await import('./agreementStore');
const { useFavoritesStore } = await import('./favoritesStore');
const { useUpdateStore } = await import('./updateStore');
const { toastsSettled } = await import('../widgets/toast');

function fakeSettings(values: Record<string, unknown>): SettingsFile {
  return {
    get: vi.fn(async (key: string) => (key in values ? values[key] : null)) as SettingsFile['get'],
    set: vi.fn(async (key: string, value: unknown) => void (values[key] = value)),
    save: vi.fn(async () => {}),
    delete: vi.fn(async () => {}),
  };
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

beforeEach(() => native.reset());

describe('themeStore', () => {
  it('cycles dark, light, system and back, and flips the sidebar', () => {
    const s = useThemeStore;
    expect([s.getState().theme, s.getState().sidebarCollapsed]).toEqual(['dark', false]);
    const seen = [1, 2, 3].map(() => (s.getState().toggleTheme(), s.getState().theme));
    expect(seen).toEqual(['light', 'system', 'dark']);
    s.getState().toggleSidebar();
    expect(s.getState().sidebarCollapsed).toBe(true);
  });
});

describe('agreementStore', () => {
  beforeEach(() => useAgreementStore.setState({ ready: false, accepted: false }));

  it.each([
    ['the current version', AGREEMENT_VERSION, true],
    ['an older version', 'v1.0', false],
    ['an empty text', '', false],
    ['a missing key', undefined, false],
  ])('load with %s', async (_label, stored, accepted) => {
    native.openSettings.mockResolvedValue(fakeSettings(stored === undefined ? {} : { agreement_accepted_version: stored }));
    await useAgreementStore.getState().load();
    expect(useAgreementStore.getState()).toMatchObject({ ready: true, accepted });
  });

  it('ends ready and not accepted when the store cannot be read', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    native.openSettings.mockRejectedValue('store unavailable');
    await useAgreementStore.getState().load();
    expect(useAgreementStore.getState()).toMatchObject({ ready: true, accepted: false });
    expect(log).toHaveBeenCalledWith('读取协议同意状态失败:', 'store unavailable');
  });

  it('accept writes and saves the version before letting the user in', async () => {
    const values: Record<string, unknown> = {};
    const store = fakeSettings(values);
    native.openSettings.mockResolvedValue(store);
    await useAgreementStore.getState().accept();
    expect(values).toEqual({ agreement_accepted_version: 'v1.1' });
    expect(store.save).toHaveBeenCalledOnce();
    expect(useAgreementStore.getState().accepted).toBe(true);
  });

  it('accept passes a failed save to its caller and stays not accepted', async () => {
    const store = fakeSettings({});
    store.save = vi.fn(async () => Promise.reject('disk full'));
    native.openSettings.mockResolvedValue(store);
    await expect(useAgreementStore.getState().accept()).rejects.toBe('disk full');
    expect(useAgreementStore.getState().accepted).toBe(false);
  });
});

describe('favoritesStore', () => {
  beforeEach(() => useFavoritesStore.setState({ codes: new Set() }));
  const codes = () => [...useFavoritesStore.getState().codes].sort();

  it('loads the codes upper-cased and keeps them when a load fails', async () => {
    native.handle('get_favorites', () => ['arg', 'Bra']);
    await useFavoritesStore.getState().load();
    expect(codes()).toEqual(['ARG', 'BRA']);
    native.handle('get_favorites', () => {
      throw 'offline';
    });
    await useFavoritesStore.getState().load();
    expect(codes()).toEqual(['ARG', 'BRA']);
  });

  it.each([
    ['adds a code that was not in', [], 'add_favorite', ['ARG']],
    ['removes a code that was in', ['ARG'], 'remove_favorite', []],
  ])('%s at once, upper-cased', async (_label, initial, cmd, after) => {
    useFavoritesStore.setState({ codes: new Set(initial) });
    native.handle(cmd, () => null);
    const pending = useFavoritesStore.getState().toggle('arg');
    expect(codes()).toEqual(after);
    await pending;
    expect(native.calls).toEqual([{ cmd, args: { code: 'ARG' } }]);
    expect(codes()).toEqual(after);
  });

  it('rolls a failed toggle back without undoing a toggle made meanwhile', async () => {
    const slow = deferred<null>();
    native.handle('add_favorite', ({ code }) => (code === 'ARG' ? slow.promise : null));
    const first = useFavoritesStore.getState().toggle('ARG');
    await useFavoritesStore.getState().toggle('BRA');
    slow.reject('offline');
    await first;
    expect(codes()).toEqual(['BRA']);
  });
});

describe('updateStore', () => {
  beforeEach(() => useUpdateStore.setState({ update: null, modalOpen: false, checking: false }));

  it('opens the dialog with the found update', async () => {
    native.handle('shell:updater.check', () => ({
      version: '0.2.0', date: '2026-07-01', body: 'notes', installable: true, notice: null,
    }));
    await useUpdateStore.getState().checkUpdate();
    expect(useUpdateStore.getState()).toMatchObject({
      modalOpen: true,
      checking: false,
      update: { version: '0.2.0', date: '2026-07-01', body: 'notes', currentVersion: __APP_VERSION__ },
    });
    useUpdateStore.getState().closeModal();
    expect(useUpdateStore.getState()).toMatchObject({ modalOpen: false, update: { version: '0.2.0' } });
  });

  const managed = {
    version: '0.2.0', date: null, body: null, installable: false,
    notice: '新版本 0.2.0 已发布。看台由系统软件包管理器安装（/usr/bin/terrace），不能自行替换，请通过软件包管理器更新，或从发布页下载新版本',
  };
  it.each<[string, () => unknown, boolean, 'success' | 'warning' | 'info' | null, string | null]>([
    ['no update, asked by the user', () => null, false, 'success', '当前已是最新版本'],
    ['an update only the package manager installs, asked by the user', () => managed, false, 'info', managed.notice],
    ['an update only the package manager installs, silent', () => managed, true, null, null],
    ['such an update from a core that gives no notice', () => ({ ...managed, notice: null }), false, 'info',
      '新版本 0.2.0 已发布，请通过系统软件包管理器或发布页更新'],
    ['a failure, asked by the user', () => Promise.reject({ code: 'X', message: 'offline' }), false, 'warning', '检查更新失败: offline'],
    ['no update, silent', () => null, true, null, null],
    ['a failure, silent', () => Promise.reject('offline'), true, null, null],
    ['a core without an updater', () => Promise.reject('Command shell:updater.check not found'), false, 'warning',
      '检查更新失败: 此版本不能自动更新，请从发布页下载新版本'],
    ['an other refusal stays as it is', () => Promise.reject('Command shell:updater.check not found (x)'), false, 'warning',
      '检查更新失败: Command shell:updater.check not found (x)'],
  ])('%s', async (_label, answer, silent, kind, text) => {
    const success = vi.spyOn(message, 'success').mockImplementation(() => (() => {}) as never);
    const warning = vi.spyOn(message, 'warning').mockImplementation(() => (() => {}) as never);
    const info = vi.spyOn(message, 'info').mockImplementation(() => (() => {}) as never);
    native.handle('shell:updater.check', answer);
    await useUpdateStore.getState().checkUpdate(silent);
    await toastsSettled();
    expect(success.mock.calls).toEqual(kind === 'success' ? [[text]] : []);
    expect(warning.mock.calls).toEqual(kind === 'warning' ? [[text]] : []);
    expect(info.mock.calls).toEqual(kind === 'info' ? [[text, 8]] : []);
    // Nothing to install: the update dialog never opens.
    expect(useUpdateStore.getState()).toMatchObject({ checking: false, modalOpen: false, update: null });
  });

  it('ignores a second check while one is running', async () => {
    const success = vi.spyOn(message, 'success').mockImplementation(() => (() => {}) as never);
    const slow = deferred<null>();
    native.handle('shell:updater.check', () => slow.promise);
    const first = useUpdateStore.getState().checkUpdate();
    await useUpdateStore.getState().checkUpdate();
    slow.resolve(null);
    await first;
    await toastsSettled();
    expect(native.callsOf('shell:updater.check')).toHaveLength(1);
    expect(success).toHaveBeenCalledOnce();
  });
});
