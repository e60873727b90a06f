import { useEffect, useState } from 'react';
import { scoreApi } from '../api/commands';
import { earlyOr } from '../api/earlyReads';

export const LIVE_POLL_MS = 30_000;

/** Number of matches being played, polled; a failed poll keeps the last number. */
export function useLiveCount(): number {
  const [count, setCount] = useState(0);
  useEffect(() => {
    let mounted = true;
    const poll = (first = false) => {
      (first ? earlyOr('get_overview', () => scoreApi.getOverview()) : scoreApi.getOverview()).then(
        (o) => mounted && setCount(o.live.length),
        () => {},
      );
    };
    poll(true);
    const timer = setInterval(poll, LIVE_POLL_MS);
    return () => {
      mounted = false;
      clearInterval(timer);
    };
  }, []);
  return count;
}
