import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';

vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { native } = await import('../test/nativeDouble');
const { usePolling, usePollingStatus, parseEvents, QUIET_RUN_MS } = await import('./usePolling');
const { useTeams } = await import('./useTeams');
const { useLiveNow } = await import('./useLiveNow');
const { makeMatch } = await import('../test/fixtures');
const { LIVE_CLOCK_MS, LONGEST_MATCH_MS, isShownLive } = await import('./shownLive');

/** Lets pending promise callbacks run under fake timers. */
const flush = () => act(async () => {});

beforeEach(() => {
  native.reset();
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-06-12T10:00:00Z'));
});
afterEach(() => vi.useRealTimers());

describe('parseEvents', () => {
  it.each([
    ['one name', 'schedule-ready', ['schedule-ready']],
    ['a list', ['a', ' b ', ''], ['a', 'b']],
    ['a comma-separated text', 'a, b,,c ', ['a', 'b', 'c']],
    ['nothing', undefined, []],
    ['blanks only', ' , ', []],
  ])('%s', (_label, input, names) => {
    expect(parseEvents(input)).toEqual(names);
  });
});

/** usePolling with its status read beside it, as the page's refresh indicator reads it. */
function usePolled(fetcher: () => Promise<unknown>, interval: number, events?: string) {
  const polling = usePolling(fetcher, interval, events);
  return { ...polling, ...usePollingStatus(polling) };
}

describe('usePolling', () => {
  it('runs at once, then every interval, and records when each run ended', async () => {
    const fetcher = vi.fn(async () => {});
    const { result } = renderHook(() => usePolled(fetcher, 30_000));
    expect(result.current.refreshing).toBe(true);
    await flush();
    expect(fetcher).toHaveBeenCalledTimes(1);
    expect(result.current).toMatchObject({ refreshing: false, lastRefreshedAt: Date.parse('2026-06-12T10:00:00Z') });
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(fetcher).toHaveBeenCalledTimes(3);
    expect(result.current.lastRefreshedAt).toBe(Date.parse('2026-06-12T10:01:00Z'));
  });

  it('records a failed run too, and hands the failure only to refreshNow callers', async () => {
    const fetcher = vi.fn(async () => Promise.reject('offline'));
    const { result } = renderHook(() => usePolled(fetcher, 30_000));
    await flush();
    expect(result.current.lastRefreshedAt).toBeGreaterThan(0);
    await act(() => expect(result.current.refreshNow()).rejects.toBe('offline'));
  });

  it('restarts the timer with a new interval and always calls the latest fetcher', async () => {
    const first = vi.fn(async () => {});
    const second = vi.fn(async () => {});
    const { rerender } = renderHook(({ f, ms }) => usePolling(f, ms), { initialProps: { f: first, ms: 30_000 } });
    await flush();
    rerender({ f: second, ms: 10_000 });
    await flush();
    expect(second).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    expect([first.mock.calls.length, second.mock.calls.length]).toEqual([1, 3]);
  });

  it('runs on each named event and stops everything at unmount', async () => {
    const fetcher = vi.fn(async () => {});
    const { unmount } = renderHook(() => usePolling(fetcher, 30_000, 'schedule-ready, scores-updated'));
    await flush();
    act(() => native.emit('schedule-ready'));
    act(() => native.emit('scores-updated'));
    await flush();
    expect(fetcher).toHaveBeenCalledTimes(3);
    unmount();
    act(() => native.emit('schedule-ready'));
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(fetcher).toHaveBeenCalledTimes(3);
  });

  it('removes a listener whose registration completes after unmount', async () => {
    native.holdListens();
    const { unmount } = renderHook(() => usePolling(async () => {}, 30_000, 'schedule-ready'));
    unmount();
    native.releaseListens();
    await flush();
    expect(native.listenerCount('schedule-ready')).toBe(0);
  });

  it('clears refreshing when the first of two overlapping runs ends', async () => {
    const gates: (() => void)[] = [];
    const fetcher = () => new Promise<void>((resolve) => gates.push(resolve));
    const { result } = renderHook(() => usePolled(fetcher, 30_000));
    act(() => void result.current.refreshNow());
    expect(gates).toHaveLength(2);
    await act(async () => gates[0]());
    expect(result.current.refreshing).toBe(false);
  });

  it('re-renders only what reads the status, and that only when the status changes', async () => {
    let pageRenders = 0;
    const fetcher = vi.fn(async () => {});
    const { result } = renderHook(() => {
      pageRenders += 1;
      return usePolling(fetcher, 30_000);
    });
    const seen: { refreshing: boolean; lastRefreshedAt: number }[] = [];
    const stop = result.current.status.subscribe(() => seen.push(result.current.status.get()));
    await flush();
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(fetcher).toHaveBeenCalledTimes(3);
    expect(pageRenders).toBe(1);
    const start = Date.parse('2026-06-12T10:00:00Z');
    // The first run started before anyone listened; the two timed runs were quick, so only their ends show.
    expect(seen).toEqual([
      { refreshing: false, lastRefreshedAt: start },
      { refreshing: false, lastRefreshedAt: start + 30_000 },
      { refreshing: false, lastRefreshedAt: start + 60_000 },
    ]);
    stop();
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(seen).toHaveLength(3);
  });

  it.each([
    ['a timed run', 'timer'],
    ['a run on an event', 'event'],
  ])('shows %s as refreshing only once it has taken QUIET_RUN_MS', async (_label, how) => {
    const gates: (() => void)[] = [];
    const fetcher = vi.fn(() => new Promise<void>((resolve) => gates.push(resolve)));
    const { result } = renderHook(() => usePolled(fetcher, 30_000, 'schedule-ready'));
    await flush();
    await act(async () => gates.shift()!());
    if (how === 'timer') await act(() => vi.advanceTimersByTimeAsync(30_000));
    else act(() => native.emit('schedule-ready'));
    expect(fetcher).toHaveBeenCalledTimes(2);
    await act(() => vi.advanceTimersByTimeAsync(QUIET_RUN_MS - 1));
    expect(result.current.refreshing).toBe(false);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(result.current.refreshing).toBe(true);
    await act(async () => gates.shift()!());
    expect(result.current).toMatchObject({ refreshing: false, lastRefreshedAt: Date.now() });
  });

  it('shows a run the user asks for as refreshing at once', async () => {
    const gates: (() => void)[] = [];
    const fetcher = () => new Promise<void>((resolve) => gates.push(resolve));
    const { result } = renderHook(() => usePolled(fetcher, 30_000));
    await act(async () => gates.shift()!());
    expect(result.current.refreshing).toBe(false);
    act(() => void result.current.refreshNow());
    expect(result.current.refreshing).toBe(true);
    await act(async () => gates.shift()!());
    expect(result.current.refreshing).toBe(false);
  });
});

describe('useTeams', () => {
  const TEAMS = [
    { code: 'ARG', nameZh: '阿根廷', nameEn: 'Argentina', group: 'J' },
    { code: 'BRA', nameZh: '巴西', nameEn: 'Brazil', group: 'C' },
  ];

  it('loads the teams and names them by code ignoring case', async () => {
    native.handle('get_teams', () => TEAMS);
    const { result } = renderHook(() => useTeams());
    expect(result.current.teamsLoaded).toBe(false);
    await flush();
    expect(result.current.teamsLoaded).toBe(true);
    expect(['arg', 'BRA', 'W49', ''].map(result.current.teamName)).toEqual(['阿根廷', '巴西', 'W49', '']);
  });

  it('counts a failed first load as loaded, and refetches on schedule-ready', async () => {
    native.handle('get_teams', () => Promise.reject('offline'));
    const { result } = renderHook(() => useTeams());
    await flush();
    expect(result.current).toMatchObject({ teamsLoaded: true, teams: [] });
    native.handle('get_teams', () => TEAMS);
    act(() => native.emit('schedule-ready'));
    await flush();
    expect(result.current.teams).toEqual(TEAMS);
  });

  it('keeps the list when a refetch fails', async () => {
    native.handle('get_teams', () => TEAMS);
    const { result } = renderHook(() => useTeams());
    await flush();
    native.handle('get_teams', () => Promise.reject('offline'));
    act(() => native.emit('schedule-ready'));
    await flush();
    expect(result.current.teams).toEqual(TEAMS);
  });

  it('drops an answer that arrives after unmount and stops listening', async () => {
    let answer!: (teams: typeof TEAMS) => void;
    native.handle('get_teams', () => new Promise((resolve) => (answer = resolve)));
    const errors = vi.spyOn(console, 'error');
    const { unmount } = renderHook(() => useTeams());
    await flush();
    unmount();
    answer(TEAMS);
    await flush();
    expect(native.listenerCount('schedule-ready')).toBe(0);
    expect(errors).not.toHaveBeenCalled();
  });
});

describe('useLiveNow', () => {
  const NOW = Date.parse('2026-06-12T10:00:00Z');
  /** Kicked off 200 minutes minus 45 s ago: shown live for two more renewals, then stale. */
  const live = makeMatch({ id: 1, status: 'LIVE', utcKickoff: new Date(NOW - LONGEST_MATCH_MS + 45_000).toISOString() });
  const finished = makeMatch({ id: 2, status: 'FINISHED' });

  function track(matches: Parameters<typeof useLiveNow>[0]) {
    const seen: number[] = [];
    const hook = renderHook(
      ({ rows }) => {
        const now = useLiveNow(rows);
        seen.push(now);
        return now;
      },
      { initialProps: { rows: matches } },
    );
    return { seen, ...hook };
  }

  it('renews the time without re-rendering until a renewal changes how a match is judged', () => {
    const { seen, result } = track([finished, live]);
    expect(isShownLive(live, result.current)).toBe(true);
    act(() => vi.advanceTimersByTime(LIVE_CLOCK_MS));
    expect(seen).toHaveLength(1);
    // The renewal at +60 s passes the longest a match can last: one render, judged stale.
    act(() => vi.advanceTimersByTime(LIVE_CLOCK_MS));
    expect(seen).toEqual([NOW, NOW + 2 * LIVE_CLOCK_MS]);
    expect(isShownLive(live, result.current)).toBe(false);
    act(() => vi.advanceTimersByTime(5 * LIVE_CLOCK_MS));
    expect(seen).toHaveLength(2);
  });

  it('judges the rows it was last given, and a render for another reason reads the latest renewal', () => {
    const { seen, rerender, unmount } = track([finished]);
    act(() => vi.advanceTimersByTime(LIVE_CLOCK_MS));
    rerender({ rows: [finished, live] });
    expect(seen).toEqual([NOW, NOW + LIVE_CLOCK_MS]);
    act(() => vi.advanceTimersByTime(LIVE_CLOCK_MS));
    expect(seen).toEqual([NOW, NOW + LIVE_CLOCK_MS, NOW + 2 * LIVE_CLOCK_MS]);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
