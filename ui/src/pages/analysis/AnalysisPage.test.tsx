import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { ConfigProvider, message } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import { MemoryRouter } from 'react-router';
import type { AiConfigStatus, MatchAnalysis } from '../../api/types';
import { makeMatch } from '../../test/fixtures';

vi.mock('../../bridge/native', () => import('./testBridge'));
const { native } = await import('./testBridge');
const { AnalysisPage } = await import('./AnalysisPage');
const { EVALUATION_PROMPT } = await import('./analysisRules');

globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;

const NOW = new Date('2026-06-15T12:00:00Z');
const MATCHES = [
  makeMatch({ id: 1, status: 'FINISHED', homeScore: 2, awayScore: 0, utcKickoff: '2026-06-12T19:00:00Z' }),
  makeMatch({ id: 2, home: 'ARG', away: 'ENG', utcKickoff: '2026-06-15T19:00:00Z', beijingKickoff: '2026-06-16 03:00' }),
  makeMatch({ id: 3, home: 'ENG', away: 'MEX', utcKickoff: '2026-06-16T19:00:00Z', beijingKickoff: '2026-06-17 03:00' }),
];
const TEAMS = [
  { code: 'MEX', nameZh: '墨西哥', nameEn: 'Mexico', group: 'A' },
  { code: 'RSA', nameZh: '南非', nameEn: 'South Africa', group: 'A' },
  { code: 'ARG', nameZh: '阿根廷', nameEn: 'Argentina', group: 'J' },
  { code: 'ENG', nameZh: '英格兰', nameEn: 'England', group: 'L' },
];
const CONFIGURED: AiConfigStatus = { configured: true, provider: 'openai_compatible', baseUrl: 'https://gw/v1', model: 'deepseek-chat' };
const UNCONFIGURED: AiConfigStatus = { configured: false, provider: 'openai_compatible', baseUrl: '', model: '' };

function analysisOf(matchId: number, over: Partial<MatchAnalysis> = {}): MatchAnalysis {
  const m = MATCHES.find((x) => x.id === matchId)!;
  return {
    matchId, home: m.home, away: m.away, homeElo: 1900, awayElo: 1500,
    homeWinProb: 70, drawProb: 7, awayWinProb: 23, homeForm: '胜平负', awayForm: '',
    comparisons: [
      { label: '已赛场次', home: 3, away: 0 }, { label: '积分', home: 4, away: 0 },
      { label: '场均进球', home: 1.7, away: 0 }, { label: '场均失球', home: 0.3, away: 0 },
    ],
    note: `第 ${matchId} 场的说明`,
    ...over,
  };
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((res) => (resolve = res));
  return { promise, resolve };
}

async function renderPage({ status = CONFIGURED as AiConfigStatus | null, matchId }: { status?: AiConfigStatus | null; matchId?: number } = {}) {
  native.handle('get_teams', () => TEAMS);
  native.handle('get_schedule', () => MATCHES);
  native.handle('get_predictions', () => [{ matchId: 3, pick: 'DRAW', revealed: false, actual: null, correct: null }]);
  if (status) native.handle('get_ai_config', () => status);
  native.handle('get_match_analysis', (args) => analysisOf(args.matchId as number));
  render(
    <ConfigProvider locale={zhCN}>
      <MemoryRouter initialEntries={[{ pathname: '/analysis', state: matchId === undefined ? null : { matchId } }]}>
        <AnalysisPage />
      </MemoryRouter>
    </ConfigProvider>,
  );
  await screen.findByTestId('featured-match');
}

const featured = () => screen.getByTestId('featured-match').textContent;
const click = (name: string | RegExp) => fireEvent.click(screen.getByRole('button', { name }));
const dialogShown = () => screen.queryByText('配置 AI 模型') !== null;
const askCalls = () => native.callsOf('ai_ask').map((c) => c.args);

async function chooseMatch(label: string) {
  fireEvent.mouseDown(screen.getByLabelText('切换场次'));
  const option = await waitFor(() => {
    const found = [...document.querySelectorAll('.ant-select-item-option')].find((o) => o.textContent === label);
    expect(found).toBeTruthy();
    return found as HTMLElement;
  });
  fireEvent.click(option);
}

beforeEach(() => {
  native.reset();
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW);
  for (const level of ['success', 'error'] as const) vi.spyOn(message, level);
});
afterEach(() => vi.useRealTimers());

describe('choosing the match', () => {
  it.each([
    ['the requested match', 3, '英格兰VS墨西哥'],
    ['the next scheduled match when the requested one is unknown', 42, '阿根廷VS英格兰'],
    ['the next scheduled match without a request', undefined, '阿根廷VS英格兰'],
  ])('shows %s', async (_, matchId, teams) => {
    await renderPage({ matchId });
    expect(featured()).toBe(teams);
  });

  it('shows the empty state and still offers questions when there is nothing to analyse', async () => {
    native.handle('get_schedule', () => []);
    native.handle('get_teams', () => []);
    render(
      <ConfigProvider locale={zhCN}>
        <MemoryRouter>
          <AnalysisPage />
        </MemoryRouter>
      </ConfigProvider>,
    );
    expect(await screen.findByText('暂无可分析的比赛')).toBeTruthy();
    expect(screen.getByText('AI 追问（仅资讯解读）')).toBeTruthy();
    expect(native.callsOf('get_match_analysis')).toHaveLength(0);
  });

  it('draws the analysis: clamped strength, probabilities without text below 8, scaled comparisons', async () => {
    await renderPage();
    await screen.findByText('第 2 场的说明');
    const parts = screen.getByTestId('strength-bar').children as HTMLCollectionOf<HTMLElement>;
    expect([parts[0].style.width, parts[1].style.width]).toEqual(['92%', '8%']);
    expect(screen.getAllByTestId('probability-bar').map((b) => b.textContent)).toEqual(['阿根廷胜70%', '平局', '英格兰胜23%']);
    expect(screen.getByText('评分差 400')).toBeTruthy();
    const widths = screen.getAllByTestId('comparison-row').map((r) =>
      [...r.querySelectorAll<HTMLElement>('[style*="width"]')].map((b) => b.style.width),
    );
    expect(widths).toEqual([['75%', '0%'], ['100%', '0%'], ['43%', '0%'], ['8%', '0%']]);
    expect(screen.getByText('暂无')).toBeTruthy();
  });

  it('keeps the analysis of the current match when an earlier answer arrives late', async () => {
    const slow = deferred<MatchAnalysis>();
    await renderPage();
    await screen.findByText('第 2 场的说明');
    native.handle('get_match_analysis', (args) => (args.matchId === 1 ? slow.promise : analysisOf(args.matchId as number)));
    await chooseMatch('墨西哥 vs 南非 · 2026-06-13 03:00');
    await chooseMatch('英格兰 vs 墨西哥 · 2026-06-17 03:00');
    await screen.findByText('第 3 场的说明');
    await act(async () => slow.resolve(analysisOf(1)));
    expect(screen.getByText('第 3 场的说明')).toBeTruthy();
    expect(screen.queryByText('第 1 场的说明')).toBeNull();
  });
});

describe('AI evaluation', () => {
  it.each([
    ['has not arrived', null],
    ['says not configured', UNCONFIGURED],
  ])('opens the model dialog without asking when the status %s', async (_, status) => {
    native.handle('get_ai_config', () => status ?? new Promise(() => {}));
    await renderPage({ status: null });
    await screen.findByText('第 2 场的说明');
    click(/生成 AI 评估/);
    await waitFor(() => expect(dialogShown()).toBe(true));
    expect(askCalls()).toHaveLength(0);
  });

  it('keeps each evaluation with its match and shows it again without a new call', async () => {
    native.handle('ai_ask', (args) => `第 ${args.matchId} 场：<think>推理</think>**看点**很多`);
    await renderPage();
    await screen.findByText('第 2 场的说明');
    click(/生成 AI 评估/);
    expect((await screen.findByText('看点')).tagName).toBe('STRONG');
    expect(askCalls()).toEqual([{ question: EVALUATION_PROMPT, matchId: 2 }]);
    await chooseMatch('英格兰 vs 墨西哥 · 2026-06-17 03:00');
    await screen.findByText('第 3 场的说明');
    expect(screen.getByRole('button', { name: /生成 AI 评估/ })).toBeTruthy();
    await chooseMatch('阿根廷 vs 英格兰 · 2026-06-16 03:00');
    await screen.findByText(/第 2 场：/);
    expect(screen.queryByText('推理')).toBeNull();
    expect(askCalls()).toHaveLength(1);
    click(/重新生成/);
    await waitFor(() => expect(askCalls()).toHaveLength(2));
  });

  it('stores an answer under the match it was asked for', async () => {
    const answer = deferred<string>();
    native.handle('ai_ask', () => answer.promise);
    await renderPage();
    await screen.findByText('第 2 场的说明');
    click(/生成 AI 评估/);
    await chooseMatch('英格兰 vs 墨西哥 · 2026-06-17 03:00');
    await screen.findByText('第 3 场的说明');
    await act(async () => answer.resolve('二号场的解读'));
    expect(screen.queryByText('二号场的解读')).toBeNull();
    await chooseMatch('阿根廷 vs 英格兰 · 2026-06-16 03:00');
    expect(await screen.findByText('二号场的解读')).toBeTruthy();
  });

  it('disables "重新生成" while its run is under way, so a second click sends nothing', async () => {
    const again = deferred<string>();
    native.handle('ai_ask', () => '初版解读');
    await renderPage();
    await screen.findByText('第 2 场的说明');
    click(/生成 AI 评估/);
    await screen.findByText('初版解读');
    native.handle('ai_ask', () => again.promise);
    click(/重新生成/);
    const regenerate = screen.getByRole('button', { name: /重新生成/ }) as HTMLButtonElement;
    expect(regenerate.disabled).toBe(true);
    expect(regenerate.querySelector('.animate-spin')).not.toBeNull();
    click(/重新生成/);
    expect(askCalls()).toHaveLength(2);
    await act(async () => again.resolve('新版解读'));
    expect(screen.getByText('新版解读')).toBeTruthy();
    expect((screen.getByRole('button', { name: /重新生成/ }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("keeps another match's evaluation busy when the first answer arrives", async () => {
    const answers = new Map<number, (text: string) => void>();
    native.handle('ai_ask', (args) => new Promise((r) => answers.set(args.matchId as number, r)));
    await renderPage();
    await screen.findByText('第 2 场的说明');
    click(/生成 AI 评估/);
    await chooseMatch('英格兰 vs 墨西哥 · 2026-06-17 03:00');
    await screen.findByText('第 3 场的说明');
    // Match 2's run is not this match's: nothing here is busy yet.
    expect(screen.queryByText(/AI 正在结合本场数据解读/)).toBeNull();
    click(/生成 AI 评估/);
    expect(screen.getByText(/AI 正在结合本场数据解读/)).toBeTruthy();
    await act(async () => answers.get(2)!('二号场的解读'));
    expect(screen.getByText(/AI 正在结合本场数据解读/)).toBeTruthy();
    await chooseMatch('阿根廷 vs 英格兰 · 2026-06-16 03:00');
    expect(await screen.findByText('二号场的解读')).toBeTruthy();
    expect((screen.getByRole('button', { name: /重新生成/ }) as HTMLButtonElement).disabled).toBe(false);
    expect(askCalls().map((a) => a.matchId)).toEqual([2, 3]);
  });

  it.each([
    [{ code: 'AI_NOT_CONFIGURED', message: '尚未配置 AI 模型' }, true, null],
    [{ code: 'AI_ERROR', message: '模型超时' }, false, '模型超时'],
  ])('a failure %j opens the dialog (%s) or shows a toast', async (err, dialog, toast) => {
    native.handle('ai_ask', () => {
      throw err;
    });
    await renderPage();
    await screen.findByText('第 2 场的说明');
    click(/生成 AI 评估/);
    await waitFor(() => expect(askCalls()).toHaveLength(1));
    await waitFor(() => expect(dialogShown()).toBe(dialog));
    if (toast) await waitFor(() => expect(message.error).toHaveBeenCalledWith(toast));
  });
});

describe('AI follow-up', () => {
  it('asks a quick question at once, filling the box, about the selected match', async () => {
    native.handle('ai_ask', () => '两队状态**都不错**');
    await renderPage();
    click('两队近期状态如何？');
    expect(await screen.findByText('都不错')).toBeTruthy();
    expect((screen.getByLabelText('追问内容') as HTMLTextAreaElement).value).toBe('两队近期状态如何？');
    expect(askCalls()).toEqual([{ question: '两队近期状态如何？', matchId: 2 }]);
  });

  it('does nothing for a blank question and trims a typed one', async () => {
    native.handle('ai_ask', () => '答');
    await renderPage();
    fireEvent.change(screen.getByLabelText('追问内容'), { target: { value: '   ' } });
    click('提问');
    expect(askCalls()).toHaveLength(0);
    fireEvent.change(screen.getByLabelText('追问内容'), { target: { value: '  战术特点？ ' } });
    click('提问');
    await waitFor(() => expect(askCalls()).toEqual([{ question: '战术特点？', matchId: 2 }]));
  });

  it('shows any other failure as the answer', async () => {
    native.handle('ai_ask', () => {
      throw { code: 'AI_ERROR', message: '网络错误' };
    });
    await renderPage();
    click('这场比赛的看点在哪？');
    expect(await screen.findByText('出错了：网络错误')).toBeTruthy();
  });

  it('leaves the match out when nothing is selected', async () => {
    native.handle('get_schedule', () => []);
    native.handle('get_ai_config', () => CONFIGURED);
    native.handle('ai_ask', () => '答');
    render(
      <ConfigProvider locale={zhCN}>
        <MemoryRouter>
          <AnalysisPage />
        </MemoryRouter>
      </ConfigProvider>,
    );
    await waitFor(() => expect(screen.getAllByText('模型：deepseek-chat').length).toBeGreaterThan(0));
    click('解释一下这个胜负概率');
    await waitFor(() => expect(askCalls()).toHaveLength(1));
    expect(askCalls()[0].matchId).toBeUndefined();
  });
});

describe('fun pick', () => {
  it('records a pick and marks it', async () => {
    native.handle('save_prediction', () => null);
    await renderPage();
    const card = (await screen.findByText('独立娱乐 · 纯虚拟荣誉 · 与 AI 分析无关')).closest('.ant-card') as HTMLElement;
    fireEvent.click(within(card).getByRole('button', { name: '英格兰胜' }));
    await waitFor(() => expect(message.success).toHaveBeenCalledWith('已记录你的预测（纯娱乐，可在「我的预测」查看战绩）'));
    expect(native.callsOf('save_prediction')[0].args).toEqual({ matchId: 2, pick: 'AWAY_WIN' });
    expect(within(card).getByRole('button', { name: /英格兰胜/ }).getAttribute('aria-pressed')).toBe('true');
    expect(within(card).getByText('已猜「英格兰胜」，可在「我的预测」查看战绩。')).toBeTruthy();
  });

  it('keeps the pick on a failure', async () => {
    native.handle('save_prediction', () => {
      throw { code: 'INVALID_INPUT', message: '比赛已开始' };
    });
    await renderPage({ matchId: 3 });
    await screen.findByText('已猜「平局」，可在「我的预测」查看战绩。');
    fireEvent.click(screen.getByRole('button', { name: '墨西哥胜' }));
    await waitFor(() => expect(message.error).toHaveBeenCalledWith('比赛已开始'));
    expect(screen.getByText('已猜「平局」，可在「我的预测」查看战绩。')).toBeTruthy();
  });

  it('disappears once kickoff has passed although the status is still scheduled', async () => {
    await renderPage();
    await screen.findByText('独立娱乐 · 纯虚拟荣誉 · 与 AI 分析无关');
    vi.setSystemTime(new Date('2026-06-15T19:00:00Z'));
    fireEvent.change(screen.getByLabelText('追问内容'), { target: { value: '任意' } });
    expect(screen.queryByText('独立娱乐 · 纯虚拟荣誉 · 与 AI 分析无关')).toBeNull();
    expect(screen.getByText('第 2 场的说明')).toBeTruthy();
  });
});
