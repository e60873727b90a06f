import { useCallback, useEffect, useRef, useState } from 'react';
import { listen, type Unlisten } from '../bridge/native';

export type PollingEvents = string | string[] | undefined;

/** Event names from a name, a list, or a comma-separated text; blanks dropped. */
export function parseEvents(events: PollingEvents): string[] {
  const list = Array.isArray(events) ? events : (events ?? '').split(',');
  return list.map((e) => e.trim()).filter(Boolean);
}

/**
 * Runs the fetcher at mount, every interval, on each named event and on demand.
 * Runs are not serialised; the latest render's fetcher is the one called.
 */
export function usePolling(fetcher: () => Promise<unknown>, interval: number, events?: PollingEvents) {
  const [lastRefreshedAt, setLastRefreshedAt] = useState(0);
  const [refreshing, setRefreshing] = useState(false);
  const fetcherRef = useRef(fetcher);
  fetcherRef.current = fetcher;

  const refreshNow = useCallback(async () => {
    setRefreshing(true);
    try {
      await fetcherRef.current();
    } finally {
      setRefreshing(false);
      setLastRefreshedAt(Date.now());
    }
  }, []);

  useEffect(() => {
    const run = () => void refreshNow().catch(() => {});
    run();
    const timer = setInterval(run, interval);
    return () => clearInterval(timer);
  }, [interval, refreshNow]);

  const eventKey = parseEvents(events).join(',');
  useEffect(() => {
    let mounted = true;
    const stops: Unlisten[] = [];
    for (const name of eventKey ? eventKey.split(',') : []) {
      listen(name, () => void refreshNow().catch(() => {})).then(
        (stop) => (mounted ? stops.push(stop) : stop()),
        () => {},
      );
    }
    return () => {
      mounted = false;
      stops.forEach((stop) => stop());
    };
  }, [eventKey, refreshNow]);

  return { lastRefreshedAt, refreshing, refreshNow };
}
