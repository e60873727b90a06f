/**
 * Three whole-tournament documents for the small-window tests, each with the names a user meets
 * at that point of the tournament: `pre` before the draw's play-offs are decided (six group
 * sides and every knockout side still placeholders such as "UEFA Play-off D Winner" or
 * "3rd Group C/E/F/H/I"), `mid` with the group stage under way, and `final` with everything
 * played. In `pre` and `mid` one match is being played at the harness's START. Kickoffs are
 * three hours apart and placed around START so that each document's moment is START itself.
 */
import { UNCONFIGURED } from './analysisFixtures.mjs';
import { START } from './harness.mjs';

const HOUR = 3600_000;

/** The twelve groups; a side given as [placeholder, code] is decided only after the pre-tournament document. */
const DRAW = {
  A: ['MEX', 'RSA', 'KOR', ['UEFA Play-off D Winner', 'CZE']],
  B: ['CAN', ['UEFA Play-off A Winner', 'BIH'], 'QAT', 'SUI'],
  C: ['BRA', 'MAR', 'HAI', 'SCO'],
  D: ['USA', 'PAR', 'AUS', ['UEFA Play-off C Winner', 'TUR']],
  E: ['GER', 'CUW', 'CIV', 'ECU'],
  F: ['NED', 'JPN', ['UEFA Play-off B Winner', 'SWE'], 'TUN'],
  G: ['BEL', 'EGY', 'IRN', 'NZL'],
  H: ['ESP', 'CPV', 'KSA', 'URU'],
  I: ['FRA', 'SEN', ['IC Play-off 2 Winner', 'IRQ'], 'NOR'],
  J: ['ARG', 'ALG', 'AUT', 'JOR'],
  K: ['POR', ['IC Play-off 1 Winner', 'COD'], 'UZB', 'COL'],
  L: ['ENG', 'CRO', 'GHA', 'PAN'],
};

const NAMES = {
  MEX: ['墨西哥', 'Mexico'], RSA: ['南非', 'South Africa'], KOR: ['韩国', 'South Korea'], CZE: ['捷克', 'Czechia'],
  CAN: ['加拿大', 'Canada'], BIH: ['波黑', 'Bosnia & Herzegovina'], QAT: ['卡塔尔', 'Qatar'], SUI: ['瑞士', 'Switzerland'],
  BRA: ['巴西', 'Brazil'], MAR: ['摩洛哥', 'Morocco'], HAI: ['海地', 'Haiti'], SCO: ['苏格兰', 'Scotland'],
  USA: ['美国', 'United States'], PAR: ['巴拉圭', 'Paraguay'], AUS: ['澳大利亚', 'Australia'], TUR: ['土耳其', 'Türkiye'],
  GER: ['德国', 'Germany'], CUW: ['库拉索', 'Curaçao'], CIV: ['科特迪瓦', 'Ivory Coast'], ECU: ['厄瓜多尔', 'Ecuador'],
  NED: ['荷兰', 'Netherlands'], JPN: ['日本', 'Japan'], SWE: ['瑞典', 'Sweden'], TUN: ['突尼斯', 'Tunisia'],
  BEL: ['比利时', 'Belgium'], EGY: ['埃及', 'Egypt'], IRN: ['伊朗', 'Iran'], NZL: ['新西兰', 'New Zealand'],
  ESP: ['西班牙', 'Spain'], CPV: ['佛得角', 'Cape Verde'], KSA: ['沙特阿拉伯', 'Saudi Arabia'], URU: ['乌拉圭', 'Uruguay'],
  FRA: ['法国', 'France'], SEN: ['塞内加尔', 'Senegal'], IRQ: ['伊拉克', 'Iraq'], NOR: ['挪威', 'Norway'],
  ARG: ['阿根廷', 'Argentina'], ALG: ['阿尔及利亚', 'Algeria'], AUT: ['奥地利', 'Austria'], JOR: ['约旦', 'Jordan'],
  POR: ['葡萄牙', 'Portugal'], COD: ['刚果民主共和国', 'DR Congo'], UZB: ['乌兹别克斯坦', 'Uzbekistan'], COL: ['哥伦比亚', 'Colombia'],
  ENG: ['英格兰', 'England'], CRO: ['克罗地亚', 'Croatia'], GHA: ['加纳', 'Ghana'], PAN: ['巴拿马', 'Panama'],
};

const VENUES = [
  'Mexico City', 'New York/New Jersey (East Rutherford)', 'San Francisco Bay Area (Santa Clara)', 'Toronto',
  'Los Angeles (Inglewood)', 'Guadalajara (Zapopan)', 'Miami (Miami Gardens)', 'Dallas (Arlington)',
];

/** The round of 32 as the draw pairs it: group winners, runners-up and the best thirds of several groups. */
const ROUND_OF_32 = [
  ['2A', '2B'], ['1E', '3A/B/C/D/F'], ['1F', '2C'], ['1C', '2F'], ['1I', '3C/D/F/G/H'], ['2E', '2I'], ['1A', '3C/E/F/H/I'], ['1L', '3E/H/I/J/K'],
  ['1D', '3B/E/F/I/J'], ['1G', '3A/E/H/I/J'], ['2K', '2L'], ['1H', '2J'], ['1B', '3E/F/G/I/J'], ['1J', '2H'], ['1K', '3D/E/I/J/L'], ['2D', '2G'],
];
const slotName = (slot) =>
  slot[0] === '1' ? `Winner Group ${slot.slice(1)}` : slot[0] === '2' ? `Runner-up Group ${slot.slice(1)}` : `3rd Group ${slot.slice(1)}`;

const STAGES = [
  ['round_of_32', '32 强', 16],
  ['round_of_16', '16 强', 8],
  ['quarter', '1/4 决赛', 4],
  ['semi', '半决赛', 2],
  ['third_place', '季军赛', 1],
  ['final', '决赛', 1],
];

const pad = (n) => String(n).padStart(2, '0');
function beijing(ms) {
  const d = new Date(ms + 8 * HOUR);
  return `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())} ${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}`;
}

/** A result that varies from match to match, with some draws and some wide margins. */
const scoreOf = (i) => [(i * 7) % 5 === 4 ? 3 : (i * 7) % 4, (i * 5) % 3];

/**
 * One document. `played` matches (in kickoff order) are over, the next one is being played
 * when `live` is set, and the rest are still to come.
 */
function tournament({ decided, played, live }) {
  const side = (entry) => (Array.isArray(entry) ? entry[decided ? 1 : 0] : entry);
  const groups = Object.fromEntries(Object.entries(DRAW).map(([g, sides]) => [g, sides.map(side)]));

  // Group matches by matchday, then the knockout rounds: 104 in all.
  const fixtures = [];
  for (const [a, b, c, d] of [[0, 1, 2, 3], [0, 2, 3, 1], [3, 0, 1, 2]]) {
    for (const [group, sides] of Object.entries(groups)) {
      fixtures.push({ stage: 'group', group, home: sides[a], away: sides[b] });
      fixtures.push({ stage: 'group', group, home: sides[c], away: sides[d] });
    }
  }
  let id = 73;
  for (const [stage, , count] of STAGES) {
    for (let i = 0; i < count; i += 1, id += 1) {
      let pair;
      if (stage === 'round_of_32') pair = ROUND_OF_32[i].map(slotName);
      else if (stage === 'third_place') pair = ['Loser Match 101', 'Loser Match 102'];
      else if (stage === 'final') pair = ['Winner Match 101', 'Winner Match 102'];
      else {
        const first = { round_of_16: 73, quarter: 89, semi: 97 }[stage] + 2 * i;
        pair = [`Winner Match ${first}`, `Winner Match ${first + 1}`];
      }
      fixtures.push({ id, stage, group: '', home: pair[0], away: pair[1] });
    }
  }

  // Kickoffs: the match being played started an hour before START.
  const first = START.getTime() - HOUR - played * 3 * HOUR;
  const codes = Object.values(groups).flat();
  const matches = fixtures.map((f, i) => {
    const at = first + i * 3 * HOUR;
    const status = i < played ? 'FINISHED' : i === played && live ? 'LIVE' : 'SCHEDULED';
    let { home, away } = f;
    // Knockout sides are known once the match has been played (or is being played).
    if (f.stage !== 'group' && status !== 'SCHEDULED') {
      home = codes[(i * 5) % codes.length];
      away = codes[(i * 11 + 3) % codes.length];
    }
    const [hs, as] = status === 'FINISHED' ? scoreOf(i) : status === 'LIVE' ? [1, 0] : [null, null];
    return {
      id: f.id ?? i + 1,
      utcKickoff: new Date(at).toISOString().replace('.000Z', 'Z'),
      beijingKickoff: beijing(at),
      stage: f.stage,
      group: f.group,
      home,
      away,
      homeScore: hs,
      awayScore: as,
      status,
      venue: VENUES[i % VENUES.length],
    };
  });

  const teams = Object.entries(groups).flatMap(([group, sides]) =>
    sides.filter((code) => NAMES[code]).map((code) => ({ code, nameZh: NAMES[code][0], nameEn: NAMES[code][1], group })),
  );

  const standings = Object.entries(groups).map(([group, sides]) => {
    const rows = new Map(sides.map((code) => [code, { teamCode: code, played: 0, win: 0, draw: 0, loss: 0, gf: 0, ga: 0, gd: 0, points: 0 }]));
    for (const m of matches) {
      if (m.group !== group || m.status !== 'FINISHED') continue;
      for (const [code, mine, theirs] of [[m.home, m.homeScore, m.awayScore], [m.away, m.awayScore, m.homeScore]]) {
        const r = rows.get(code);
        r.played += 1;
        r.gf += mine;
        r.ga += theirs;
        r.gd = r.gf - r.ga;
        if (mine > theirs) r.win += 1;
        else if (mine === theirs) r.draw += 1;
        else r.loss += 1;
        r.points = r.win * 3 + r.draw;
      }
    }
    return { group, rows: [...rows.values()].sort((x, y) => y.points - x.points || y.gd - x.gd || y.gf - x.gf) };
  });

  const bracket = STAGES.map(([stage, stageLabel]) => ({ stage, stageLabel, matches: matches.filter((m) => m.stage === stage) }));

  const today = beijing(START.getTime()).slice(0, 10);
  const overview = {
    live: matches.filter((m) => m.status === 'LIVE'),
    today: matches.filter((m) => m.beijingKickoff.startsWith(today)),
    nextMatch: matches.find((m) => m.status === 'SCHEDULED') ?? null,
  };
  return { matches, teams, standings, bracket, overview };
}

export const DOCUMENTS = {
  pre: tournament({ decided: false, played: 0, live: true }),
  mid: tournament({ decided: true, played: 30, live: true }),
  final: tournament({ decided: true, played: 104, live: false }),
};

/** Everything every page of the main window reads, answered from one document. */
export function documentAnswers(doc) {
  const { matches, teams, standings, bracket, overview } = doc;
  const open = matches.find((m) => m.status === 'SCHEDULED') ?? matches.at(-1);
  const done = matches.filter((m) => m.status === 'FINISHED').slice(-2);
  return {
    get_overview: overview,
    get_schedule: matches,
    get_teams: teams,
    get_standings: standings,
    get_bracket: bracket,
    get_favorites: [matches[0].home, matches[1].home, 'ARG'],
    refresh_scores: 0,
    get_ai_config: UNCONFIGURED,
    get_match_analysis: {
      matchId: open.id,
      home: open.home,
      away: open.away,
      homeElo: 1500,
      awayElo: 1500,
      homeWinProb: 30,
      drawProb: 25,
      awayWinProb: 45,
      homeForm: '胜平负胜负',
      awayForm: '',
      comparisons: [
        { label: '已赛场次', home: 3, away: 3 },
        { label: '积分', home: 4, away: 6 },
      ],
      note: `${open.home} 与 ${open.away} 的胜负概率基于 Elo 评分模型的确定性测算，仅供赛事资讯参考。`,
    },
    get_predictions: [
      { matchId: open.id, pick: 'AWAY_WIN', revealed: false, actual: null, correct: null },
      ...done.map((m) => ({ matchId: m.id, pick: 'HOME_WIN', revealed: true, actual: 'HOME_WIN', correct: true })),
    ],
    get_prediction_stats: { revealed: done.length, hits: done.length, hitRate: done.length ? 100 : 0, currentStreak: 0, bestStreak: 1, pending: 1 },
    get_ai_track_record: { revealed: 0, hits: 0, hitRate: 0 },
    // The model leans to the away side, so that its (long) name is the one the hint spells out.
    get_pick_hints: [{ matchId: open.id, homeWinProb: 30, drawProb: 25, awayWinProb: 45 }],
    get_all_config: [
      { key: 'reminder_enabled', value: 'true' },
      { key: 'reminder_lead_minutes', value: '15' },
      { key: 'football_data_token', value: '' },
    ],
    get_system_info: { os: 'linux', arch: 'x86_64', app_version: '0.1.3', data_dir: '/home/user/.local/share/com.terrace.app' },
    'shell:autostart.is_enabled': false,
    backfill_scores: 0,
  };
}
