import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { message } from 'antd';
import {
  PREDICT_HINTS,
  PREDICT_MATCHES,
  PREDICT_NOW,
  PREDICT_PREDICTIONS,
  PREDICT_STATS,
  PREDICT_TEAMS,
} from '../../test/predictFixtures';
import { BACKFILL_KEY } from './backfillStamp';
import { settleToastsAfterAll } from '../../test/settleToasts';

vi.mock('../../bridge/native', () => import('../../test/nativeDouble'));
const { native } = await import('../../test/nativeDouble');
const { renderPage } = await import('../../test/renderPage');
const { PredictionsPage } = await import('./PredictionsPage');

const TOKEN_ROW = [{ key: 'football_data_token', value: 'tok-123' }];

function answerAll(backfill: () => unknown, config: unknown = TOKEN_ROW) {
  const answers: Record<string, () => unknown> = {
    get_schedule: () => PREDICT_MATCHES,
    get_predictions: () => PREDICT_PREDICTIONS,
    get_prediction_stats: () => PREDICT_STATS,
    get_all_config: () => config,
    get_ai_track_record: () => ({ revealed: 0, hits: 0, hitRate: 0 }),
    get_pick_hints: () => PREDICT_HINTS,
    get_teams: () => PREDICT_TEAMS,
    backfill_scores: backfill,
  };
  for (const [cmd, fn] of Object.entries(answers)) native.handle(cmd, fn);
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

const stamp = () => window.localStorage.getItem(BACKFILL_KEY);
const backfills = () => native.callsOf('backfill_scores').length;
const loads = () => native.callsOf('get_predictions').length;

async function renderLoaded() {
  const view = renderPage('/predict', <PredictionsPage />);
  await screen.findByTestId('predictions-page');
  await waitFor(() => expect(screen.getByTestId('pending-section').textContent).toContain('2 场'));
  return view;
}

settleToastsAfterAll();

beforeEach(() => {
  native.reset();
  window.localStorage.clear();
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(PREDICT_NOW);
});
afterEach(() => {
  // Inside act, so the toasts' last render runs now and not after the test environment is gone.
  act(() => message.destroy());
  vi.useRealTimers();
});

describe('automatic back-fill', () => {
  it('with a token and an overdue pick, stamps first, calls once and reloads when results came in', async () => {
    const call = deferred<number>();
    answerAll(() => call.promise);
    await renderLoaded();
    await waitFor(() => expect(backfills()).toBe(1));
    expect(stamp()).toBe(String(PREDICT_NOW));
    const before = loads();
    await act(async () => call.resolve(2));
    await waitFor(() => expect(loads()).toBe(before + 1));
    expect(backfills()).toBe(1);
  });

  it('does not reload when nothing was updated', async () => {
    answerAll(() => 0);
    await renderLoaded();
    await waitFor(() => expect(backfills()).toBe(1));
    const before = loads();
    await act(async () => {});
    expect(loads()).toBe(before);
  });

  it.each([
    ['a stamp of 60 s ago', String(PREDICT_NOW - 60_000), 0],
    ['a stamp of 90 s ago', String(PREDICT_NOW - 90_000), 1],
    ['a stamp that is not a number', 'abc', 1],
  ])('%s gives %i calls', async (_, stored, expected) => {
    window.localStorage.setItem(BACKFILL_KEY, stored);
    answerAll(() => 0);
    await renderLoaded();
    await act(async () => {});
    expect(backfills()).toBe(expected);
  });

  it.each([
    ['no token', []],
    ['a blank token', [{ key: 'football_data_token', value: '  ' }]],
  ])('with %s nothing is asked', async (_, config) => {
    answerAll(() => 0, config);
    await renderLoaded();
    await screen.findByTestId('token-notice');
    expect(backfills()).toBe(0);
  });

  it('a failure stays silent and still blocks the next visit within 90 s', async () => {
    answerAll(() => {
      throw { code: 'NETWORK_ERROR', message: '网络错误' };
    });
    const first = await renderLoaded();
    await waitFor(() => expect(backfills()).toBe(1));
    await act(async () => {});
    expect(screen.queryByText('网络错误')).toBeNull();
    first.unmount();

    vi.setSystemTime(PREDICT_NOW + 89_000);
    const second = await renderLoaded();
    await act(async () => {});
    expect(backfills()).toBe(1);
    second.unmount();

    vi.setSystemTime(PREDICT_NOW + 90_000);
    await renderLoaded();
    await waitFor(() => expect(backfills()).toBe(2));
  });
});

describe('manual refresh', () => {
  const refreshButton = () => screen.getByRole('button', { name: /刷新赛果/ }) as HTMLButtonElement;

  it('is offered only with a token and pending picks', async () => {
    answerAll(() => 0, []);
    await renderLoaded();
    expect(screen.queryByRole('button', { name: /刷新赛果/ })).toBeNull();
  });

  it.each([
    [3, '已更新 3 场赛果'],
    [0, '暂无新赛果（比赛可能还没结束，或数据源未更新）'],
  ])('with %i updated matches toasts "%s", stamps after success and reloads', async (count, toast) => {
    // A recent stamp keeps the automatic path out of the way.
    window.localStorage.setItem(BACKFILL_KEY, String(PREDICT_NOW - 1000));
    const call = deferred<number>();
    answerAll(() => call.promise);
    await renderLoaded();
    vi.setSystemTime(PREDICT_NOW + 5000);
    fireEvent.click(refreshButton());
    await waitFor(() => expect(refreshButton().disabled).toBe(true));
    expect(stamp()).toBe(String(PREDICT_NOW - 1000));
    const before = loads();
    await act(async () => call.resolve(count));
    expect(await screen.findByText(toast)).toBeTruthy();
    expect(stamp()).toBe(String(PREDICT_NOW + 5000));
    expect(loads()).toBe(before + 1);
    await waitFor(() => expect(refreshButton().disabled).toBe(false));
  });

  it('a failure shows the message and leaves the stamp alone', async () => {
    window.localStorage.setItem(BACKFILL_KEY, String(PREDICT_NOW - 1000));
    answerAll(() => {
      throw { code: 'NETWORK_ERROR', message: 'football-data 请求失败' };
    });
    await renderLoaded();
    fireEvent.click(refreshButton());
    expect(await screen.findByText('football-data 请求失败')).toBeTruthy();
    expect(stamp()).toBe(String(PREDICT_NOW - 1000));
    await waitFor(() => expect(refreshButton().disabled).toBe(false));
  });
});
