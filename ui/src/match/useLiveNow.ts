import { useEffect, useReducer, useRef } from 'react';
import type { Match } from '../api/types';
import { isShownLive, LIVE_CLOCK_MS } from './shownLive';

/**
 * The time a page judges `matches` by (`isShownLive`, `isStaleLive`), renewed
 * every LIVE_CLOCK_MS while the caller is mounted. A renewal re-renders the
 * caller only when it changes how one of `matches` is judged; otherwise the
 * new time is simply there for the next render. A page of a hundred cards
 * would else re-render every one of them each half minute for nothing, while
 * a match is on.
 */
export function useLiveNow(matches: readonly Match[]): number {
  const now = useRef(Date.now());
  const judged = useRef(matches);
  const [, rerender] = useReducer((renders: number) => renders + 1, 0);
  useEffect(() => {
    judged.current = matches;
  }, [matches]);
  useEffect(() => {
    const timer = setInterval(() => {
      const next = Date.now();
      const before = now.current;
      now.current = next;
      if (judged.current.some((m) => isShownLive(m, before) !== isShownLive(m, next))) rerender();
    }, LIVE_CLOCK_MS);
    return () => clearInterval(timer);
  }, []);
  return now.current;
}
