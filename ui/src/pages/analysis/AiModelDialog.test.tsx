import { beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { ConfigProvider, message } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import type { AiConfigStatus } from '../../api/types';

vi.mock('../../bridge/native', () => import('./testBridge'));
const { native } = await import('./testBridge');
const { AiModelDialog } = await import('./AiModelDialog');
const { presetByKey } = await import('./aiPresets');

const MOONSHOT_URL = presetByKey('moonshot').baseUrl;
const NOT_CONFIGURED: AiConfigStatus = { configured: false, provider: 'openai_compatible', baseUrl: null as unknown as string, model: '' };
const MOONSHOT: AiConfigStatus = { configured: true, provider: 'openai_compatible', baseUrl: MOONSHOT_URL, model: 'moonshot-v1-32k' };
const exported = (apiKey: string, baseURL: string | null, model: string, provider = 'openai_compatible') =>
  JSON.stringify({ data: { apiKey, baseURL, model, name: '看台 Terrace', provider }, kind: 'ai.profile', v: 1 }, null, 2);
const NO_PROFILE = { code: 'AI_NOT_CONFIGURED', message: '尚未配置 AI 模型，请先在「AI 分析」页配置模型与 API Key' };

// The preset list measures itself; jsdom has no layout to observe.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;

const clipboard = { readText: vi.fn<() => Promise<string>>(), writeText: vi.fn<(t: string) => Promise<void>>() };
Object.defineProperty(navigator, 'clipboard', { value: clipboard, configurable: true });

let onSaved: ReturnType<typeof vi.fn<(s: AiConfigStatus) => void>>;
let onClose: ReturnType<typeof vi.fn<() => void>>;

async function openDialog(status: AiConfigStatus | { reject: unknown } = NOT_CONFIGURED) {
  native.handle('get_ai_config', () => {
    if ('reject' in status) throw status.reject;
    return status;
  });
  onSaved = vi.fn<(s: AiConfigStatus) => void>();
  onClose = vi.fn<() => void>();
  render(
    <ConfigProvider locale={zhCN}>
      <AiModelDialog open onClose={onClose} onSaved={onSaved} />
    </ConfigProvider>,
  );
  await screen.findByText('配置 AI 模型');
  await waitFor(() => expect(document.querySelector('.ant-modal .ant-spin')).toBeNull());
}

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const values = () => ({
  preset: document.querySelector('.ant-modal .ant-select')?.textContent,
  baseUrl: field('接口地址 baseURL').value,
  model: field('模型名').value,
  apiKey: field('API Key').value,
});
const type = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });
const click = (name: string) => fireEvent.click(screen.getByRole('button', { name: new RegExp(name) }));
type Level = 'success' | 'error' | 'warning' | 'info';
/** Waits for the toast of that level and text. */
const toast = (level: Level, text: string) => waitFor(() => expect(message[level]).toHaveBeenCalledWith(text));

async function choosePreset(label: string) {
  fireEvent.mouseDown(field('服务商 / 预设'));
  const option = await waitFor(() => {
    const found = [...document.querySelectorAll('.ant-select-item-option')].find((o) => o.textContent === label);
    expect(found).toBeTruthy();
    return found as HTMLElement;
  });
  fireEvent.click(option);
}

beforeEach(() => {
  native.reset();
  clipboard.readText.mockReset();
  clipboard.writeText.mockReset();
  for (const level of ['success', 'error', 'warning', 'info'] as const) vi.spyOn(message, level);
});

describe('opening', () => {
  it('starts an unconfigured profile on DeepSeek with an empty key', async () => {
    await openDialog();
    expect(values()).toEqual({
      preset: 'DeepSeek（深度求索）',
      baseUrl: presetByKey('deepseek').baseUrl,
      model: 'deepseek-chat',
      apiKey: '',
    });
    expect(native.callsOf('export_ai_config')).toHaveLength(0);
  });

  it('reloads a saved profile, matching its preset and refilling the key from the export', async () => {
    native.handle('export_ai_config', () => exported('sk-saved', MOONSHOT_URL, 'moonshot-v1-32k'));
    await openDialog(MOONSHOT);
    expect(values()).toEqual({ preset: 'Kimi（月之暗面 Moonshot）', baseUrl: MOONSHOT_URL, model: 'moonshot-v1-32k', apiKey: 'sk-saved' });
  });

  it('leaves the key empty when the export fails', async () => {
    native.handle('export_ai_config', () => {
      throw NO_PROFILE;
    });
    await openDialog({ configured: true, provider: 'anthropic', baseUrl: null as unknown as string, model: 'claude-sonnet-4-6' });
    expect(values()).toEqual({ preset: 'Anthropic Claude', baseUrl: '', model: 'claude-sonnet-4-6', apiKey: '' });
  });

  it('shows a failing status read as an error toast', async () => {
    await openDialog({ reject: { code: 'DATABASE_ERROR', message: '数据库不可用' } });
    await toast('error', '数据库不可用');
  });
});

describe('presets', () => {
  it('keeps the fields for the custom preset and overwrites them for any other', async () => {
    await openDialog();
    await choosePreset('自定义（OpenAI 兼容）');
    expect(values()).toMatchObject({ preset: '自定义（OpenAI 兼容）', baseUrl: presetByKey('deepseek').baseUrl, model: 'deepseek-chat' });
    await choosePreset('通义千问（阿里百炼 DashScope）');
    expect(values()).toMatchObject({ baseUrl: presetByKey('qwen').baseUrl, model: 'qwen-plus' });
  });
});

describe('checks before calling the core', () => {
  it.each([
    ['保存', '', 'sk-1', '请填写模型名'],
    ['保存', 'm', '  ', '请填写 API Key'],
    ['保存', ' ', ' ', '请填写模型名'],
    ['测试连接', '', 'sk-1', '请先填写模型名'],
    ['测试连接', 'm', '', '请先填写 API Key'],
  ])('%s with model %j and key %j warns %s', async (button, model, key, warning) => {
    await openDialog();
    type('模型名', model);
    type('API Key', key);
    click(button);
    await toast('warning', warning);
    expect(native.callsOf('save_ai_config')).toHaveLength(0);
    expect(native.callsOf('test_ai_config')).toHaveLength(0);
  });
});

describe('saving, testing and clearing', () => {
  it('saves the trimmed fields with the preset protocol and reports the new status', async () => {
    const saved = { ...MOONSHOT, model: 'moonshot-v1-8k' };
    native.handle('save_ai_config', () => saved);
    await openDialog();
    await choosePreset('Kimi（月之暗面 Moonshot）');
    type('API Key', ' sk-new ');
    click('保存');
    await toast('success', 'AI 模型已配置');
    expect(native.callsOf('save_ai_config')[0].args).toEqual({
      input: { provider: 'openai_compatible', baseUrl: MOONSHOT_URL, model: 'moonshot-v1-8k', apiKey: 'sk-new' },
    });
    expect(onSaved).toHaveBeenCalledWith(saved);
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('sends an emptied base URL as null and keeps the dialog open on a failure', async () => {
    native.handle('save_ai_config', () => {
      throw { code: 'DATABASE_ERROR', message: '写入失败' };
    });
    await openDialog();
    type('接口地址 baseURL', '   ');
    type('API Key', 'k');
    click('保存');
    await toast('error', '写入失败');
    expect(native.callsOf('save_ai_config')[0].args.input).toMatchObject({ baseUrl: null });
    expect(onClose).not.toHaveBeenCalled();
    expect(values().apiKey).toBe('k');
  });

  it.each([
    ['你好，我在', '✓ 模型回复：你好，我在'],
    ['', '✓ 模型回复：（模型已响应）'],
  ])('a test answering %j shows %s', async (preview, line) => {
    native.handle('test_ai_config', () => ({ model: 'deepseek-chat', replyPreview: preview }));
    await openDialog();
    type('API Key', 'k');
    click('测试连接');
    await toast('success', '连接成功');
    expect(screen.getByTestId('test-reply').textContent).toBe(line);
  });

  it('clears the profile and reports the status read afterwards', async () => {
    native.handle('clear_ai_config', () => null);
    native.handle('export_ai_config', () => exported('k', MOONSHOT_URL, 'moonshot-v1-32k'));
    await openDialog(MOONSHOT);
    native.handle('get_ai_config', () => NOT_CONFIGURED);
    click('清空');
    await toast('success', '已清空 AI 配置');
    expect(native.calls.map((c) => c.cmd).slice(-2)).toEqual(['clear_ai_config', 'get_ai_config']);
    expect(onSaved).toHaveBeenCalledWith(NOT_CONFIGURED);
    expect(onClose).toHaveBeenCalledOnce();
  });
});

describe('sharing and pasting', () => {
  it('copies the saved profile document to the clipboard', async () => {
    const doc = exported('sk-1', null, 'deepseek-chat');
    native.handle('export_ai_config', () => doc);
    clipboard.writeText.mockResolvedValue();
    await openDialog();
    click('复制当前配置分享');
    await toast('success', '已复制配置到剪贴板，可粘贴到其它设备 / App');
    expect(clipboard.writeText).toHaveBeenCalledWith(doc);
  });

  it('reports the core message when nothing is saved', async () => {
    native.handle('export_ai_config', () => {
      throw NO_PROFILE;
    });
    await openDialog();
    click('复制当前配置分享');
    await toast('error', NO_PROFILE.message);
    expect(clipboard.writeText).not.toHaveBeenCalled();
  });

  it('fills the fields from the clipboard, choosing the preset by base URL', async () => {
    clipboard.readText.mockResolvedValue(exported('sk-p', MOONSHOT_URL, 'kimi-k2-0711-preview', 'claude'));
    native.handle('save_ai_config', () => MOONSHOT);
    await openDialog();
    click('粘贴配置自动填充');
    await toast('success', '已从配置填入，请确认后保存');
    expect(values()).toEqual({ preset: 'Kimi（月之暗面 Moonshot）', baseUrl: MOONSHOT_URL, model: 'kimi-k2-0711-preview', apiKey: 'sk-p' });
    expect(native.callsOf('save_ai_config')).toHaveLength(0);
    click('保存');
    await waitFor(() => expect(native.callsOf('save_ai_config')).toHaveLength(1));
    expect(native.callsOf('save_ai_config')[0].args.input).toMatchObject({ provider: 'openai_compatible' });
  });

  it('falls back to the paste box when the clipboard cannot be read', async () => {
    clipboard.readText.mockRejectedValue(new DOMException('denied', 'NotAllowedError'));
    await openDialog();
    click('粘贴配置自动填充');
    await toast('info', '无法直接读取剪贴板，请把配置粘到下方文本框');
    const box = screen.getByPlaceholderText('把 ai.profile 配置文本粘到这里…');
    fireEvent.change(box, { target: { value: 'not json' } });
    click('解析填入');
    await toast('error', '解析失败：不是合法 JSON，请粘贴完整的配置文本');
    expect(values().model).toBe('deepseek-chat');
    fireEvent.change(box, { target: { value: '{"provider":"CLAUDE_CODE","model":"claude-opus-4-8","apiKey":"sk-ant-x"}' } });
    click('解析填入');
    await waitFor(() => expect(message.success).toHaveBeenCalledTimes(1));
    expect(message.success).toHaveBeenCalledWith('已从配置填入，请确认后保存');
    expect(values()).toEqual({ preset: 'Anthropic Claude', baseUrl: '', model: 'claude-opus-4-8', apiKey: 'sk-ant-x' });
    expect(screen.queryByTestId('paste-box')).toBeNull();
  });
});

describe('key guide', () => {
  it("opens the preset's key page in the system browser", async () => {
    native.handle('shell:opener.open_url', () => null);
    await openDialog();
    fireEvent.click(screen.getByText(/如何获取 API Key？/));
    const link = await screen.findByText(presetByKey('deepseek').keyPage);
    await act(async () => fireEvent.click(link));
    expect(native.callsOf('shell:opener.open_url').map((c) => c.args.url)).toEqual([presetByKey('deepseek').keyPage]);
  });
});
