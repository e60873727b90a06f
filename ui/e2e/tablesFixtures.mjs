/** Twelve groups of four, a bracket of two rounds and the teams of both, for the table pages. */
import { TEAMS } from './fixtures.mjs';

const LETTERS = 'ABCDEFGHIJKL'.split('');
const CODES = [
  'MEX', 'RSA', 'KOR', 'CZE', 'CAN', 'SUI', 'QAT', 'BIH', 'BRA', 'MAR', 'HAI', 'SCO',
  'USA', 'PAR', 'AUS', 'TUR', 'GER', 'CUW', 'CIV', 'ECU', 'NED', 'JPN', 'SWE', 'TUN',
  'BEL', 'EGY', 'IRN', 'NZL', 'ESP', 'CPV', 'KSA', 'URU', 'FRA', 'SEN', 'IRQ', 'NOR',
  'ARG', 'ALG', 'AUT', 'JOR', 'POR', 'COD', 'UZB', 'COL', 'ENG', 'CRO', 'GHA', 'PAN',
];

const standing = (teamCode, points, gd) => ({
  teamCode, played: 3, win: 0, draw: points, loss: 3 - points, gf: 4, ga: 4 - gd, gd, points,
});

export const STANDINGS = LETTERS.map((group, g) => ({
  group,
  rows: CODES.slice(g * 4, g * 4 + 4).map((code, i) => standing(code, 3 - i, [3, 0, -1, -2][i])),
}));

const ko = (id, stage, over) => ({
  id,
  utcKickoff: '2026-07-15T19:00:00Z',
  beijingKickoff: '2026-07-16 03:00',
  stage,
  group: '',
  homeScore: null,
  awayScore: null,
  status: 'SCHEDULED',
  venue: '',
  ...over,
});

export const BRACKET = [
  {
    stage: 'semi',
    stageLabel: '半决赛',
    matches: [
      ko(101, 'semi', { home: 'MEX', away: 'ARG', homeScore: 2, awayScore: 1, status: 'FINISHED' }),
      ko(102, 'semi', { home: 'ENG', away: 'W100' }),
    ],
  },
  {
    stage: 'final',
    stageLabel: '决赛',
    matches: [ko(104, 'final', { home: 'MEX', away: 'W102', venue: 'MetLife Stadium' })],
  },
];

export const TABLE_TEAMS = [...TEAMS, { code: 'NZL', nameZh: '新西兰', nameEn: 'New Zealand', group: '' }];

const round = (stage, stageLabel, first, count) => ({
  stage,
  stageLabel,
  matches: Array.from({ length: count }, (_, i) => ko(first + i, stage, { home: 'MEX', away: `W${first + i - 16}` })),
});

/** Every knockout round, from the round of 32 (sixteen matches, a column far taller than a small window) to the final. */
export const FULL_BRACKET = [
  round('round_of_32', '32 强', 73, 16),
  round('round_of_16', '16 强', 89, 8),
  round('quarter', '1/4 决赛', 97, 4),
  round('semi', '半决赛', 101, 2),
  round('third_place', '季军赛', 103, 1),
  { stage: 'final', stageLabel: '决赛', matches: [ko(104, 'final', { home: 'W101', away: 'W102', venue: 'MetLife Stadium' })] },
];
