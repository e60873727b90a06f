import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { message } from 'antd';
import { preloadWidgetLibraryBeforeAll, settleToastsAfterAll } from '../../test/settleToasts';

vi.mock('../../bridge/native', () => import('../../test/nativeDouble'));
const { native } = await import('../../test/nativeDouble');
const { renderPage } = await import('../../test/renderPage');
const { SettingsPage } = await import('./SettingsPage');
const { useUpdateStore } = await import('../../stores/updateStore');

type Answer = (args: Record<string, unknown>) => unknown;

function answerAll(over: Record<string, Answer> = {}) {
  const base: Record<string, Answer> = {
    get_all_config: () => [],
    get_system_info: () => ({ os: 'linux', arch: 'x86_64', app_version: '9.8.7', data_dir: '/tmp/x' }),
    'shell:autostart.is_enabled': () => false,
    set_config: () => null,
    backfill_scores: () => 0,
  };
  for (const [cmd, fn] of Object.entries({ ...base, ...over })) native.handle(cmd, fn);
}

const fail = (text = '写入失败') => () => {
  throw { code: 'DATABASE_ERROR', message: text };
};

const switchOf = (label: string) => screen.getByRole('switch', { name: label });
const leadField = () => screen.getByRole('spinbutton', { name: '提前提醒时间' }) as HTMLInputElement;
const tokenField = () => screen.getByLabelText('football-data token') as HTMLInputElement;
/** Every toast shown, in order, as [kind, text]. */
let toasts: [string, string][] = [];
const toastTexts = () => toasts.map(([, text]) => text);
const toastKinds = () => toasts.map(([kind]) => kind);

async function renderSettings(state?: unknown) {
  const view = renderPage('/settings', <SettingsPage />, { state });
  await screen.findByTestId('settings-page');
  await act(async () => {});
  return view;
}

settleToastsAfterAll();
preloadWidgetLibraryBeforeAll();

beforeEach(() => {
  native.reset();
  toasts = [];
  for (const kind of ['success', 'error', 'warning'] as const) {
    const show = message[kind];
    vi.spyOn(message, kind).mockImplementation((content, ...rest) => {
      toasts.push([kind, String(content)]);
      return show(content, ...rest);
    });
  }
  useUpdateStore.setState({ update: null, modalOpen: false, checking: false });
});
afterEach(() => {
  // Inside act, so the toasts' last render runs now and not after the test environment is gone.
  act(() => message.destroy());
  vi.useRealTimers();
});

describe('loading', () => {
  it('keeps the start values when every read fails', async () => {
    await renderSettings();
    expect(switchOf('开赛系统通知').getAttribute('aria-checked')).toBe('true');
    expect(leadField().value).toBe('15');
    expect(switchOf('开机自启').getAttribute('aria-checked')).toBe('false');
    expect(tokenField().value).toBe('');
    expect(screen.getByText(`当前版本 v${__APP_VERSION__}`)).toBeTruthy();
  });

  it('shows the stored settings, the launch-at-login state and the running version', async () => {
    answerAll({
      get_all_config: () => [
        { key: 'reminder_enabled', value: 'false' },
        { key: 'reminder_lead_minutes', value: '30abc' },
        { key: 'football_data_token', value: 'tok-1' },
      ],
      'shell:autostart.is_enabled': () => true,
    });
    await renderSettings();
    await screen.findByText('当前版本 v9.8.7');
    expect(switchOf('开赛系统通知').getAttribute('aria-checked')).toBe('false');
    expect(leadField().value).toBe('30');
    expect(leadField().disabled).toBe(true);
    expect(switchOf('开机自启').getAttribute('aria-checked')).toBe('true');
    expect(tokenField().value).toBe('tok-1');
  });
});

describe('reminders', () => {
  it('the switch writes at once and keeps its new position when the write fails', async () => {
    answerAll({ set_config: fail('磁盘已满') });
    await renderSettings();
    fireEvent.click(switchOf('开赛系统通知'));
    await screen.findByText('保存失败：磁盘已满');
    expect(native.callsOf('set_config').map((c) => c.args)).toEqual([{ key: 'reminder_enabled', value: 'false' }]);
    expect(switchOf('开赛系统通知').getAttribute('aria-checked')).toBe('false');
    // Turning reminders off disables the lead time but keeps its value.
    expect(leadField().disabled).toBe(true);
    expect(leadField().value).toBe('15');
  });

  it('the lead time writes each new value, and nothing for an empty field', async () => {
    answerAll();
    await renderSettings();
    fireEvent.change(leadField(), { target: { value: '30' } });
    fireEvent.change(leadField(), { target: { value: '' } });
    await act(async () => {});
    expect(native.callsOf('set_config').map((c) => c.args)).toEqual([{ key: 'reminder_lead_minutes', value: '30' }]);
  });
});

describe('launch at login', () => {
  it('turns on only once the shell has written the entry', async () => {
    answerAll({ 'shell:autostart.enable': () => null });
    await renderSettings();
    fireEvent.click(switchOf('开机自启'));
    await waitFor(() => expect(switchOf('开机自启').getAttribute('aria-checked')).toBe('true'));
    expect(native.callsOf('shell:autostart.enable')).toHaveLength(1);
  });

  it('a failure keeps the switch where it was and says why', async () => {
    answerAll({ 'shell:autostart.is_enabled': () => true, 'shell:autostart.disable': fail('权限不足') });
    await renderSettings();
    await waitFor(() => expect(switchOf('开机自启').getAttribute('aria-checked')).toBe('true'));
    fireEvent.click(switchOf('开机自启'));
    await screen.findByText('设置开机自启失败：权限不足');
    expect(switchOf('开机自启').getAttribute('aria-checked')).toBe('true');
  });
});

describe('token', () => {
  it.each([
    {
      name: 'a token with results to fetch',
      input: '  tok-9  ',
      stored: 'tok-9',
      set: () => null,
      backfill: () => 3,
      toasts: ['已保存，正在联网回填赛果…', '已联网回填 3 场赛果，预测可揭晓了'],
      kinds: ['success', 'success'],
      backfills: 1,
    },
    {
      name: 'a token with nothing to fetch',
      input: 'tok-9',
      stored: 'tok-9',
      set: () => null,
      backfill: () => 0,
      toasts: ['已保存，正在联网回填赛果…', '已保存（暂无可回填的赛果，可能比赛还没结束）'],
      kinds: ['success', 'success'],
      backfills: 1,
    },
    {
      name: 'a token whose back-fill fails',
      input: 'tok-9',
      stored: 'tok-9',
      set: () => null,
      backfill: fail('网络错误'),
      toasts: ['已保存，正在联网回填赛果…', '已保存，但联网回填失败：网络错误'],
      kinds: ['success', 'warning'],
      backfills: 1,
    },
    {
      name: 'only blanks',
      input: '   ',
      stored: '',
      set: () => null,
      backfill: () => 3,
      toasts: ['已清空 token，仅用离线赛程'],
      kinds: ['success'],
      backfills: 0,
    },
    {
      name: 'a failed write',
      input: 'tok-9',
      stored: 'tok-9',
      set: fail('密钥环已锁定'),
      backfill: () => 3,
      toasts: ['保存失败：密钥环已锁定'],
      kinds: ['error'],
      backfills: 0,
    },
  ])('saving $name', async ({ input, stored, set, backfill, toasts, kinds, backfills }) => {
    answerAll({ set_config: set, backfill_scores: backfill });
    await renderSettings();
    fireEvent.change(tokenField(), { target: { value: input } });
    const save = screen.getByRole('button', { name: '保存' });
    fireEvent.click(save);
    await waitFor(() => expect(toastTexts()).toEqual(toasts));
    expect(toastKinds()).toEqual(kinds);
    expect(native.callsOf('set_config').map((c) => c.args)).toEqual([{ key: 'football_data_token', value: stored }]);
    expect(native.callsOf('backfill_scores')).toHaveLength(backfills);
    await waitFor(() => expect(save.className).not.toContain('ant-btn-loading'));
  });

  it('the register link opens the registration page in the browser', async () => {
    answerAll({ 'shell:opener.open_url': fail('no handler') });
    await renderSettings();
    fireEvent.click(screen.getByRole('button', { name: '前往注册 →' }));
    await act(async () => {});
    expect(native.callsOf('shell:opener.open_url').map((c) => c.args)).toEqual([
      { url: 'https://www.football-data.org/client/register' },
    ]);
    expect(toastTexts()).toEqual([]);
  });
});

describe('arriving for the data source', () => {
  it('after 60 ms scrolls to the section and puts the cursor in the token field', async () => {
    const scrolled = vi.fn();
    Element.prototype.scrollIntoView = scrolled;
    answerAll();
    vi.useFakeTimers();
    renderPage('/settings', <SettingsPage />, { state: { focus: 'dataSource' } });
    await act(async () => vi.advanceTimersByTime(59));
    expect(scrolled).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(scrolled).toHaveBeenCalledWith({ behavior: 'smooth', block: 'start' });
    expect(scrolled.mock.contexts[0]).toBe(document.getElementById('data-source'));
    expect(document.activeElement).toBe(tokenField());
  });

  it('leaving before 60 ms cancels it, and arriving without the state does nothing', async () => {
    const scrolled = vi.fn();
    Element.prototype.scrollIntoView = scrolled;
    answerAll();
    vi.useFakeTimers();
    const view = renderPage('/settings', <SettingsPage />, { state: { focus: 'dataSource' } });
    await act(async () => vi.advanceTimersByTime(30));
    view.unmount();
    renderPage('/settings', <SettingsPage />);
    await act(async () => vi.advanceTimersByTime(500));
    expect(scrolled).not.toHaveBeenCalled();
  });
});

describe('desktop and update rows', () => {
  it('the "开/关" button toggles the floating score window, ignoring failures', async () => {
    answerAll({ toggle_ticker: fail('INTERNAL') });
    await renderSettings();
    fireEvent.click(screen.getByRole('button', { name: '开/关' }));
    await act(async () => {});
    expect(native.callsOf('toggle_ticker')).toHaveLength(1);
    expect(toastTexts()).toEqual([]);
    expect(screen.getByText('Ctrl + Alt + C')).toBeTruthy();
  });

  it('"检查更新" checks loudly and is busy while it runs', async () => {
    let release!: (v: null) => void;
    answerAll({ 'shell:updater.check': () => new Promise((r) => (release = r)) });
    await renderSettings();
    const check = screen.getByRole('button', { name: /检查更新/ }) as HTMLButtonElement;
    fireEvent.click(check);
    await waitFor(() => expect(check.disabled).toBe(true));
    expect(check.getAttribute('aria-busy')).toBe('true');
    await act(async () => release(null));
    await screen.findByText('当前已是最新版本');
    expect(check.disabled).toBe(false);
  });
});
