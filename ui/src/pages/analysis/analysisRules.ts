import type { AnalysisCompare, Match } from '../../api/types';

export const EVALUATION_PROMPT =
  '请基于以上本场数据（实力评分、胜负概率、近期战绩、数据对比），用 4-6 句话客观解读这场比赛：两队近期状态与特点、数据上的强弱对比，以及这场的看点。';

export const QUICK_QUESTIONS = [
  '两队近期状态如何？',
  '数据上谁更占优，为什么？',
  '两队进攻和防守谁更强？',
  '解释一下这个胜负概率',
  '这场比赛的看点在哪？',
] as const;

export type Pick = 'HOME_WIN' | 'DRAW' | 'AWAY_WIN';
export const PICKS: readonly Pick[] = ['HOME_WIN', 'DRAW', 'AWAY_WIN'];

/**
 * The home side's share of the strength bar in percent. Clamped so that
 * neither side ever vanishes: 336 rating points or more fill it to 92.
 */
export function strengthShare(homeElo: number, awayElo: number): number {
  return Math.min(92, Math.max(8, 50 + (homeElo - awayElo) / 8));
}

/** The text inside a probability bar; too narrow a bar gets none. */
export const probabilityText = (pct: number): string | null => (pct >= 8 ? `${pct}%` : null);

/** All rows share one scale so their bars compare across rows; at least 1 so zeros stay empty. */
export function comparisonScale(rows: AnalysisCompare[]): number {
  return Math.max(1, ...rows.map((r) => Math.max(r.home, r.away)));
}

/** Bar width in whole percent, halves rounded up. */
export const barWidth = (value: number, scale: number): number => Math.round((value * 100) / scale);

/**
 * The match shown first: the one the caller asked for when it exists, else
 * the next match still to be played, else the first of the list.
 */
export function initialSelection(matches: Match[], wanted: number | undefined, now: number): number | undefined {
  if (matches.length === 0) return undefined;
  if (wanted !== undefined && matches.some((m) => m.id === wanted)) return wanted;
  const next = matches.find((m) => m.status === 'SCHEDULED' && Date.parse(m.utcKickoff) > now);
  return (next ?? matches[0]).id;
}

/** A pick can be made or changed only before kickoff. */
export const pickOpen = (match: Match, now: number): boolean =>
  match.status === 'SCHEDULED' && Date.parse(match.utcKickoff) > now;

export function pickLabel(pick: string, homeName: string, awayName: string): string {
  if (pick === 'HOME_WIN') return `${homeName}胜`;
  if (pick === 'AWAY_WIN') return `${awayName}胜`;
  if (pick === 'DRAW') return '平局';
  return pick;
}

/**
 * Removes the reasoning some models put between think tags ahead of their
 * answer. An answer that is nothing but such a block is kept whole, so the
 * user never gets an empty reply.
 */
export function stripThinkBlocks(text: string): string {
  const stripped = text.replace(/<think>[\s\S]*?<\/think>/gi, '').trim();
  return stripped || text.trim();
}

/** The navigation state other pages send when they open a match here. */
export function wantedMatchId(state: unknown): number | undefined {
  if (typeof state !== 'object' || state === null) return undefined;
  const id = (state as { matchId?: unknown }).matchId;
  return typeof id === 'number' ? id : undefined;
}
