import { createElement } from 'react';
import { render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LiveDot } from './LiveDot';
import { PULSE_MIN_OPACITY, PULSE_PERIOD_MS, PULSE_STEP_MS, PULSE_STEPS, PULSE_TOP_OPACITY, pulseOpacity } from './livePulse';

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
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout'] });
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
