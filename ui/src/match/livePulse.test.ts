import { createElement } from 'react';
import { render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LiveDot } from './LiveDot';
import {
  PULSE_MIN_OPACITY,
  PULSE_PERIOD_MS,
  PULSE_SHARE_MS,
  PULSE_STEP_MS,
  PULSE_STEPS,
  PULSE_TOP_OPACITY,
  pulseOpacity,
} from './livePulse';
import { onEverySecond } from './pageTicks';

/** A reduced-motion query whose answer the test sets, telling the page as a desktop change would. */
function motionSetting(reduce: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    matches: reduce,
    media: '(prefers-reduced-motion: reduce)',
    addEventListener: (_: string, fn: () => void) => listeners.add(fn),
    removeEventListener: (_: string, fn: () => void) => listeners.delete(fn),
  } as unknown as MediaQueryList;
  vi.spyOn(window, 'matchMedia').mockImplementation((q) => {
    expect(q).toBe('(prefers-reduced-motion: reduce)');
    return query;
  });
  return {
    set(value: boolean) {
      (query as { matches: boolean }).matches = value;
      listeners.forEach((fn) => fn());
    },
    listeners,
  };
}

function setHidden(hidden: boolean) {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  document.dispatchEvent(new Event('visibilitychange'));
}

const dots = (container: HTMLElement) => [...container.querySelectorAll<HTMLElement>('.live-dot')];
const opacities = (container: HTMLElement) => dots(container).map((d) => d.style.opacity);

/** The opacity of every marker at each step through `steps` steps. */
function recordSteps(container: HTMLElement, steps: number) {
  const seen = [opacities(container)];
  for (let i = 0; i < steps; i++) {
    vi.advanceTimersByTime(PULSE_STEP_MS);
    seen.push(opacities(container));
  }
  return seen;
}

const markers = (count: number) => createElement('div', null, ...Array.from({ length: count }, (_, i) => createElement(LiveDot, { key: i })));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout', 'Date'] });
});

afterEach(() => {
  setHidden(false);
  vi.useRealTimers();
});

describe('pulse timing', () => {
  it('fades from full opacity through halfway to the minimum and starts again, in a few steps over the period', () => {
    const period = Array.from({ length: PULSE_STEPS + 1 }, (_, s) => pulseOpacity(s));
    expect(period).toEqual([0.999, 0.675, 0.35, 0.999]);
    expect([-1, -3, 7].map(pulseOpacity)).toEqual([0.35, 0.999, 0.675]);
    // The top shows as full opacity on an 8-bit screen.
    expect(Math.round(PULSE_TOP_OPACITY * 255)).toBe(255);
    expect(Math.min(...period)).toBe(PULSE_MIN_OPACITY);
    expect(pulseOpacity(PULSE_STEPS - 1)).toBe(PULSE_MIN_OPACITY);
    // Stepping, not frame-rate animation: a handful of changes a period, and the period kept.
    expect(PULSE_STEPS).toBeLessThanOrEqual(10);
    expect(Math.abs(PULSE_STEPS * PULSE_STEP_MS - PULSE_PERIOD_MS)).toBeLessThan(PULSE_STEPS);
  });

  it('moves every marker through the same opacities together, on one timer', () => {
    motionSetting(false);
    const { container, unmount } = render(markers(3));
    expect(vi.getTimerCount()).toBe(1);
    const seen = recordSteps(container, PULSE_STEPS);
    expect(seen.map((row) => new Set(row).size)).toEqual(Array(PULSE_STEPS + 1).fill(1));
    expect(seen.map((row) => Number(row[0]))).toEqual([0.999, 0.675, 0.35, 0.999]);
    unmount();
  });

  it('starts a new marker in step with the ones already pulsing', () => {
    motionSetting(false);
    const first = render(markers(1));
    vi.advanceTimersByTime(PULSE_STEP_MS * 2);
    const second = render(markers(1));
    expect(opacities(second.container)).toEqual(opacities(first.container));
    expect(vi.getTimerCount()).toBe(1);
    first.unmount();
    second.unmount();
  });

  it('stops its timer when the last marker leaves the document, and starts again from full opacity', () => {
    motionSetting(false);
    const first = render(markers(2));
    vi.advanceTimersByTime(PULSE_STEP_MS);
    first.unmount();
    expect(vi.getTimerCount()).toBe(0);
    const again = render(markers(1));
    expect(opacities(again.container)).toEqual([String(PULSE_TOP_OPACITY)]);
    expect(vi.getTimerCount()).toBe(1);
    again.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('stops while the document is hidden and resumes when it is shown', () => {
    motionSetting(false);
    const { container, unmount } = render(markers(1));
    vi.advanceTimersByTime(PULSE_STEP_MS);
    setHidden(true);
    expect(vi.getTimerCount()).toBe(0);
    const frozen = opacities(container);
    vi.advanceTimersByTime(PULSE_PERIOD_MS * 3);
    expect(opacities(container)).toEqual(frozen);
    setHidden(false);
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(PULSE_STEP_MS);
    expect(opacities(container)).not.toEqual(frozen);
    unmount();
  });
});

/** A whole wall-clock second. */
const START = Date.UTC(2026, 5, 11, 12, 0, 0);

/** Every change of the first marker's opacity, with the Date.now() it happened at, over `ms`, a millisecond at a time. */
function stepsOver(container: HTMLElement, ms: number) {
  const steps: { at: number; opacity: string }[] = [];
  let last = opacities(container)[0];
  for (let t = 0; t < ms; t++) {
    vi.advanceTimersByTime(1);
    const now = opacities(container)[0];
    if (now !== last) steps.push({ at: Date.now(), opacity: now });
    last = now;
  }
  return steps;
}

describe('sharing the clock\'s drawing passes', () => {
  it('draws a step due near a clock turn in that turn, every other step on its beat, with the cycle and the beat kept', () => {
    motionSetting(false);
    vi.setSystemTime(START + 250);
    let dot: HTMLElement | undefined;
    const turns = new Map<number, string>();
    const stopClock = onEverySecond(() => turns.set(Date.now(), dot?.style.opacity ?? ''));
    const { container, unmount } = render(markers(1));
    dot = dots(container)[0];
    const begun = Date.now();
    const count = PULSE_STEPS * 10;
    const steps = stepsOver(container, count * PULSE_STEP_MS + PULSE_SHARE_MS);
    stopClock();
    unmount();

    expect(steps.map((step) => step.opacity)).toEqual(Array.from({ length: count }, (_, i) => String(pulseOpacity(i + 1))));
    let shared = 0;
    steps.forEach((step, i) => {
      const beat = begun + (i + 1) * PULSE_STEP_MS;
      const turn = Math.round(beat / 1000) * 1000;
      if (Math.abs(turn - beat) > PULSE_SHARE_MS) {
        expect(step.at).toBe(beat);
        return;
      }
      // In the turn's own callback: the clock's listener already sees the new opacity.
      expect([step.at, turns.get(step.at)]).toEqual([turn, step.opacity]);
      shared += 1;
    });
    expect(shared).toBeGreaterThanOrEqual(count / 4);
  });

  it('keeps pulsing when the clock goes away with a step handed to its turn, and leaves nothing behind', () => {
    motionSetting(false);
    // The first step is due at START + 1050, 50 ms after the clock's turn.
    vi.setSystemTime(START + 1050 - PULSE_STEP_MS);
    const stopClock = onEverySecond(() => {});
    const { container, unmount } = render(markers(1));
    vi.advanceTimersByTime(100);
    stopClock();
    const steps = stepsOver(container, PULSE_PERIOD_MS * 2);
    expect(steps.map((step) => step.opacity)).toEqual(Array.from({ length: steps.length }, (_, i) => String(pulseOpacity(i + 1))));
    expect(steps.length).toBeGreaterThanOrEqual(PULSE_STEPS * 2);

    unmount();
  });

  it('does nothing more once let go with a step handed to a turn', () => {
    motionSetting(false);
    vi.setSystemTime(START + 1050 - PULSE_STEP_MS);
    const stopClock = onEverySecond(() => {});
    const { unmount } = render(markers(1));
    unmount();
    expect(vi.getTimerCount()).toBe(1);
    // The turn runs the step it was handed, which must not start the pulse again.
    vi.advanceTimersByTime(2000);
    expect(vi.getTimerCount()).toBe(1);
    stopClock();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('reduced motion', () => {
  it('keeps every marker fully opaque with no timer', () => {
    motionSetting(true);
    const { container, unmount } = render(markers(2));
    expect(vi.getTimerCount()).toBe(0);
    const seen = recordSteps(container, PULSE_STEPS * 2);
    expect(new Set(seen.flat())).toEqual(new Set(['1']));
    unmount();
  });

  it('follows the desktop setting as it changes, and drops its listener with the last marker', () => {
    const setting = motionSetting(false);
    const { container, unmount } = render(markers(1));
    vi.advanceTimersByTime(PULSE_STEP_MS * 2);
    expect(opacities(container)).toEqual([String(PULSE_MIN_OPACITY)]);
    setting.set(true);
    expect(opacities(container)).toEqual(['1']);
    expect(vi.getTimerCount()).toBe(0);
    setting.set(false);
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(PULSE_STEP_MS);
    expect(opacities(container)).toEqual(['0.675']);
    unmount();
    expect(setting.listeners.size).toBe(0);
  });
});
