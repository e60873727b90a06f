import type { Match, Overview } from '../api/types';
import { countdownParts } from '../match/countdown';

export type TickerContent =
  | { kind: 'live'; match: Match; others: number }
  | { kind: 'next'; match: Match; countdown: string }
  | { kind: 'none' };

/** "HH:MM:SS" until kickoff, the compact form of the strip. */
export function formatTickerCountdown(ms: number): string {
  return ms <= 0 ? '即将开始' : countdownParts(ms).join(':');
}

/** What the strip shows: the first live match, else the next kickoff, else nothing. */
export function tickerContent(overview: Overview | null, now: number): TickerContent {
  if (overview && overview.live.length > 0) {
    return { kind: 'live', match: overview.live[0], others: overview.live.length - 1 };
  }
  const next = overview?.nextMatch;
  if (next) {
    return { kind: 'next', match: next, countdown: formatTickerCountdown(Date.parse(next.utcKickoff) - now) };
  }
  return { kind: 'none' };
}
