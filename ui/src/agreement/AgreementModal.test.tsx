import { beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { ConfigProvider } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import type { SettingsFile } from '../bridge/native';

vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { native } = await import('../test/nativeDouble');
const { useAgreementStore } = await import('../stores/agreementStore');
const { AgreementModal } = await import('./AgreementModal');
const { AGREEMENT_SECTIONS } = await import('./agreementDocument');

function settingsFile(values: Record<string, unknown>, overrides: Partial<SettingsFile> = {}): SettingsFile {
  return {
    get: vi.fn(async (key: string) => values[key] ?? null) as SettingsFile['get'],
    set: vi.fn(async (key: string, value: unknown) => void (values[key] = value)),
    save: vi.fn(async () => {}),
    delete: vi.fn(async () => {}),
    ...overrides,
  };
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

function renderModal() {
  render(
    <ConfigProvider locale={zhCN}>
      <AgreementModal />
    </ConfigProvider>,
  );
  return {
    accept: () => screen.getByRole('button', { name: /同意并进入/ }) as HTMLButtonElement,
    decline: () => screen.getByRole('button', { name: /不同意并退出/ }) as HTMLButtonElement,
    tick: () => fireEvent.click(screen.getByRole('checkbox', { name: '我已阅读并同意上述全部条款' })),
  };
}

beforeEach(() => {
  native.reset();
  useAgreementStore.setState({ ready: true, accepted: false });
});

describe('AgreementModal', () => {
  it('shows the title, version, the ten sections in order and the note', () => {
    renderModal();
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByText('用户协议与免责声明')).toBeTruthy();
    expect(screen.getByTestId('agreement-version').textContent).toBe('首次使用需阅读并同意 · v1.1（2026-06-14 生效）');
    const body = screen.getByTestId('agreement-body');
    const headings = [...body.querySelectorAll('h3, h4')].map((h) => h.textContent);
    expect(headings).toEqual([
      '看台 Terrace · 用户协议与免责声明',
      '一、软件性质',
      '二、数据来源与时效',
      '三、禁止用途（重点）',
      '四、无博彩声明',
      '五、AI 分析与生成内容免责',
      '六、直播与版权',
      '七、隐私与数据',
      '八、责任限制',
      '九、未成年人',
      '十、协议的接受与变更',
    ]);
    expect(AGREEMENT_SECTIONS.every((s) => s.paragraphs.length > 0 && s.paragraphs.every((p) => p.trim()))).toBe(true);
    expect(body.textContent?.endsWith('完整条款可在软件「设置 → 关于」中随时查阅。')).toBe(true);
  });

  it('cannot be dismissed: no close button, Escape and the mask leave it open', () => {
    renderModal();
    expect(document.querySelector('.ant-modal-close')).toBeNull();
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape', keyCode: 27 });
    fireEvent.click(document.querySelector('.ant-modal-wrap')!);
    expect(screen.getByRole('dialog')).toBeTruthy();
    expect(native.calls).toEqual([]);
  });

  it('enables accepting only while the box is ticked', () => {
    const ui = renderModal();
    expect(ui.accept().disabled).toBe(true);
    ui.tick();
    expect(ui.accept().disabled).toBe(false);
    ui.tick();
    expect(ui.accept().disabled).toBe(true);
  });

  it('accepting writes and saves the current version, then lets the user in', async () => {
    const values: Record<string, unknown> = {};
    const file = settingsFile(values);
    native.openSettings.mockResolvedValue(file);
    const ui = renderModal();
    ui.tick();
    fireEvent.click(ui.accept());
    await waitFor(() => expect(useAgreementStore.getState().accepted).toBe(true));
    expect(values).toEqual({ agreement_accepted_version: 'v1.1' });
    expect(file.save).toHaveBeenCalledOnce();
  });

  it('holds both buttons while accepting', async () => {
    const saving = deferred<void>();
    native.openSettings.mockResolvedValue(settingsFile({}, { save: vi.fn(() => saving.promise) }));
    const ui = renderModal();
    ui.tick();
    fireEvent.click(ui.accept());
    await waitFor(() => expect(ui.accept().className).toContain('ant-btn-loading'));
    expect(ui.decline().disabled).toBe(true);
    await act(async () => saving.resolve());
    expect(useAgreementStore.getState().accepted).toBe(true);
  });

  it.each([
    ['the store file cannot be opened', () => native.openSettings.mockRejectedValue('settings.json: permission denied'), 'settings.json: permission denied'],
    ['the save fails', () => native.openSettings.mockResolvedValue(settingsFile({}, { save: vi.fn(async () => Promise.reject('disk full')) })), 'disk full'],
  ])('stays open and usable again when %s', async (_label, arrange, error) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    arrange();
    const ui = renderModal();
    ui.tick();
    fireEvent.click(ui.accept());
    await waitFor(() => expect(log).toHaveBeenCalledWith('写入协议同意状态失败:', error));
    await waitFor(() => expect(ui.accept().className).not.toContain('ant-btn-loading'));
    expect(ui.accept().disabled).toBe(false);
    expect(ui.decline().disabled).toBe(false);
    expect(useAgreementStore.getState().accepted).toBe(false);
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  describe('a save the dialog cannot make', () => {
    const DATA_DIR = '/home/fan/.local/share/com.terrace.app';
    const DIRECTORY = {
      code: 'IO_ERROR',
      message: `IO 错误: 设置文件 ${DATA_DIR}/settings.json 无法使用（是一个目录），设置未保存`,
    };
    const OVER_CAP = {
      code: 'INVALID_INPUT',
      message: '参数无效: settings.json 将达 3145801 字节，超过上限 3145728 字节，"agreement_accepted_version" 未写入',
    };
    const DISK_FULL = 'IO 错误: 无法写入 settings.json: No space left on device';
    const SYSTEM_INFO = { os: 'linux', arch: 'x86_64', app_version: '0.1.0', data_dir: DATA_DIR };
    const ELSEWHERE = 'settings.json（在应用数据目录中）';

    it.each([
      ['the store file is a directory', { set: vi.fn(async () => Promise.reject(DIRECTORY)) }, DIRECTORY.message, () => SYSTEM_INFO, `${DATA_DIR}/settings.json`],
      ['the new key would take the file over its cap', { set: vi.fn(async () => Promise.reject(OVER_CAP)) }, OVER_CAP.message, () => SYSTEM_INFO, `${DATA_DIR}/settings.json`],
      ['saving fails and the core cannot say where its data lives', { save: vi.fn(async () => Promise.reject(DISK_FULL)) }, DISK_FULL, () => ({ ...SYSTEM_INFO, data_dir: 'unknown' }), ELSEWHERE],
      ['saving fails and the place of the file cannot be asked', { save: vi.fn(async () => Promise.reject(DISK_FULL)) }, DISK_FULL, () => Promise.reject('Command get_system_info not found'), ELSEWHERE],
    ])('is shown in the dialog with what to do when %s, again on every click', async (_label, refusal, text, systemInfo, file) => {
      const log = vi.spyOn(console, 'error').mockImplementation(() => {});
      native.handle('get_system_info', systemInfo);
      native.openSettings.mockResolvedValue(settingsFile({}, refusal));
      const ui = renderModal();
      ui.tick();
      fireEvent.click(ui.accept());

      const dialog = screen.getByRole('dialog');
      const first = await within(dialog).findByRole('alert');
      expect(first.textContent).toContain('无法保存你的同意，暂时无法进入');
      expect(first.textContent).not.toContain('次尝试');
      expect(first.textContent).toContain(text);
      await waitFor(() =>
        expect(first.textContent).toContain(
          `看台需要把你的同意写入设置文件 ${file}。请修复该文件，或将它改名移走后重试；若重试仍不成功，请退出并重新启动看台后再同意。`,
        ),
      );
      await waitFor(() => expect(ui.accept().className).not.toContain('ant-btn-loading'));
      expect([ui.accept().disabled, ui.decline().disabled]).toEqual([false, false]);

      for (const attempt of [2, 3]) {
        fireEvent.click(ui.accept());
        await waitFor(() => expect(within(dialog).getByRole('alert').textContent).toContain(`（第 ${attempt} 次尝试）`));
        await waitFor(() => expect(ui.accept().className).not.toContain('ant-btn-loading'));
      }
      const last = within(dialog).getByRole('alert');
      // A fresh alert each time, so that assistive technology announces it again.
      expect(last).not.toBe(first);
      expect(last.textContent).toContain(text);
      expect(within(dialog).getAllByRole('alert')).toHaveLength(1);
      expect(log.mock.calls.filter((c) => c[0] === '写入协议同意状态失败:')).toHaveLength(3);
      expect([ui.accept().disabled, ui.decline().disabled]).toEqual([false, false]);
      expect(useAgreementStore.getState().accepted).toBe(false);
    });
  });

  it('declining ends the program with status 0', async () => {
    native.handle('shell:process.exit', () => new Promise(() => {}));
    const ui = renderModal();
    fireEvent.click(ui.decline());
    expect(native.callsOf('shell:process.exit')).toEqual([{ cmd: 'shell:process.exit', args: { code: 0 } }]);
  });

  it('logs a refused exit and changes nothing else', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    native.handle('shell:process.exit', () => Promise.reject('process.exit not allowed on window ticker'));
    const ui = renderModal();
    fireEvent.click(ui.decline());
    await waitFor(() => expect(log).toHaveBeenCalledWith('退出失败:', 'process.exit not allowed on window ticker'));
    expect(ui.decline().disabled).toBe(false);
    expect(screen.getByRole('dialog')).toBeTruthy();
  });
});
