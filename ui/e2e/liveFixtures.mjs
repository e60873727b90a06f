/** Fixtures for the overview, scores and schedule pages, beside the shared ones. */
import { MATCHES, TEAMS } from './fixtures.mjs';

const base = { ...MATCHES[0], status: 'SCHEDULED', homeScore: null, awayScore: null };

/** A few minutes after the suite's start clock; group J. */
export const NEXT = {
  ...base,
  id: 6,
  utcKickoff: '2026-06-11T20:03:00Z',
  beijingKickoff: '2026-06-12 04:03',
  group: 'J',
  home: 'ARG',
  away: 'ENG',
  venue: 'MetLife Stadium',
};

export const POSTPONED = {
  ...base,
  id: 7,
  utcKickoff: '2026-06-13T19:00:00Z',
  beijingKickoff: '2026-06-14 03:00',
  group: 'L',
  home: 'ENG',
  away: 'BRA',
  status: 'POSTPONED',
  venue: 'Gillette Stadium',
};

/** Kicked off four hours before the suite's start clock and still stored live: its refresh stopped. */
export const STALE = {
  ...base,
  id: 8,
  utcKickoff: '2026-06-11T16:00:00Z',
  beijingKickoff: '2026-06-12 00:00',
  group: 'J',
  home: 'ARG',
  away: 'BRA',
  homeScore: 2,
  awayScore: 2,
  status: 'LIVE',
  venue: 'Hard Rock Stadium',
};

export const LIVE_TEAMS = [...TEAMS, { code: 'BRA', nameZh: '巴西', nameEn: 'Brazil', group: 'C' }];

/** Three live, one finished, the final, the next match and a postponed one. */
export const SCHEDULE = [...MATCHES, NEXT, POSTPONED];

export const overview = (live = SCHEDULE.filter((m) => m.status === 'LIVE').slice(0, 1), nextMatch = NEXT) => ({
  live,
  today: SCHEDULE.slice(0, 4),
  nextMatch,
});

const row = (teamCode, played, gd, points) => ({ teamCode, played, win: 0, draw: 0, loss: 0, gf: 0, ga: 0, gd, points });

export const STANDINGS = [
  { group: 'A', rows: [row('MEX', 1, 3, 3), row('RSA', 1, -3, 0)] },
  { group: 'J', rows: [row('ARG', 1, 3, 3), row('ENG', 1, 0, 1), row('KOR', 1, 0, 1), row('NZL', 1, -3, 0)] },
];

/** Everything the three pages read, answered. */
export const liveAnswers = (over = {}) => ({
  get_overview: overview(),
  get_schedule: SCHEDULE,
  get_standings: STANDINGS,
  get_teams: LIVE_TEAMS,
  get_favorites: ['RSA', 'BRA', 'ARG'],
  refresh_scores: 0,
  toggle_ticker: true,
  ...over,
});
