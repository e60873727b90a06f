import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import type { Overview } from '../api/types';
import { makeMatch } from '../test/fixtures';

vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { native } = await import('../test/nativeDouble');
const { TickerBar, TICKER_POLL_MS } = await import('./TickerBar');
const { formatTickerCountdown, tickerContent } = await import('./tickerContent');
const { scheduleShowAttempts } = await import('../app/bootstrap');

const NOW = Date.parse('2026-06-12T18:58:30Z');
const TEAMS = [
  { code: 'MEX', nameZh: '墨西哥', nameEn: 'Mexico', group: 'A' },
  { code: 'RSA', nameZh: '南非', nameEn: 'South Africa', group: 'A' },
  { code: 'ARG', nameZh: '阿根廷', nameEn: 'Argentina', group: 'J' },
];
const live = (id: number, home: string, away: string, homeScore: number | null, awayScore: number | null) =>
  makeMatch({ id, home, away, homeScore, awayScore, status: 'LIVE' });
// Kicks off at 19:00:00Z, 90 s after NOW.
const next = makeMatch({ id: 9, home: 'ARG', away: 'ENG' });
const overview = (o: Partial<Overview>): Overview => ({ live: [], today: [], nextMatch: null, ...o });

const flush = () => act(async () => {});
const content = () => screen.getByTestId('ticker-content').textContent;

async function mount(answer: Overview | (() => unknown)) {
  native.handle('get_teams', () => TEAMS);
  native.handle('get_overview', typeof answer === 'function' ? answer : () => answer);
  const view = render(<TickerBar />);
  await flush();
  return view;
}

beforeEach(() => {
  native.reset();
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  vi.spyOn(console, 'log').mockImplementation(() => {});
});
afterEach(() => vi.useRealTimers());

describe('formatTickerCountdown', () => {
  it.each([
    [90_000, '00:01:30'],
    [3_723_000, '01:02:03'],
    [100 * 3600 * 1000, '100:00:00'],
    [999, '00:00:00'],
    [0, '即将开始'],
    [-5000, '即将开始'],
  ])('%i ms reads %s', (ms, text) => {
    expect(formatTickerCountdown(ms)).toBe(text);
  });
});

describe('tickerContent', () => {
  it.each([
    ['nothing before the first answer', null, { kind: 'none' }],
    ['nothing live and nothing next', overview({}), { kind: 'none' }],
    ['a live match before the next one', overview({ live: [live(1, 'MEX', 'RSA', 1, 0)], nextMatch: next }), { kind: 'live', others: 0 }],
    ['the next match when nothing is live', overview({ nextMatch: next }), { kind: 'next', countdown: '00:01:30' }],
  ])('%s', (_label, o, expected) => {
    expect(tickerContent(o, NOW)).toMatchObject(expected);
  });
});

describe('TickerBar', () => {
  it('shows the first of three live matches with "+2", names from the team list', async () => {
    await mount(overview({ live: [live(1, 'MEX', 'RSA', 2, 1), live(2, 'ARG', 'MEX', 0, 0), live(3, 'RSA', 'ARG', 1, 1)], nextMatch: next }));
    expect(content()).toBe('墨西哥 2-1 南非+2');
    expect(screen.getByTestId('ticker-live-dot')).toBeTruthy();
  });

  it.each([
    ['absent scores as 0-0', live(1, 'MEX', 'RSA', null, null), '墨西哥 0-0 南非'],
    ['a team without a Chinese name by its code', live(1, 'MEX', 'KOR', 1, 2), '墨西哥 1-2 KOR'],
  ])('shows %s', async (_label, match, text) => {
    await mount(overview({ live: [match] }));
    expect(content()).toBe(text);
  });

  it('shows live scores even in spoiler-free mode', async () => {
    const { useSpoilerStore } = await import('../stores/spoilerStore');
    useSpoilerStore.setState({ spoilerFree: true });
    await mount(overview({ live: [live(1, 'MEX', 'RSA', 3, 2)] }));
    expect(content()).toBe('墨西哥 3-2 南非');
    useSpoilerStore.setState({ spoilerFree: false });
  });

  it('counts down to the next kickoff every second, then reads "即将开始"', async () => {
    await mount(overview({ nextMatch: next }));
    expect(content()).toBe('00:01:30阿根廷 vs ENG');
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(screen.getByTestId('ticker-countdown').textContent).toBe('00:01:29');
    await act(() => vi.advanceTimersByTimeAsync(89_000));
    expect(screen.getByTestId('ticker-countdown').textContent).toBe('即将开始');
  });

  it('reads "暂无比赛" with nothing live or next, and before any answer', async () => {
    await mount(() => Promise.reject('offline'));
    expect(content()).toBe('暂无比赛');
  });

  it('fetches every 15 s and keeps the last data when a fetch fails', async () => {
    let answer: () => unknown = () => overview({ live: [live(1, 'MEX', 'RSA', 1, 0)] });
    await mount(() => answer());
    expect(native.callsOf('get_overview')).toHaveLength(1);
    answer = () => Promise.reject({ code: 'DATABASE_ERROR', message: 'locked' });
    await act(() => vi.advanceTimersByTimeAsync(TICKER_POLL_MS));
    expect(native.callsOf('get_overview')).toHaveLength(2);
    expect(content()).toBe('墨西哥 1-0 南非');
    answer = () => overview({ live: [live(1, 'MEX', 'RSA', 2, 0)] });
    await act(() => vi.advanceTimersByTimeAsync(TICKER_POLL_MS - 1));
    expect(native.callsOf('get_overview')).toHaveLength(2);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(content()).toBe('墨西哥 2-0 南非');
  });

  it('logs its mount and paints the document dark', async () => {
    await mount(overview({}));
    expect(console.log).toHaveBeenCalledWith('[terrace] TickerBar mounted');
    expect(document.body.style.background).toBe('rgb(10, 15, 13)');
    expect(document.documentElement.style.background).toBe('rgb(10, 15, 13)');
  });

  it.each([
    ['a primary press starts a drag', 0, 1, ['shell:window.start_dragging']],
    ['a right press does not', 2, 2, []],
    ['a press with two buttons down does not', 0, 3, []],
  ])('%s', async (_label, button, buttons, expected) => {
    native.handle('shell:window.start_dragging', () => null);
    await mount(overview({}));
    fireEvent.mouseDown(screen.getByTestId('ticker-bar'), { button, buttons });
    expect(native.calls.map((c) => c.cmd).filter((c) => c.startsWith('shell:window.'))).toEqual(expected);
  });

  it('the hide button hides the window without dragging it, and ignores a refusal', async () => {
    native.handle('shell:window.hide', () => Promise.reject('window.hide failed'));
    await mount(overview({}));
    const hide = screen.getByTitle('隐藏悬浮条');
    fireEvent.mouseDown(hide, { button: 0, buttons: 1 });
    fireEvent.click(hide);
    await flush();
    expect(native.calls.map((c) => c.cmd).filter((c) => c.startsWith('shell:window.'))).toEqual(['shell:window.hide']);
  });

  it('a hidden strip is not brought back by the start-up show attempts', async () => {
    native.handle('shell:window.show', () => null);
    native.handle('shell:window.hide', () => null);
    scheduleShowAttempts();
    await mount(overview({}));
    await act(() => vi.advanceTimersByTimeAsync(600));
    fireEvent.click(screen.getByTitle('隐藏悬浮条'));
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(native.calls.map((c) => c.cmd).filter((c) => c.startsWith('shell:window.'))).toEqual([
      'shell:window.show',
      'shell:window.show',
      'shell:window.hide',
    ]);
  });
});
