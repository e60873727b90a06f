import type { Match } from '../api/types';

export function makeMatch(overrides: Partial<Match> = {}): Match {
  return {
    id: 1,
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
    ...overrides,
  };
}
