/** Picks and hints for the predictions page, timed around the harness's START (2026-06-11 20:00 UTC). */
const match = (id, over) => ({
  id,
  utcKickoff: '2026-06-13T19:00:00Z',
  beijingKickoff: '2026-06-14 03:00',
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

export const PREDICT_MATCHES = [
  match(11, { status: 'FINISHED', homeScore: 2, awayScore: 1, utcKickoff: '2026-06-10T19:00:00Z', beijingKickoff: '2026-06-11 03:00' }),
  // Kicked off eight hours before START and still without a result.
  match(12, { home: 'RSA', away: 'ARG', utcKickoff: '2026-06-11T12:00:00Z', beijingKickoff: '2026-06-11 20:00' }),
  match(13, { home: 'ARG', away: 'ENG', group: 'J' }),
  match(14, { home: 'ENG', away: 'MEX', group: 'L', utcKickoff: '2026-06-14T19:00:00Z', beijingKickoff: '2026-06-15 03:00' }),
];

export function predictAnswers({ token = '' } = {}) {
  return {
    get_schedule: PREDICT_MATCHES,
    get_predictions: [
      { matchId: 11, pick: 'HOME_WIN', revealed: true, actual: 'HOME_WIN', correct: true },
      { matchId: 12, pick: 'DRAW', revealed: false, actual: null, correct: null },
    ],
    get_prediction_stats: { revealed: 1, hits: 1, hitRate: 100, currentStreak: 1, bestStreak: 1, pending: 1 },
    get_all_config: [
      { key: 'reminder_enabled', value: 'true' },
      { key: 'reminder_lead_minutes', value: '20' },
      { key: 'football_data_token', value: token },
    ],
    get_ai_track_record: { revealed: 12, hits: 7, hitRate: 58 },
    get_pick_hints: [{ matchId: 13, homeWinProb: 45, drawProb: 25, awayWinProb: 30 }],
    save_prediction: null,
    backfill_scores: 0,
    set_config: null,
    get_system_info: { os: 'linux', arch: 'x86_64', app_version: '0.1.3', data_dir: '/tmp/terrace' },
    'shell:autostart.is_enabled': false,
  };
}
