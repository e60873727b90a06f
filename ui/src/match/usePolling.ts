import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { listen, type Unlisten } from '../bridge/native';

export type PollingEvents = string | string[] | undefined;

/** What a page's refresh indicator shows: when the last run ended (0: none yet) and whether one is under way. */
export interface PollingStatus {
  lastRefreshedAt: number;
  refreshing: boolean;
}

/** The status of one page's runs, kept outside the page so that a run re-renders only what reads it. */
export interface PollingStatusSource {
  get(): PollingStatus;
  subscribe(listener: () => void): () => void;
}

export interface Polling {
  refreshNow: () => Promise<void>;
  status: PollingStatusSource;
}

/**
 * A run started by the timer or an event that ends within this long never
 * shows as refreshing. Such a run usually takes a few tens of milliseconds:
 * showing it would flash the indicator's text and start its spinning icon for
 * a frame or two every 30 s, unreadable and, measured with a match live, some
 * 130 ms of drawing each time. The first run and a run asked for by the user
 * show at once.
 */
export const QUIET_RUN_MS = 300;

/** Event names from a name, a list, or a comma-separated text; blanks dropped. */
export function parseEvents(events: PollingEvents): string[] {
  const list = Array.isArray(events) ? events : (events ?? '').split(',');
  return list.map((e) => e.trim()).filter(Boolean);
}

function statusSource(): PollingStatusSource & { set(next: Partial<PollingStatus>): void } {
  let current: PollingStatus = { lastRefreshedAt: 0, refreshing: false };
  const listeners = new Set<() => void>();
  return {
    get: () => current,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set(next) {
      const merged = { ...current, ...next };
      if (merged.lastRefreshedAt === current.lastRefreshedAt && merged.refreshing === current.refreshing) return;
      current = merged;
      listeners.forEach((listener) => listener());
    },
  };
}

/**
 * Runs the fetcher at mount, every interval, on each named event and on demand.
 * Runs are not serialised; the latest render's fetcher is the one called.
 *
 * The caller is not re-rendered by a run's start and end: only what reads the
 * status (`usePollingStatus`, the page's refresh indicator) is. A page that
 * re-rendered whole twice every 30 s, cards and all, to change one button's
 * text was most of what a page cost while left open.
 */
export function usePolling(fetcher: () => Promise<unknown>, interval: number, events?: PollingEvents): Polling {
  const [status] = useState(statusSource);
  const fetcherRef = useRef(fetcher);
  fetcherRef.current = fetcher;

  const run = useCallback(
    async (quiet: boolean) => {
      let reveal: ReturnType<typeof setTimeout> | undefined;
      if (quiet) reveal = setTimeout(() => status.set({ refreshing: true }), QUIET_RUN_MS);
      else status.set({ refreshing: true });
      try {
        await fetcherRef.current();
      } finally {
        clearTimeout(reveal);
        status.set({ refreshing: false, lastRefreshedAt: Date.now() });
      }
    },
    [status],
  );
  const refreshNow = useCallback(() => run(false), [run]);

  useEffect(() => {
    void refreshNow().catch(() => {});
    const timer = setInterval(() => void run(true).catch(() => {}), interval);
    return () => clearInterval(timer);
  }, [interval, refreshNow, run]);

  const eventKey = parseEvents(events).join(',');
  useEffect(() => {
    let mounted = true;
    const stops: Unlisten[] = [];
    for (const name of eventKey ? eventKey.split(',') : []) {
      listen(name, () => void run(true).catch(() => {})).then(
        (stop) => (mounted ? stops.push(stop) : stop()),
        () => {},
      );
    }
    return () => {
      mounted = false;
      stops.forEach((stop) => stop());
    };
  }, [eventKey, run]);

  return { refreshNow, status };
}

/** The status of `polling`'s runs; re-renders its caller when it changes. */
export function usePollingStatus(polling: Polling): PollingStatus {
  return useSyncExternalStore(polling.status.subscribe, polling.status.get);
}
