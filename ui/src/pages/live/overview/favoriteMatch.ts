import type { Match } from '../../../api/types';
import { kickoffParts } from '../kickoff';

const playsIn = (code: string, m: Match) => m.home.toUpperCase() === code || m.away.toUpperCase() === code;

/**
 * The match worth showing for a followed team: the one being played, else the
 * next to kick off, else the latest result. Postponed matches never count.
 */
export function followedMatch(code: string, matches: Match[]): Match | undefined {
  const upper = code.toUpperCase();
  const own = matches.filter((m) => playsIn(upper, m));
  const live = own.find((m) => m.status === 'LIVE');
  if (live) return live;
  const pick = (status: Match['status'], better: (a: string, b: string) => boolean) =>
    own.filter((m) => m.status === status).reduce<Match | undefined>((best, m) => (!best || better(m.utcKickoff, best.utcKickoff) ? m : best), undefined);
  return pick('SCHEDULED', (a, b) => a < b) ?? pick('FINISHED', (a, b) => a > b);
}

/** The widget's line for a followed team's match; the score always reads home first. */
export function favoriteMatchLine(code: string, m: Match, teamName: (code: string) => string, spoilerFree: boolean): string {
  const opponent = teamName(m.home.toUpperCase() === code.toUpperCase() ? m.away : m.home);
  const score = spoilerFree || m.homeScore == null ? '' : ` ${m.homeScore}-${m.awayScore ?? ''}`;
  if (m.status === 'LIVE') return `进行中${score} vs ${opponent}`;
  if (m.status === 'FINISHED') return `完场${score} vs ${opponent}`;
  const when = m.beijingKickoff.includes(' ') ? kickoffParts(m.beijingKickoff).time : m.beijingKickoff;
  return `${when} vs ${opponent}`;
}
