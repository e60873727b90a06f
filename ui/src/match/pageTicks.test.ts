import { createElement } from 'react';
import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BeijingClock } from '../layout/BeijingClock';
import { CountdownPanel } from '../pages/live/overview/CountdownPanel';
import { makeMatch } from '../test/fixtures';
import { CLOCK_PHASE_MS, COUNTDOWN_PHASE_MS, currentSecond, onEverySecond, shareTurnNear } from './pageTicks';

/** Noon UTC, 20:00 in Beijing: the page's seconds turn at whole thousands of this. */
const START = Date.UTC(2026, 5, 11, 12, 0, 0);

function setHidden(hidden: boolean) {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  document.dispatchEvent(new Event('visibilitychange'));
}

/** A listener that keeps the Date.now() of every call. */
function recorder(phaseMs = CLOCK_PHASE_MS) {
  const calls: number[] = [];
  const stop = onEverySecond(() => calls.push(Date.now()), phaseMs);
  cleanups.push(stop);
  return { calls, stop };
}

const cleanups: (() => void)[] = [];

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
});

afterEach(() => {
  cleanups.splice(0).forEach((fn) => fn());
  setHidden(false);
  vi.useRealTimers();
});

describe('once-a-second listeners', () => {
  it('are called as each wall-clock second turns, all of a phase from one timer', () => {
    vi.setSystemTime(START + 400);
    const first = recorder();
    const second = recorder();
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(3000);
    expect(first.calls).toEqual([START + 1000, START + 2000, START + 3000]);
    expect(second.calls).toEqual(first.calls);
    expect(currentSecond()).toBe(START + 3000);
  });

  it('of the countdown phase turn half a second after the clock, never in the same callback', () => {
    vi.setSystemTime(START + 700);
    const clock = recorder(CLOCK_PHASE_MS);
    const countdown = recorder(COUNTDOWN_PHASE_MS);
    // Until its moment the countdown still shows the second before.
    expect(currentSecond(COUNTDOWN_PHASE_MS)).toBe(START);
    vi.advanceTimersByTime(3000);
    expect(clock.calls).toEqual([START + 1000, START + 2000, START + 3000]);
    expect(countdown.calls).toEqual([START + 1500, START + 2500, START + 3500]);
    expect(currentSecond(COUNTDOWN_PHASE_MS)).toBe(START + 3000);
  });

  it.each([
    ['the timer wakes 5 ms before the second', -5, START + 1000],
    ['the system clock has jumped an hour ahead', 3_600_000, START + 3_601_000],
  ])('are never called before the second has turned: %s', (_, jump, first) => {
    vi.setSystemTime(START + 400);
    const seen = recorder();
    vi.advanceTimersByTime(595);
    vi.setSystemTime(Date.now() + jump);
    vi.advanceTimersByTime(15);
    expect(seen.calls).toEqual([first]);
    expect(currentSecond()).toBe(first);
  });

  it('stop while the page is hidden and catch up at once when it is shown', () => {
    vi.setSystemTime(START + 400);
    const seen = recorder();
    setHidden(true);
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(5000);
    expect(seen.calls).toEqual([]);
    setHidden(false);
    expect(seen.calls).toEqual([START + 5400]);
    vi.advanceTimersByTime(600);
    expect(seen.calls).toEqual([START + 5400, START + 6000]);
  });

  it('leave no timer and no visibility listener behind once the last one has gone', () => {
    const remove = vi.spyOn(document, 'removeEventListener');
    const clock = recorder();
    const countdown = recorder(COUNTDOWN_PHASE_MS);
    expect(vi.getTimerCount()).toBe(2);
    clock.stop();
    clock.stop();
    expect(vi.getTimerCount()).toBe(1);
    expect(remove).not.toHaveBeenCalledWith('visibilitychange', expect.any(Function));
    countdown.stop();
    expect(vi.getTimerCount()).toBe(0);
    expect(remove).toHaveBeenCalledWith('visibilitychange', expect.any(Function));
  });
});

describe('work sharing a turn', () => {
  /** A job that records when it ran and whether the turn's listeners had run yet. */
  function job(turn: { calls: number[] }) {
    const runs: { at: number; listenersDone: number }[] = [];
    return { runs, run: () => runs.push({ at: Date.now(), listenersDone: turn.calls.length }) };
  }

  it.each([
    ['due at the turn', 0, START + 1000],
    ['due at the edge of the window, early', -150, START + 1000],
    ['due at the edge of the window, late', 150, START + 1000],
    ['due just outside the window', 151, undefined],
    ['due a second later, at the turn after the next', 1000, START + 2000],
    ['due two seconds later', 2000, undefined],
  ])('%s: runs in the turn, before its listeners, or is left to the caller', (_, offset, turn) => {
    vi.setSystemTime(START + 400);
    const clock = recorder();
    const work = job(clock);
    expect(shareTurnNear(START + 1000 + offset, 150, work.run)).toBe(turn !== undefined);
    vi.advanceTimersByTime(3000);
    expect(work.runs).toEqual(turn === undefined ? [] : [{ at: turn, listenersDone: clock.calls.indexOf(turn) }]);
    expect(clock.calls).toEqual([START + 1000, START + 2000, START + 3000]);
  });

  it('takes work for the turn after a late timer\'s, while that timer has not yet woken', () => {
    vi.setSystemTime(START + 400);
    const clock = recorder();
    const work = job(clock);
    // The timer for the turn at START + 1000 has not fired though its time is past.
    vi.setSystemTime(START + 1300);
    expect(shareTurnNear(START + 2050, 150, work.run)).toBe(true);
    vi.advanceTimersByTime(1000);
    // The late timer wakes 600 ms after it was set, as it was due to.
    expect(clock.calls).toEqual([START + 1900, START + 2000]);
    expect(work.runs).toEqual([{ at: START + 2000, listenersDone: 1 }]);
  });

  it('goes to the nearer of two phases, and to none while nothing turns', () => {
    vi.setSystemTime(START + 700);
    expect(shareTurnNear(START + 1000, 400, () => {})).toBe(false);
    const clock = recorder(CLOCK_PHASE_MS);
    const countdown = recorder(COUNTDOWN_PHASE_MS);
    const nearClock = job(clock);
    const nearCountdown = job(countdown);
    expect(shareTurnNear(START + 1200, 400, nearClock.run)).toBe(true);
    expect(shareTurnNear(START + 1300, 400, nearCountdown.run)).toBe(true);
    vi.advanceTimersByTime(1000);
    expect(nearClock.runs).toEqual([{ at: START + 1000, listenersDone: 0 }]);
    expect(nearCountdown.runs).toEqual([{ at: START + 1500, listenersDone: 0 }]);
  });

  const HOUR = 3_600_000;
  it.each([
    ['its last listener stops', (clock: { stop: () => void }) => clock.stop(), START + 500],
    ['the page is hidden', () => setHidden(true), START + 500],
    // Noticed when the timer wakes at the turn it was set for.
    ['the system clock jumps back an hour', () => vi.setSystemTime(Date.now() - HOUR), START + 1000 - HOUR],
  ])('still runs when the turn will not come because %s', (_, cancel, ranAt) => {
    vi.setSystemTime(START + 400);
    const clock = recorder();
    const work = job(clock);
    expect(shareTurnNear(START + 1000, 150, work.run)).toBe(true);
    vi.advanceTimersByTime(100);
    cancel(clock);
    vi.advanceTimersByTime(501);
    expect(work.runs).toHaveLength(1);
    expect(work.runs[0].at - ranAt).toBeGreaterThanOrEqual(0);
    expect(work.runs[0].at - ranAt).toBeLessThanOrEqual(1);
  });
});

/** The text node inside a ticking box. */
const textNode = (testId: string) => screen.getByTestId(testId).querySelector('.ticking-face')!.firstChild;

describe('ticking texts', () => {
  it('the header clock shows Beijing time and turns on the second, each time in a new text node', () => {
    vi.setSystemTime(START + 600);
    const { unmount } = render(createElement(BeijingClock));
    expect(screen.getByTestId('beijing-clock').textContent).toBe('20:00:00');
    const before = textNode('beijing-clock');
    act(() => vi.advanceTimersByTime(399));
    expect(screen.getByTestId('beijing-clock').textContent).toBe('20:00:00');
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByTestId('beijing-clock').textContent).toBe('20:00:01');
    // Rewriting the old node's data is what makes WebKit run its display refresh for a while.
    expect(textNode('beijing-clock')).not.toBe(before);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('the countdown turns half a second after the clock', () => {
    vi.setSystemTime(START + 600);
    const next = makeMatch({ id: 2, utcKickoff: new Date(START + 90_000).toISOString() });
    const { unmount } = render(createElement(CountdownPanel, { next, teamName: (code: string) => code }));
    const shown = () => screen.getByTestId('countdown').textContent;
    expect(shown()).toBe('00 : 01 : 30');
    act(() => vi.advanceTimersByTime(899));
    expect(shown()).toBe('00 : 01 : 30');
    act(() => vi.advanceTimersByTime(1));
    expect(shown()).toBe('00 : 01 : 29');
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
