import type { Match } from '../api/types';
import { isShownLive } from './shownLive';
import { stageLabel } from './stages';

export type Side = 'home' | 'away';

export interface SideView {
  score: string;
  scoreColor: string;
  dimmed: boolean;
}

export interface MatchCardView {
  live: boolean;
  finished: boolean;
  topLine: string;
  status: { text: string; color: string };
  home: SideView;
  away: SideView;
}

/**
 * What a match card shows, given the match, the spoiler-free mode and the time
 * (ms) that decides whether a row stored live is still being played.
 */
export function matchCardView(match: Match, spoilerFree: boolean, nowMs: number): MatchCardView {
  const live = isShownLive(match, nowMs);
  // Stored live long after the longest match: its refresh stopped, so the
  // stored score is shown without claiming the match is on or over.
  const stale = match.status === 'LIVE' && !live;
  const finished = match.status === 'FINISHED';
  const space = match.beijingKickoff.indexOf(' ');
  const datePart = space < 0 ? match.beijingKickoff : match.beijingKickoff.slice(0, space);
  const timePart = space < 0 ? '' : match.beijingKickoff.slice(space + 1);

  const label = match.group ? `${match.group} 组` : stageLabel(match.stage);
  const place = match.venue || timePart || datePart;

  const { homeScore: hs, awayScore: as } = match;
  const decided = !spoilerFree && (live || stale || finished) && hs != null && as != null && hs !== as;
  const homeWins = decided && hs! > as!;
  const awayWins = decided && as! > hs!;

  const side = (score: number | null, wins: boolean, otherWins: boolean): SideView => ({
    score: score == null ? '—' : spoilerFree ? '·' : String(score),
    scoreColor:
      spoilerFree || score == null ? 'var(--text-muted)' : wins ? 'var(--wc-green)' : 'var(--text-primary)',
    // A live match marks its leader but dims nobody.
    dimmed: !spoilerFree && finished && otherWins,
  });

  return {
    live,
    finished,
    topLine: `${label} · ${place}`,
    status: live
      ? { text: 'LIVE', color: 'var(--wc-red)' }
      : finished
        ? { text: '完场', color: 'var(--wc-gold)' }
        : stale
          ? { text: '', color: 'var(--text-muted)' }
          : { text: '未开始', color: 'var(--text-secondary)' },
    home: side(hs, homeWins, awayWins),
    away: side(as, awayWins, homeWins),
  };
}
