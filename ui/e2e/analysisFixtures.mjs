/** What the analysis page and the AI model dialog are answered with. */
export const CONFIGURED = { configured: true, provider: 'openai_compatible', baseUrl: 'https://api.deepseek.com/v1', model: 'deepseek-chat' };
export const UNCONFIGURED = { configured: false, provider: 'openai_compatible', baseUrl: null, model: '' };

export const analysisOf = (matchId, home, away) => ({
  matchId,
  home,
  away,
  homeElo: 1835,
  awayElo: 1750,
  homeWinProb: 50,
  drawProb: 23,
  awayWinProb: 27,
  homeForm: '胜胜平',
  awayForm: '负',
  comparisons: [
    { label: '已赛场次', home: 3, away: 1 },
    { label: '积分', home: 7, away: 0 },
    { label: '场均进球', home: 1.7, away: 0 },
    { label: '场均失球', home: 0.3, away: 2 },
  ],
  note: 'Elo 测算说明',
});

export const EVALUATION = '<think>先推理</think>\n**主队**状态更好，详见[赛事资料](https://example.org/match)。';
