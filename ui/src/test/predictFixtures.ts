import type { MatchPickHint, Prediction, PredictionStats, Team } from '../api/types';
import { makeMatch } from './fixtures';

/** The moment the predictions tests run at: 2026-06-15 08:00 in Beijing. */
export const PREDICT_NOW = Date.parse('2026-06-15T00:00:00Z');

export const PREDICT_TEAMS: Team[] = [
  { code: 'MEX', nameZh: '墨西哥', nameEn: 'Mexico', group: 'A' },
  { code: 'RSA', nameZh: '南非', nameEn: 'South Africa', group: 'A' },
  { code: 'ARG', nameZh: '阿根廷', nameEn: 'Argentina', group: 'J' },
  { code: 'ENG', nameZh: '英格兰', nameEn: 'England', group: 'L' },
];

export const PREDICT_MATCHES = [
  makeMatch({ id: 1, home: 'MEX', away: 'RSA', status: 'FINISHED', homeScore: 2, awayScore: 1, utcKickoff: '2026-06-12T19:00:00Z', beijingKickoff: '2026-06-13 03:00' }),
  makeMatch({ id: 2, home: 'ARG', away: 'ENG', group: 'J', status: 'FINISHED', homeScore: 0, awayScore: 0, utcKickoff: '2026-06-13T19:00:00Z', beijingKickoff: '2026-06-14 03:00' }),
  // Kicked off six hours ago and still not graded: overdue.
  makeMatch({ id: 4, home: 'RSA', away: 'ARG', utcKickoff: '2026-06-14T18:00:00Z', beijingKickoff: '2026-06-15 02:00' }),
  // Live for an hour: pending, not overdue.
  makeMatch({ id: 3, home: 'ENG', away: 'MEX', group: 'L', status: 'LIVE', homeScore: 1, awayScore: 0, utcKickoff: '2026-06-14T23:00:00Z', beijingKickoff: '2026-06-15 07:00' }),
  makeMatch({ id: 5, home: 'MEX', away: 'ARG', utcKickoff: '2026-06-16T01:00:00Z', beijingKickoff: '2026-06-16 09:00' }),
  makeMatch({ id: 6, home: 'ENG', away: 'RSA', group: 'L', utcKickoff: '2026-06-17T01:00:00Z', beijingKickoff: '2026-06-17 09:00' }),
  makeMatch({ id: 7, stage: 'round_of_32', group: '', home: 'W73', away: 'W75', utcKickoff: '2026-06-29T01:00:00Z', beijingKickoff: '2026-06-29 09:00' }),
];

export const PREDICT_PREDICTIONS: Prediction[] = [
  { matchId: 1, pick: 'HOME_WIN', revealed: true, actual: 'HOME_WIN', correct: true },
  { matchId: 2, pick: 'AWAY_WIN', revealed: true, actual: 'DRAW', correct: false },
  { matchId: 3, pick: 'DRAW', revealed: false, actual: null, correct: null },
  { matchId: 4, pick: 'HOME_WIN', revealed: false, actual: null, correct: null },
  // A pick on a match the schedule no longer has.
  { matchId: 99, pick: 'DRAW', revealed: false, actual: null, correct: null },
];

export const PREDICT_STATS: PredictionStats = { revealed: 2, hits: 1, hitRate: 50, currentStreak: 0, bestStreak: 1, pending: 2 };

export const PREDICT_HINTS: MatchPickHint[] = [
  { matchId: 5, homeWinProb: 40, drawProb: 40, awayWinProb: 20 },
  { matchId: 6, homeWinProb: 30, drawProb: 30, awayWinProb: 40 },
];
