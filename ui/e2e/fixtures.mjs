/** A small tournament the double answers with. */
export const TEAMS = [
  { code: 'MEX', nameZh: '墨西哥', nameEn: 'Mexico', group: 'A' },
  { code: 'RSA', nameZh: '南非', nameEn: 'South Africa', group: 'A' },
  { code: 'ARG', nameZh: '阿根廷', nameEn: 'Argentina', group: 'J' },
  { code: 'ENG', nameZh: '英格兰', nameEn: 'England', group: 'L' },
];

const match = (id, over) => ({
  id,
  utcKickoff: '2026-06-12T19:00:00Z',
  beijingKickoff: '2026-06-13 03:00',
  stage: 'group',
  group: 'A',
  home: 'MEX',
  away: 'RSA',
  homeScore: null,
  awayScore: null,
  status: 'SCHEDULED',
  venue: 'Estadio Azteca',
  ...over,
});

export const MATCHES = [
  match(1, { status: 'LIVE', homeScore: 1, awayScore: 0 }),
  match(2, { home: 'ARG', away: 'ENG', group: 'J', status: 'LIVE', homeScore: 0, awayScore: 0 }),
  match(3, { home: 'ENG', away: 'MEX', group: 'L', status: 'LIVE', homeScore: 2, awayScore: 2 }),
  match(4, { home: 'RSA', away: 'ARG', status: 'FINISHED', homeScore: 0, awayScore: 3 }),
  match(5, { stage: 'final', group: '', home: 'W101', away: 'W102', beijingKickoff: '2026-07-20 03:00' }),
];

export const overviewWithLive = (n) => ({
  live: MATCHES.filter((m) => m.status === 'LIVE').slice(0, n),
  today: MATCHES.slice(0, 3),
  nextMatch: MATCHES[4],
});
