import type { GroupStanding, Overview } from '../../../api/types';

/**
 * The group worth a glance: the one the next match is played in, else the one
 * of today's first match, else simply the first group.
 */
export function snapshotGroup(standings: GroupStanding[], overview: Overview | null): GroupStanding | undefined {
  if (standings.length === 0) return undefined;
  const wanted = overview?.nextMatch?.group || overview?.today[0]?.group || '';
  return standings.find((g) => g.group === wanted) ?? standings[0];
}

/** Goal difference as the table shows it: a sign and a colour for either side of zero. */
export function goalDifferenceView(gd: number): { text: string; color: string } {
  if (gd > 0) return { text: `+${gd}`, color: 'var(--wc-green)' };
  if (gd < 0) return { text: String(gd), color: 'var(--wc-red)' };
  return { text: '0', color: 'var(--text-muted)' };
}

/** Places 1 and 2 go through; place 3 may go through as one of the best thirds. */
export function qualificationView(rank: number): { className?: string; rankColor: string } {
  if (rank <= 2) return { className: 'qual-1', rankColor: 'var(--wc-green)' };
  if (rank === 3) return { className: 'qual-2', rankColor: 'var(--wc-gold)' };
  return { rankColor: 'var(--text-secondary)' };
}
