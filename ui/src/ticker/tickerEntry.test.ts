import { afterEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, screen } from '@testing-library/dom';
import { makeMatch } from '../test/fixtures';

// The ticker window's entry must work without the widget library and without
// React: any import of either on the way fails the test.
vi.mock('antd', () => {
  throw new Error('the ticker entry loaded antd');
});
vi.mock('react', () => {
  throw new Error('the ticker entry loaded React');
});
vi.mock('react-dom/client', () => {
  throw new Error('the ticker entry loaded the React DOM renderer');
});
vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { native } = await import('../test/nativeDouble');
const { mountTicker, tickerErrorPanel } = await import('./mountTicker');
const { resetScheduleOutcome } = await import('../api/scheduleOutcome');

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};
const TEAMS = [{ code: 'MEX', nameZh: '墨西哥', nameEn: 'Mexico', group: 'A' }];
const liveOverview = (homeScore: unknown) => ({
  live: [makeMatch({ id: 1, home: 'MEX', away: 'RSA', homeScore: homeScore as number, awayScore: 1, status: 'LIVE' })],
  today: [],
  nextMatch: null,
});

let teardown: (() => void) | undefined;
afterEach(() => {
  teardown?.();
  teardown = undefined;
  document.body.innerHTML = '';
  native.reset();
  // The bar the entry mounts is never torn down; its watch of the import goes with the double's
  // listeners.
  resetScheduleOutcome();
});

describe('ticker entry', () => {
  it('renders the bar on the dark background without the widget library', async () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    native.handle('get_teams', () => TEAMS);
    native.handle('get_overview', () => liveOverview(2));
    document.body.innerHTML = '<div id="root"></div>';
    await import('./main');
    expect((await screen.findByTestId('ticker-content')).textContent).toBe('墨西哥 2-1 RSA');
    expect(document.getElementById('root')!.style.minHeight).toBe('100vh');
    expect(document.body.style.background).toMatch(/#0a0f0d|rgb\(10, 15, 13\)/);
    expect(document.documentElement.hasAttribute('data-theme')).toBe(false);
    expect(native.callsOf('shell:window.show')).toHaveLength(1);
  });

  it("shows its own error panel with the main window's texts and a retry button", () => {
    const onRetry = vi.fn();
    document.body.append(tickerErrorPanel('数据坏了', onRetry));
    expect(screen.getByRole('alert').textContent).toBe('页面出错了数据坏了重试');
    fireEvent.click(screen.getByRole('button', { name: '重试' }));
    expect(onRetry).toHaveBeenCalledOnce();
  });

  it('replaces a bar that fails to draw by the panel, and retry mounts a working bar', async () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    native.handle('get_teams', () => TEAMS);
    // A score the strip cannot write makes the first drawing throw.
    native.handle('get_overview', () => liveOverview({ toString: null, valueOf: null }));
    const root = document.createElement('div');
    document.body.append(root);
    teardown = mountTicker(root);
    await flush();
    expect(screen.getByRole('alert').textContent).toMatch(/^页面出错了.+重试$/);
    expect(screen.queryByTestId('ticker-bar')).toBeNull();
    expect(native.listenerCount('schedule-ready')).toBe(0);

    native.handle('get_overview', () => liveOverview(2));
    fireEvent.click(screen.getByRole('button', { name: '重试' }));
    await flush();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByTestId('ticker-content').textContent).toBe('墨西哥 2-1 RSA');
    expect(native.listenerCount('schedule-ready')).toBe(1);
  });

  it('teardown leaves no bar, timer or subscription behind', async () => {
    vi.useFakeTimers();
    vi.spyOn(console, 'log').mockImplementation(() => {});
    native.handle('get_overview', () => liveOverview(2));
    const root = document.createElement('div');
    document.body.append(root);
    mountTicker(root)();
    await flush();
    expect([root.childNodes.length, vi.getTimerCount(), native.listenerCount('schedule-ready')]).toEqual([0, 0, 0]);
    vi.useRealTimers();
  });
});
