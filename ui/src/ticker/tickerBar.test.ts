import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, screen } from '@testing-library/dom';
import type { Overview } from '../api/types';
import { makeMatch } from '../test/fixtures';

vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { native } = await import('../test/nativeDouble');
const { createTickerBar, TICKER_POLL_MS } = await import('./tickerBar');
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

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};
const advance = async (ms: number) => {
  await vi.advanceTimersByTimeAsync(ms);
  await flush();
};
const content = () => screen.getByTestId('ticker-content').textContent;
const onError = vi.fn();
let bar: { destroy(): void } | undefined;

async function mount(answer: Overview | (() => unknown)) {
  native.handle('get_teams', () => TEAMS);
  native.handle('get_overview', typeof answer === 'function' ? answer : () => answer);
  bar = createTickerBar(document.body, onError);
  await flush();
  return bar;
}

beforeEach(() => {
  native.reset();
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  vi.spyOn(console, 'log').mockImplementation(() => {});
});
afterEach(() => {
  bar?.destroy();
  bar = undefined;
  onError.mockReset();
  vi.useRealTimers();
});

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
    await advance(1000);
    expect(screen.getByTestId('ticker-countdown').textContent).toBe('00:01:29');
    await advance(89_000);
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
    await advance(TICKER_POLL_MS);
    expect(native.callsOf('get_overview')).toHaveLength(2);
    expect(content()).toBe('墨西哥 1-0 南非');
    answer = () => overview({ live: [live(1, 'MEX', 'RSA', 2, 0)] });
    await advance(TICKER_POLL_MS - 1);
    expect(native.callsOf('get_overview')).toHaveLength(2);
    await advance(1);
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
    await advance(600);
    fireEvent.click(screen.getByTitle('隐藏悬浮条'));
    await advance(10_000);
    expect(native.calls.map((c) => c.cmd).filter((c) => c.startsWith('shell:window.'))).toEqual([
      'shell:window.show',
      'shell:window.show',
      'shell:window.hide',
    ]);
  });
});

describe('TickerBar updates', () => {
  it('rewrites text in place: a tick changes only the countdown, a new answer only the score', async () => {
    let answer = overview({ nextMatch: next });
    await mount(() => answer);
    const countdown = screen.getByTestId('ticker-countdown');
    const digits = countdown.firstChild;
    const records: MutationRecord[] = [];
    const observer = new MutationObserver((batch) => records.push(...batch));
    const taken = () => [...records.splice(0), ...observer.takeRecords()].map((r) => [r.type, r.target]);
    observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    await advance(1000);
    expect(taken()).toEqual([['characterData', digits]]);
    expect(screen.getByTestId('ticker-countdown')).toBe(countdown);
    expect(digits!.textContent).toBe('00:01:29');

    answer = overview({ live: [live(1, 'MEX', 'RSA', 2, 1), live(2, 'ARG', 'MEX', 0, 0)] });
    await advance(TICKER_POLL_MS - 1000);
    const line = screen.getByTestId('ticker-live');
    expect(content()).toBe('墨西哥 2-1 南非+1');
    taken();
    await advance(5000);
    expect(taken()).toEqual([]);

    answer = overview({ live: [live(1, 'MEX', 'RSA', 3, 1)] });
    await advance(TICKER_POLL_MS);
    expect(screen.getByTestId('ticker-live')).toBe(line);
    expect(content()).toBe('墨西哥 3-1 南非');
    observer.disconnect();
  });

  it('renames the teams when the core reports a fresh schedule', async () => {
    await mount(overview({ live: [live(1, 'MEX', 'KOR', 1, 0)] }));
    expect(content()).toBe('墨西哥 1-0 KOR');
    native.handle('get_teams', () => [...TEAMS, { code: 'KOR', nameZh: '韩国', nameEn: 'Korea Republic', group: 'A' }]);
    native.emit('schedule-ready');
    await flush();
    expect(content()).toBe('墨西哥 1-0 韩国');
  });
});

describe('TickerBar teardown', () => {
  const settled = () => ({
    timers: vi.getTimerCount(),
    listeners: native.listenerCount('schedule-ready'),
    inDocument: document.body.contains(document.querySelector('[data-testid="ticker-bar"]')),
  });

  it('destroy stops both timers and the subscription and takes the bar out', async () => {
    await mount(overview({ nextMatch: next }));
    expect(settled()).toEqual({ timers: 2, listeners: 1, inDocument: true });
    bar!.destroy();
    expect(settled()).toEqual({ timers: 0, listeners: 0, inDocument: false });
    await advance(TICKER_POLL_MS * 2);
    expect(native.callsOf('get_overview')).toHaveLength(1);
  });

  it('a subscription that settles after destroy is dropped at once', async () => {
    native.holdListens();
    await mount(overview({}));
    bar!.destroy();
    native.releaseListens();
    await flush();
    expect(native.listenerCount('schedule-ready')).toBe(0);
  });

  it('an answer it cannot draw tears the bar down and reports the error', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await mount(() => ({ live: [{}], today: [], nextMatch: null }));
    expect(onError).toHaveBeenCalledOnce();
    expect(onError.mock.calls[0][0]).toBeInstanceOf(TypeError);
    expect(settled()).toEqual({ timers: 0, listeners: 0, inDocument: false });
  });
});
