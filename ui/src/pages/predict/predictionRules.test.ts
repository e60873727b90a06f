import { describe, expect, it } from 'vitest';
import type { Prediction, PredictionStats } from '../../api/types';
import { makeMatch } from '../../test/fixtures';
import {
  modelFavorite,
  openMatches,
  overdueMatches,
  pendingMatches,
  revealedMatches,
  virtualTitle,
} from './predictionRules';

const stats = (over: Partial<PredictionStats>): PredictionStats => ({
  revealed: 0,
  hits: 0,
  hitRate: 0,
  currentStreak: 0,
  bestStreak: 0,
  pending: 0,
  ...over,
});

const pred = (matchId: number, over: Partial<Prediction> = {}): Prediction => ({
  matchId,
  pick: 'HOME_WIN',
  revealed: false,
  actual: null,
  correct: null,
  ...over,
});

describe('virtualTitle', () => {
  it.each([
    ['no stats', null, '民间预测家'],
    ['a streak of 3 whatever the rate', stats({ bestStreak: 3, revealed: 5, hitRate: 20 }), '连胜达人'],
    ['10 revealed with a streak of 2', stats({ bestStreak: 2, revealed: 10, hitRate: 10 }), '资深球迷'],
    ['3 revealed at 60 %', stats({ revealed: 3, hitRate: 60, bestStreak: 2 }), '神预测'],
    ['3 revealed at 59 %', stats({ revealed: 3, hitRate: 59, bestStreak: 2 }), '民间预测家'],
    ['2 revealed at 100 %', stats({ revealed: 2, hitRate: 100, bestStreak: 2 }), '民间预测家'],
  ])('%s', (_, s, title) => {
    expect(virtualTitle(s)).toBe(title);
  });
});

describe('modelFavorite', () => {
  it.each([
    [40, 40, 20, 'HOME_WIN'],
    [30, 35, 35, 'DRAW'],
    [30, 30, 40, 'AWAY_WIN'],
    [34, 33, 33, 'HOME_WIN'],
    [35, 30, 35, 'HOME_WIN'],
    [20, 45, 35, 'DRAW'],
  ])('%i / %i / %i favours %s', (homeWinProb, drawProb, awayWinProb, pick) => {
    expect(modelFavorite({ matchId: 1, homeWinProb, drawProb, awayWinProb })).toBe(pick);
  });
});

describe('derived lists', () => {
  const kickoff = Date.parse('2026-06-20T12:00:00Z');
  const minutes = (n: number) => n * 60_000;

  it.each([
    ['2 h 59 min', minutes(179), false],
    ['exactly 3 h', minutes(180), false],
    ['3 h 01 min', minutes(181), true],
  ])('a pick whose match kicked off %s ago is overdue: %s', (_, ago, overdue) => {
    const m = makeMatch({ id: 7, utcKickoff: '2026-06-20T12:00:00Z', status: 'LIVE' });
    const pending = pendingMatches([m], new Map([[7, pred(7)]]));
    expect(pending).toHaveLength(1);
    expect(overdueMatches(pending, kickoff + ago)).toHaveLength(overdue ? 1 : 0);
  });

  it('open matches are scheduled and still ahead, in schedule order', () => {
    const now = Date.parse('2026-06-15T00:00:00Z');
    const matches = [
      makeMatch({ id: 1, utcKickoff: '2026-06-14T23:59:59Z' }),
      makeMatch({ id: 2, utcKickoff: '2026-06-16T00:00:00Z' }),
      makeMatch({ id: 3, utcKickoff: '2026-06-16T00:00:00Z', status: 'POSTPONED' }),
      makeMatch({ id: 4, utcKickoff: '2026-06-15T00:00:00Z' }),
      makeMatch({ id: 5, utcKickoff: '2026-06-15T00:00:01Z' }),
    ];
    expect(openMatches(matches, now).map((m) => m.id)).toEqual([2, 5]);
  });

  it('sorts pending by kickoff ascending and revealed descending, dropping picks outside the schedule', () => {
    const matches = [
      makeMatch({ id: 1, utcKickoff: '2026-06-18T00:00:00Z' }),
      makeMatch({ id: 2, utcKickoff: '2026-06-12T00:00:00Z' }),
      makeMatch({ id: 3, utcKickoff: '2026-06-13T00:00:00Z', status: 'FINISHED' }),
      makeMatch({ id: 4, utcKickoff: '2026-06-17T00:00:00Z', status: 'FINISHED' }),
      makeMatch({ id: 5, utcKickoff: '2026-06-19T00:00:00Z' }),
    ];
    const predictions = new Map([
      [1, pred(1)],
      [2, pred(2)],
      [3, pred(3, { revealed: true, actual: 'DRAW', correct: false })],
      [4, pred(4, { revealed: true, actual: 'HOME_WIN', correct: true })],
      [99, pred(99)],
    ]);
    expect(pendingMatches(matches, predictions).map((m) => m.id)).toEqual([2, 1]);
    expect(revealedMatches(matches, predictions).map((m) => m.id)).toEqual([4, 3]);
  });
});
