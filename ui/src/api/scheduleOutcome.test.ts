import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ScheduleOutcome } from './types';

vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { native } = await import('../test/nativeDouble');
const { onScheduleOutcome, onScheduleReady, latestReadySeq, resetScheduleOutcome } = await import('./scheduleOutcome');

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};
const READY = (seq: number): ScheduleOutcome => ({ seq, event: 'schedule-ready', payload: null });
const ERROR = (seq: number, text = '所有赛程数据源均失败: x'): ScheduleOutcome => ({ seq, event: 'schedule-error', payload: text });

beforeEach(() => {
  native.reset();
  resetScheduleOutcome();
});

type Step =
  | ['handed', ScheduleOutcome] // what the document-start script carried at load
  | ['core', ScheduleOutcome | null] // what get_schedule_outcome answers
  | ['event', ScheduleOutcome]; // sent once the page listens

describe('the schedule outcome reaches the page in every order', () => {
  it.each<[string, Step[], number[]]>([
    ['sent before the page loaded: handed over at load', [['handed', ERROR(1)], ['core', ERROR(1)]], [1]],
    ['sent after the load, before the page listened: asked of the core', [['core', ERROR(1)]], [1]],
    ['sent after the page listened: the event', [['core', null], ['event', ERROR(1)]], [1]],
    ['an event the core answer also names is delivered once', [['core', READY(2)], ['event', READY(2)]], [2]],
    ['a newer answer than what was handed over follows it', [['handed', ERROR(1)], ['core', READY(2)]], [1, 2]],
    ['an event older than what is known is dropped', [['core', READY(3)], ['event', ERROR(2)], ['event', READY(4)]], [3, 4]],
    ['nothing has ended yet', [['core', null]], []],
  ])('%s', async (_label, steps, delivered) => {
    for (const [kind, outcome] of steps) {
      if (kind === 'handed') native.outcomes = { schedule: outcome };
      if (kind === 'core') native.handle('get_schedule_outcome', () => outcome);
    }
    const seen: number[] = [];
    const stop = onScheduleOutcome((o) => seen.push(o.seq));
    await flush();
    for (const [kind, outcome] of steps) {
      if (kind === 'event' && outcome) native.emit(outcome.event, outcome.payload, outcome.seq);
    }
    expect(seen).toEqual(delivered);
    stop();
    expect([native.listenerCount('schedule-ready'), native.listenerCount('schedule-error')]).toEqual([0, 0]);
  });

  it('asks the core only once its listeners are in place', async () => {
    native.holdListens();
    native.handle('get_schedule_outcome', () => ERROR(1));
    const stop = onScheduleOutcome(() => {});
    await flush();
    expect(native.callsOf('get_schedule_outcome')).toHaveLength(0);
    native.releaseListens();
    await flush();
    expect(native.callsOf('get_schedule_outcome')).toHaveLength(1);
    stop();
  });

  it('refreshes data read before a "schedule-ready" it learns of late, and not for an error', async () => {
    native.handle('get_schedule_outcome', () => null);
    const refresh = vi.fn();
    const since = latestReadySeq();
    const stop = onScheduleReady(refresh, since);
    await flush();
    native.emit('schedule-error', 'x', 1);
    expect(refresh).not.toHaveBeenCalled();
    native.emit('schedule-ready', null, 2);
    expect(refresh).toHaveBeenCalledTimes(1);
    // A later reader whose data was read before that "schedule-ready" refreshes at once.
    const late = vi.fn();
    onScheduleReady(late, since)();
    expect(late).toHaveBeenCalledTimes(1);
    stop();
  });
});
