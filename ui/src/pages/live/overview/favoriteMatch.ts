import type { Match } from '../../../api/types';
import { isShownLive, isStaleLive } from '../../../match/shownLive';
import { kickoffParts } from '../kickoff';

const playsIn = (code: string, m: Match) => m.home.toUpperCase() === code || m.away.toUpperCase() === code;

/**
 * The match worth showing for a followed team at `nowMs`: the one being
 * played, else the next to kick off, else the latest played one. A row still
 * stored live long after its kickoff counts as played, not as being played.
 * Postponed matches never count.
 */
export function followedMatch(code: string, matches: Match[], nowMs: number): Match | undefined {
  const upper = code.toUpperCase();
  const own = matches.filter((m) => playsIn(upper, m));
  const live = own.find((m) => isShownLive(m, nowMs));
  if (live) return live;
  const pick = (take: (m: Match) => boolean, better: (a: string, b: string) => boolean) =>
    own.filter(take).reduce<Match | undefined>((best, m) => (!best || better(m.utcKickoff, best.utcKickoff) ? m : best), undefined);
  return (
    pick((m) => m.status === 'SCHEDULED', (a, b) => a < b) ??
    pick((m) => m.status === 'FINISHED' || isStaleLive(m, nowMs), (a, b) => a > b)
  );
}

/**
 * The widget's line for a followed team's match; the score always reads home
 * first. A stale live row shows its kickoff time and its last stored score.
 */
export function favoriteMatchLine(code: string, m: Match, teamName: (code: string) => string, spoilerFree: boolean, nowMs: number): string {
  const opponent = teamName(m.home.toUpperCase() === code.toUpperCase() ? m.away : m.home);
  const score = spoilerFree || m.homeScore == null ? '' : ` ${m.homeScore}-${m.awayScore ?? ''}`;
  if (isShownLive(m, nowMs)) return `进行中${score} vs ${opponent}`;
  if (m.status === 'FINISHED') return `完场${score} vs ${opponent}`;
  const when = m.beijingKickoff.includes(' ') ? kickoffParts(m.beijingKickoff).time : m.beijingKickoff;
  return isStaleLive(m, nowMs) ? `${when}${score} vs ${opponent}` : `${when} vs ${opponent}`;
}
