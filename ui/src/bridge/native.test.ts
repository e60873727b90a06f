import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

type Native = typeof import('./native');
let native: Native;

async function freshModule(channel?: Window['__TERRACE__']): Promise<Native> {
  window.__TERRACE__ = channel;
  vi.resetModules();
  return import('./native');
}

afterEach(() => {
  delete window.__TERRACE__;
});

describe('with the shell channel', () => {
  const invoke = vi.fn();
  const listen = vi.fn();
  beforeEach(async () => {
    invoke.mockReset().mockResolvedValue(null);
    listen.mockReset().mockResolvedValue(() => {});
    native = await freshModule({ invoke, listen });
  });

  it('drops undefined arguments so the core reads them as absent', async () => {
    await native.invoke('ai_ask', { question: 'q', matchId: undefined, filter: null });
    expect(invoke).toHaveBeenCalledWith('ai_ask', { question: 'q', filter: null });
  });

  it('passes rejections through unchanged', async () => {
    invoke.mockRejectedValueOnce({ code: 'NOT_FOUND', message: 'm' }).mockRejectedValueOnce('Command x not found');
    await expect(native.invoke('a')).rejects.toEqual({ code: 'NOT_FOUND', message: 'm' });
    await expect(native.invoke('x')).rejects.toBe('Command x not found');
  });

  it('turns a synchronous throw of the channel into a rejection', async () => {
    invoke.mockImplementation(() => {
      throw new Error('channel gone');
    });
    await expect(native.currentWindow.show()).rejects.toThrow('channel gone');
  });

  it('names the shell facilities with their prefix', async () => {
    await native.currentWindow.startDragging();
    const store = await native.openSettings();
    await store.set('k', 'v');
    await store.save();
    expect(invoke.mock.calls).toEqual([
      ['shell:window.start_dragging', {}],
      ['shell:store.set', { key: 'k', value: 'v' }],
      ['shell:store.save', {}],
    ]);
  });

  it('opens the settings store once for every user', async () => {
    expect(await native.openSettings()).toBe(await native.openSettings());
  });

  it('stops listening to update progress once the install ends', async () => {
    const stop = vi.fn();
    listen.mockResolvedValue(stop);
    await native.updater.downloadAndInstall(() => {});
    expect(listen).toHaveBeenCalledWith('shell:updater-progress', expect.any(Function));
    expect(stop).toHaveBeenCalledOnce();
  });
});

describe('without the shell channel', () => {
  beforeEach(async () => {
    native = await freshModule(undefined);
  });

  it('rejects calls with a plain explanation instead of crashing', async () => {
    expect(native.hasNativeChannel()).toBe(false);
    await expect(native.invoke('get_overview')).rejects.toThrow(/native bridge unavailable.*get_overview/);
    await expect(native.listen('schedule-ready', () => {})).rejects.toThrow(/native bridge unavailable/);
  });

  it('keeps failing the settings store for the rest of the page load', async () => {
    await expect(native.openSettings()).rejects.toThrow();
    window.__TERRACE__ = { invoke: vi.fn(), listen: vi.fn() };
    await expect(native.openSettings()).rejects.toThrow();
  });
});
