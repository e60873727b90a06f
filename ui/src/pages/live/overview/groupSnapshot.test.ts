import { describe, expect, it } from 'vitest';
import type { GroupStanding, Overview } from '../../../api/types';
import { makeMatch } from '../../../test/fixtures';
import { goalDifferenceView, qualificationView, snapshotGroup } from './groupSnapshot';

const STANDINGS: GroupStanding[] = ['A', 'B', 'C'].map((group) => ({ group, rows: [] }));
const overview = (next: string | null, today: string[]): Overview => ({
  live: [],
  today: today.map((group, i) => makeMatch({ id: i + 10, group })),
  nextMatch: next === null ? null : makeMatch({ group: next }),
});

describe('snapshotGroup', () => {
  it.each([
    ["the next match's group", overview('B', ['C']), 'B'],
    ["today's first group when the next match has none", overview('', ['C', 'B']), 'C'],
    ["today's first group without a next match", overview(null, ['C']), 'C'],
    ['the first group when the wanted one is not listed', overview('X', []), 'A'],
    ['the first group without any hint', overview(null, []), 'A'],
    ['the first group before any overview', null, 'A'],
  ])('shows %s', (_label, o, group) => {
    expect(snapshotGroup(STANDINGS, o)?.group).toBe(group);
  });

  it('has nothing to show without standings', () => {
    expect(snapshotGroup([], overview('A', []))).toBeUndefined();
  });
});

describe('goalDifferenceView', () => {
  it.each([
    [3, '+3', 'var(--wc-green)'],
    [0, '0', 'var(--text-muted)'],
    [-2, '-2', 'var(--wc-red)'],
  ])('%i', (gd, text, color) => {
    expect(goalDifferenceView(gd)).toEqual({ text, color });
  });
});

describe('qualificationView', () => {
  it.each([
    [1, 'qual-1', 'var(--wc-green)'],
    [2, 'qual-1', 'var(--wc-green)'],
    [3, 'qual-2', 'var(--wc-gold)'],
    [4, undefined, 'var(--text-secondary)'],
  ])('place %i', (rank, className, rankColor) => {
    expect(qualificationView(rank)).toEqual({ className, rankColor });
  });
});
