import type { Match, Team } from '../../api/types';

/** Data pages refresh themselves this often, and say so on their refresh indicator. */
export const TABLE_POLL_MS = 30_000;
export const TABLE_POLL_HINT = '30 秒自动刷新';

export interface RankMark {
  /** The qualification bar on the row's left edge, if any. */
  className: 'qual-1' | 'qual-2' | undefined;
  color: string;
}

/**
 * The mark of a table position (0-based). It follows the position only: the
 * cross-group ranking of third places is left to the official table.
 */
export function rankMark(index: number): RankMark {
  if (index < 2) return { className: 'qual-1', color: 'var(--wc-green)' };
  if (index === 2) return { className: 'qual-2', color: 'var(--wc-gold)' };
  return { className: undefined, color: 'var(--text-secondary)' };
}

/** A goal difference with its sign and colour: "+3" green, "-2" red, "0" muted. */
export function goalDiffView(gd: number): { text: string; color: string } {
  if (gd > 0) return { text: `+${gd}`, color: 'var(--wc-green)' };
  if (gd < 0) return { text: String(gd), color: 'var(--wc-red)' };
  return { text: '0', color: 'var(--text-muted)' };
}

export interface BracketSideView {
  score: string;
  scoreColor: string;
  nameColor: string;
  winner: boolean;
}

/**
 * One bracket slot's two sides. The box shows no status, so a live match's
 * leader is marked like a winner, and a level score marks nobody.
 */
export function bracketSides(match: Match, spoilerFree: boolean): { home: BracketSideView; away: BracketSideView } {
  const { homeScore: hs, awayScore: as } = match;
  const decided = !spoilerFree && hs != null && as != null && hs !== as;
  const side = (score: number | null, winner: boolean): BracketSideView => ({
    score: score == null ? '?' : spoilerFree ? '·' : String(score),
    scoreColor:
      spoilerFree || score == null ? 'var(--text-muted)' : winner ? 'var(--wc-green)' : 'var(--text-secondary)',
    nameColor: winner ? 'var(--text-primary)' : 'var(--text-secondary)',
    winner,
  });
  return { home: side(hs, decided && hs! > as!), away: side(as, decided && as! > hs!) };
}

/**
 * The teams a search text finds, in the given order: a Chinese name fragment,
 * an English name fragment in any case, or a part of the code in any case.
 */
export function searchTeams(teams: Team[], text: string): Team[] {
  const q = text.trim();
  if (!q) return teams;
  const lower = q.toLowerCase();
  const upper = q.toUpperCase();
  return teams.filter((t) => t.nameZh.includes(q) || t.nameEn.toLowerCase().includes(lower) || t.code.includes(upper));
}
