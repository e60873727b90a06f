import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { ConfigProvider } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import type { UpdateProgress } from '../bridge/native';

vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { native } = await import('../test/nativeDouble');
const { UpdateDialog } = await import('./UpdateDialog');
const { formatBytes } = await import('./formatBytes');
const { useUpdateStore } = await import('../stores/updateStore');

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

const progress = (p: UpdateProgress) => act(() => native.emit('shell:updater-progress', p));

/** Finds an update through the store, as the layout does, and renders the dialog bound to it. */
async function renderFound(body: string | null = '修复若干问题\n提升稳定性') {
  native.handle('shell:updater.check', () => ({ version: '0.2.0', date: '2026-07-01', body }));
  await useUpdateStore.getState().checkUpdate(true);
  function Bound() {
    const { update, modalOpen, closeModal } = useUpdateStore();
    return <UpdateDialog open={modalOpen} onClose={closeModal} update={update} />;
  }
  render(
    <ConfigProvider locale={zhCN}>
      <Bound />
    </ConfigProvider>,
  );
  await screen.findByText('软件更新');
}

const button = (name: string) => screen.getByRole('button', { name: new RegExp(name) }) as HTMLButtonElement;
const progressPercent = () => screen.getByRole('progressbar').getAttribute('aria-valuenow');
/** The error dialog's title and text, once it is shown. */
async function failureShown(): Promise<[string, string]> {
  await waitFor(() => expect(document.querySelector('.ant-modal-confirm-title')).not.toBeNull());
  const text = (sel: string) => document.querySelector(sel)?.textContent ?? '';
  return [text('.ant-modal-confirm-title'), text('.ant-modal-confirm-content')];
}
const bytesLine = () => screen.queryByTestId('update-bytes')?.textContent ?? null;

beforeEach(() => {
  native.reset();
  useUpdateStore.setState({ update: null, modalOpen: false, checking: false });
});
afterEach(() => vi.useRealTimers());

describe('formatBytes', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1048575, '1024.0 KB'],
    [1048576, '1.0 MB'],
    [5 * 1048576 + 524288, '5.5 MB'],
  ])('%i bytes read %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });
});

describe('UpdateDialog', () => {
  it('offers the found version with its release notes, line breaks kept', async () => {
    await renderFound();
    expect(screen.getByText('0.2.0')).toBeTruthy();
    expect(screen.getByText('更新日志：')).toBeTruthy();
    expect(screen.getByTestId('release-notes').textContent).toBe('修复若干问题\n提升稳定性');
    expect(button('稍后')).toBeTruthy();
    expect(button('安装更新')).toBeTruthy();
  });

  it('leaves out the notes when there are none', async () => {
    await renderFound('');
    expect(screen.queryByText('更新日志：')).toBeNull();
  });

  it('"稍后" closes the dialog and keeps the found update', async () => {
    await renderFound();
    fireEvent.click(button('稍后'));
    expect(useUpdateStore.getState()).toMatchObject({ modalOpen: false, update: { version: '0.2.0' } });
  });

  it('follows the download with a known length, then offers the restart', async () => {
    const install = deferred<null>();
    native.handle('shell:updater.download_and_install', () => install.promise);
    native.handle('shell:process.restart', () => new Promise(() => {}));
    await renderFound();
    fireEvent.click(button('安装更新'));
    await screen.findByText('正在下载更新...');
    await waitFor(() => expect(native.listenerCount('shell:updater-progress')).toBe(1));
    expect(progressPercent()).toBe('0');
    await progress({ event: 'Started', data: { contentLength: 2048 } });
    await progress({ event: 'Progress', data: { chunkLength: 1024 } });
    expect(progressPercent()).toBe('50');
    expect(bytesLine()).toBe('1.0 KB / 2.0 KB');
    await progress({ event: 'Progress', data: { chunkLength: 512 } });
    expect(progressPercent()).toBe('75');
    expect(bytesLine()).toBe('1.5 KB / 2.0 KB');
    await progress({ event: 'Progress', data: { chunkLength: 512 } });
    await progress({ event: 'Finished' });
    await act(async () => install.resolve(null));
    await screen.findByText('下载完成，重启应用以完成更新');
    expect(native.listenerCount('shell:updater-progress')).toBe(0);
    fireEvent.click(button('重启应用'));
    expect(native.callsOf('shell:process.restart')).toHaveLength(1);
  });

  it('without a known length keeps the percent at 0 and hides the byte counter until finished', async () => {
    const install = deferred<null>();
    native.handle('shell:updater.download_and_install', () => install.promise);
    await renderFound();
    fireEvent.click(button('安装更新'));
    await waitFor(() => expect(native.listenerCount('shell:updater-progress')).toBe(1));
    await progress({ event: 'Started', data: { contentLength: 0 } });
    await progress({ event: 'Progress', data: { chunkLength: 4096 } });
    expect(progressPercent()).toBe('0');
    expect(bytesLine()).toBeNull();
    await progress({ event: 'Finished' });
    await screen.findByText('下载完成，重启应用以完成更新');
    await act(async () => install.resolve(null));
  });

  it('cannot be closed while downloading', async () => {
    native.handle('shell:updater.download_and_install', () => new Promise(() => {}));
    await renderFound();
    fireEvent.click(button('安装更新'));
    await screen.findByText('正在下载更新...');
    expect(document.querySelector('.ant-modal-close')).toBeNull();
    expect(document.querySelector('.ant-modal-footer')).toBeNull();
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape', keyCode: 27 });
    fireEvent.click(document.querySelector('.ant-modal-wrap')!);
    expect(useUpdateStore.getState().modalOpen).toBe(true);
    expect(screen.getByText('正在下载更新...')).toBeTruthy();
  });

  it('shows a failed download and offers the install again, counting afresh', async () => {
    let attempt = 0;
    const second = deferred<null>();
    native.handle('shell:updater.download_and_install', () => {
      if (++attempt > 1) return second.promise;
      native.emit('shell:updater-progress', { event: 'Started', data: { contentLength: 1000 } });
      native.emit('shell:updater-progress', { event: 'Progress', data: { chunkLength: 600 } });
      return Promise.reject({ code: 'UPDATE', message: '签名校验失败' });
    });
    await renderFound();
    fireEvent.click(button('安装更新'));
    expect(await failureShown()).toEqual(['更新失败', '签名校验失败']);
    await waitFor(() => expect(button('安装更新')).toBeTruthy());
    fireEvent.click(button('安装更新'));
    await waitFor(() => expect(native.listenerCount('shell:updater-progress')).toBe(1));
    await progress({ event: 'Started', data: { contentLength: 1000 } });
    await progress({ event: 'Progress', data: { chunkLength: 250 } });
    expect(progressPercent()).toBe('25');
    expect(bytesLine()).toBe('250 B / 1000 B');
    await act(async () => second.resolve(null));
  });

  it('shows a refused restart as a failure', async () => {
    native.handle('shell:updater.download_and_install', () => null);
    native.handle('shell:process.restart', () => Promise.reject('process.restart not allowed'));
    await renderFound();
    fireEvent.click(button('安装更新'));
    fireEvent.click(await screen.findByRole('button', { name: /重启应用/ }));
    expect(await failureShown()).toEqual(['更新失败', 'process.restart not allowed']);
  });
});

describe('useSilentUpdateCheck', () => {
  async function freshHook() {
    vi.resetModules();
    const { useSilentUpdateCheck } = await import('./useSilentUpdateCheck');
    const { useUpdateStore: store } = await import('../stores/updateStore');
    const { renderHook } = await import('@testing-library/react');
    return { mount: () => renderHook(() => useSilentUpdateCheck()), store };
  }

  it('checks once, 5 s after the first mount, and later mounts do nothing', async () => {
    vi.useFakeTimers();
    const { mount } = await freshHook();
    native.handle('shell:updater.check', () => null);
    mount();
    await act(() => vi.advanceTimersByTimeAsync(4999));
    expect(native.callsOf('shell:updater.check')).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(native.callsOf('shell:updater.check')).toHaveLength(1);
    mount();
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(native.callsOf('shell:updater.check')).toHaveLength(1);
  });

  it('an unmount within the first 5 s gives up the check for the page load', async () => {
    vi.useFakeTimers();
    const { mount } = await freshHook();
    native.handle('shell:updater.check', () => null);
    mount().unmount();
    mount();
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(native.callsOf('shell:updater.check')).toHaveLength(0);
  });

  it.each([
    ['the core lacks the updater', undefined],
    ['the check fails', () => Promise.reject({ code: 'NETWORK', message: 'timeout' })],
    ['there is no update', () => null],
  ])('stays silent when %s', async (_label, answer) => {
    vi.useFakeTimers();
    const { message } = await import('antd');
    const { mount, store } = await freshHook();
    const toasts = [vi.spyOn(message, 'success'), vi.spyOn(message, 'warning'), vi.spyOn(message, 'error')];
    const logs = [vi.spyOn(console, 'error'), vi.spyOn(console, 'warn'), vi.spyOn(console, 'log')];
    if (answer) native.handle('shell:updater.check', answer);
    mount();
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(native.callsOf('shell:updater.check')).toHaveLength(1);
    for (const spy of [...toasts, ...logs]) expect(spy).not.toHaveBeenCalled();
    expect(store.getState()).toMatchObject({ modalOpen: false, checking: false });
  });

  it('opens the dialog when an update is found', async () => {
    vi.useFakeTimers();
    const { mount, store } = await freshHook();
    native.handle('shell:updater.check', () => ({ version: '0.2.0', date: null, body: null }));
    mount();
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(store.getState()).toMatchObject({ modalOpen: true, update: { version: '0.2.0' } });
  });
});
