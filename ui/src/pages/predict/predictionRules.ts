import type { Match, MatchPickHint, Prediction, PredictionStats } from '../../api/types';

export type PickWord = 'HOME_WIN' | 'DRAW' | 'AWAY_WIN';

export const PICKS: readonly PickWord[] = ['HOME_WIN', 'DRAW', 'AWAY_WIN'];

export const PICK_LABELS: Record<PickWord, string> = {
  HOME_WIN: '主胜',
  DRAW: '平',
  AWAY_WIN: '客胜',
};

/** The label of a pick word; a word the core should never send shows as it is. */
export const pickLabel = (word: string): string => PICK_LABELS[word as PickWord] ?? word;

/** A pick only counts as overdue once its match is clearly over, not merely started. */
export const OVERDUE_AFTER_MS = 3 * 3600 * 1000;

/** The outcome the rating model leans to; ties go to home, then draw. */
export function modelFavorite(hint: MatchPickHint): PickWord {
  if (hint.homeWinProb >= hint.drawProb && hint.homeWinProb >= hint.awayWinProb) return 'HOME_WIN';
  if (hint.drawProb >= hint.awayWinProb) return 'DRAW';
  return 'AWAY_WIN';
}

export function favoriteProb(hint: MatchPickHint, pick: PickWord): number {
  if (pick === 'HOME_WIN') return hint.homeWinProb;
  return pick === 'DRAW' ? hint.drawProb : hint.awayWinProb;
}

export function virtualTitle(stats: PredictionStats | null | undefined): string {
  if (!stats) return '民间预测家';
  if (stats.bestStreak >= 3) return '连胜达人';
  if (stats.revealed >= 10) return '资深球迷';
  if (stats.revealed >= 3 && stats.hitRate >= 60) return '神预测';
  return '民间预测家';
}

const kickoffMs = (m: Match): number => Date.parse(m.utcKickoff);

/** Matches that can still be picked: scheduled and not yet kicked off. */
export const openMatches = (matches: Match[], now: number): Match[] =>
  matches.filter((m) => m.status === 'SCHEDULED' && kickoffMs(m) > now);

const byKickoffText = (a: Match, b: Match) => (a.utcKickoff < b.utcKickoff ? -1 : a.utcKickoff > b.utcKickoff ? 1 : 0);

/** Picked matches still waiting for a result, earliest kickoff first. */
export const pendingMatches = (matches: Match[], predictions: Map<number, Prediction>): Match[] =>
  matches.filter((m) => predictions.has(m.id) && !predictions.get(m.id)!.revealed).sort(byKickoffText);

/** Picked matches already graded, latest kickoff first. */
export const revealedMatches = (matches: Match[], predictions: Map<number, Prediction>): Match[] =>
  matches.filter((m) => predictions.get(m.id)?.revealed === true).sort((a, b) => byKickoffText(b, a));

export const overdueMatches = (pending: Match[], now: number): Match[] =>
  pending.filter((m) => now - kickoffMs(m) > OVERDUE_AFTER_MS);

/** The text of an outcome on the pick card ("平局") or in the batch list ("平"). */
export function outcomeText(pick: PickWord, home: string, away: string, drawText: string): string {
  if (pick === 'HOME_WIN') return `${home}胜`;
  return pick === 'DRAW' ? drawText : `${away}胜`;
}
