import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { message } from 'antd';
import {
  PREDICT_HINTS,
  PREDICT_MATCHES,
  PREDICT_NOW,
  PREDICT_PREDICTIONS,
  PREDICT_STATS,
  PREDICT_TEAMS,
} from '../../test/predictFixtures';
import { makeMatch } from '../../test/fixtures';
import { settleToastsAfterAll } from '../../test/settleToasts';

vi.mock('../../bridge/native', () => import('../../test/nativeDouble'));
const { native } = await import('../../test/nativeDouble');
const { renderPage } = await import('../../test/renderPage');
const { PredictionsPage } = await import('./PredictionsPage');
const { useSpoilerStore } = await import('../../stores/spoilerStore');

function answerAll(over: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  const base: Record<string, (args: Record<string, unknown>) => unknown> = {
    get_schedule: () => PREDICT_MATCHES,
    get_predictions: () => PREDICT_PREDICTIONS,
    get_prediction_stats: () => PREDICT_STATS,
    get_all_config: () => [],
    get_ai_track_record: () => ({ revealed: 40, hits: 22, hitRate: 55 }),
    get_pick_hints: () => PREDICT_HINTS,
    get_teams: () => PREDICT_TEAMS,
    save_prediction: () => null,
    backfill_scores: () => 0,
  };
  for (const [cmd, fn] of Object.entries({ ...base, ...over })) native.handle(cmd, fn);
}

const fail = (message = '数据库忙') => () => {
  throw { code: 'DATABASE_ERROR', message };
};

async function renderLoaded() {
  const view = renderPage('/predict', <PredictionsPage />, { others: ['/settings', '/analysis'] });
  await screen.findByTestId('predictions-page');
  await waitFor(() => expect(screen.getByTestId('pick-match-line').textContent).toContain('A 组'));
  return view;
}

const loads = () => native.callsOf('get_predictions').length;
const pickLine = () => screen.getByTestId('pick-match-line').textContent;

settleToastsAfterAll();

beforeEach(() => {
  native.reset();
  window.localStorage.clear();
  useSpoilerStore.setState({ spoilerFree: false });
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(PREDICT_NOW);
});
afterEach(() => {
  // Inside act, so the toasts' last render runs now and not after the test environment is gone.
  act(() => message.destroy());
  vi.useRealTimers();
});

describe('loading', () => {
  it('shows only a spinner until the first load has answered', async () => {
    let release!: () => void;
    answerAll({ get_prediction_stats: () => new Promise((r) => (release = () => r(PREDICT_STATS))) });
    renderPage('/predict', <PredictionsPage />);
    expect(screen.getByTestId('predict-loading')).toBeTruthy();
    expect(screen.queryByTestId('record-card')).toBeNull();
    await act(async () => release());
    expect(await screen.findByTestId('record-card')).toBeTruthy();
    expect(screen.queryByTestId('predict-loading')).toBeNull();
  });

  it.each(['get_schedule', 'get_predictions', 'get_prediction_stats'])(
    'a failing %s leaves the page empty and keeps the token state unknown',
    async (cmd) => {
      answerAll({ [cmd]: fail(), get_all_config: () => [{ key: 'football_data_token', value: 'tok' }] });
      renderPage('/predict', <PredictionsPage />);
      await screen.findByTestId('predictions-page');
      expect(screen.getByTestId('hit-rate').textContent).toBe('0%');
      expect(screen.getByText('暂无可预测的比赛')).toBeTruthy();
      expect(screen.queryByText(/刷新赛果/)).toBeNull();
      expect(screen.queryByTestId('token-notice')).toBeNull();
    },
  );

  it('survives failures of the config, the track record and the hints', async () => {
    answerAll({ get_all_config: fail(), get_ai_track_record: fail(), get_pick_hints: fail() });
    await renderLoaded();
    expect(screen.getByTestId('hit-rate').textContent).toBe('50%');
    expect(screen.queryByTestId('ai-track')).toBeNull();
    expect(screen.queryByTestId('pick-hint')).toBeNull();
    // Without a stored token the overdue pick asks the user to add one.
    expect(screen.getByTestId('token-notice').textContent).toContain('有 1 场已结束的预测还没揭晓');
  });
});

describe('record card', () => {
  it('shows the rate, the tiles, the pending count, the title and the model track record', async () => {
    answerAll();
    await renderLoaded();
    const card = screen.getByTestId('record-card');
    for (const text of ['虚拟称号 · 民间预测家', '50%', '预测命中率', '已猜', '猜对', '最长连胜', '2 场待揭晓', 'AI 命中率（同口径回测）55%（22/40）']) {
      expect(card.textContent).toContain(text);
    }
  });
});

describe('pick card', () => {
  it('offers the first open match with the model hint, favourite in green', async () => {
    answerAll();
    await renderLoaded();
    expect(pickLine()).toBe('A 组 · 北京时间 2026-06-16 09:00未开赛');
    const hint = screen.getByTestId('pick-hint');
    expect(hint.textContent).toContain('模型看好：墨西哥胜');
    expect(hint.textContent).toContain('墨西哥胜 40%平 40%阿根廷胜 20%');
    expect(hint.querySelector('[data-favorite]')?.textContent).toBe('40%');
    expect(screen.getByRole('button', { name: '平局' })).toBeTruthy();
  });

  it('"换一场" walks through the open matches and wraps around; a knockout shows its stage key', async () => {
    answerAll();
    await renderLoaded();
    const next = () => fireEvent.click(screen.getByRole('button', { name: /换一场/ }));
    next();
    expect(pickLine()).toContain('L 组');
    expect(screen.getByTestId('pick-hint').textContent).toContain('模型看好：南非胜');
    next();
    expect(pickLine()).toBe('round_of_32 · 北京时间 2026-06-29 09:00未开赛');
    expect(screen.queryByTestId('pick-hint')).toBeNull();
    next();
    expect(pickLine()).toContain('A 组 · 北京时间 2026-06-16 09:00');
  });

  it('a pick is saved, celebrated and the page loads again', async () => {
    answerAll();
    await renderLoaded();
    const before = loads();
    fireEvent.click(screen.getByRole('button', { name: '阿根廷胜' }));
    await screen.findByText('好棒！预测已锁定');
    expect(native.callsOf('save_prediction').map((c) => c.args)).toEqual([{ matchId: 5, pick: 'AWAY_WIN' }]);
    await waitFor(() => expect(loads()).toBe(before + 1));
    const wrap = screen.getByText('好棒！预测已锁定').closest<HTMLElement>('.ant-modal-wrap')!;
    fireEvent.click(screen.getByRole('button', { name: '知道啦' }));
    await waitFor(() => expect(wrap.style.display).toBe('none'));
  });

  it('marks the current pick', async () => {
    answerAll({ get_predictions: () => [...PREDICT_PREDICTIONS, { matchId: 5, pick: 'DRAW', revealed: false, actual: null, correct: null }] });
    await renderLoaded();
    const draw = screen.getByRole('button', { name: /平局/ });
    expect(draw.getAttribute('aria-pressed')).toBe('true');
    expect(draw.textContent).toContain('我猜这个');
    expect(screen.getByRole('button', { name: '墨西哥胜' }).getAttribute('aria-pressed')).toBe('false');
  });

  it('a refused pick shows the core message and no celebration', async () => {
    answerAll({ save_prediction: fail('参数无效: 比赛已开始，无法竞猜') });
    await renderLoaded();
    fireEvent.click(screen.getByRole('button', { name: '墨西哥胜' }));
    expect(await screen.findByText('参数无效: 比赛已开始，无法竞猜')).toBeTruthy();
    expect(screen.queryByText('好棒！预测已锁定')).toBeNull();
  });

  it('opens the analysis of the offered match', async () => {
    answerAll();
    await renderLoaded();
    fireEvent.click(screen.getByText(/看这场完整 AI 分析/));
    expect((await screen.findByTestId('landing')).textContent).toBe('/analysis {"matchId":5}');
  });

  it('without open matches shows the empty state and neither batch nor next', async () => {
    answerAll({ get_schedule: () => PREDICT_MATCHES.slice(0, 4) });
    renderPage('/predict', <PredictionsPage />);
    await screen.findByTestId('predictions-page');
    await waitFor(() => expect(screen.getByTestId('pick-card').textContent).toContain('暂无可预测的比赛'));
    expect(screen.queryByRole('button', { name: /批量预测/ })).toBeNull();
    expect(screen.queryByRole('button', { name: /换一场/ })).toBeNull();
  });

  it('with one open match offers the batch dialog but not "换一场"', async () => {
    answerAll({ get_schedule: () => [makeMatch({ id: 5, utcKickoff: '2026-06-16T01:00:00Z' })] });
    renderPage('/predict', <PredictionsPage />);
    await screen.findByRole('button', { name: /批量预测/ });
    expect(screen.queryByRole('button', { name: /换一场/ })).toBeNull();
  });
});

describe('batch dialog', () => {
  it('records picks locally and reloads only when closed', async () => {
    answerAll();
    await renderLoaded();
    fireEvent.click(screen.getByRole('button', { name: /批量预测/ }));
    const dialog = await screen.findByRole('dialog');
    const rows = within(dialog).getAllByTestId('batch-row');
    expect(rows.map((r) => r.textContent?.split('主')[0])).toEqual([
      '墨西哥 vs 阿根廷2026-06-16 09:00模型看好 墨西哥胜 40%',
      '英格兰 vs 南非2026-06-17 09:00模型看好 南非胜 40%',
      'W73 vs W752026-06-29 09:00',
    ]);
    const before = loads();
    fireEvent.click(within(rows[1]).getByRole('button', { name: '平' }));
    await waitFor(() => expect(within(rows[1]).getByRole('button', { name: '平' }).getAttribute('aria-pressed')).toBe('true'));
    expect(native.callsOf('save_prediction').map((c) => c.args)).toEqual([{ matchId: 6, pick: 'DRAW' }]);
    expect(loads()).toBe(before);
    expect(screen.queryByText('好棒！预测已锁定')).toBeNull();
    fireEvent.click(within(dialog).getByRole('button', { name: '完成' }));
    await waitFor(() => expect(loads()).toBe(before + 1));
  });

  it('a refused batch pick shows the message and leaves the pick unmarked', async () => {
    answerAll({ save_prediction: fail('比赛 6 不存在') });
    await renderLoaded();
    fireEvent.click(screen.getByRole('button', { name: /批量预测/ }));
    const row = (await screen.findAllByTestId('batch-row'))[1];
    fireEvent.click(within(row).getByRole('button', { name: '客' }));
    expect(await screen.findByText('比赛 6 不存在')).toBeTruthy();
    expect(within(row).getByRole('button', { name: '客' }).getAttribute('aria-pressed')).toBe('false');
  });
});

describe('tables', () => {
  it('lists pending picks by kickoff with their state, and revealed ones latest first', async () => {
    answerAll();
    await renderLoaded();
    const pendingRows = within(screen.getByTestId('pending-section')).getAllByRole('row').slice(1);
    expect(screen.getByTestId('pending-section').textContent).toContain('待揭晓的预测（2 场）');
    expect(pendingRows.map((r) => r.textContent)).toEqual([
      '南非 vs 阿根廷主胜2026-06-15 02:00待揭晓',
      '英格兰 vs 墨西哥平2026-06-15 07:00进行中',
    ]);
    const revealedRows = within(screen.getByTestId('revealed-section')).getAllByRole('row').slice(1);
    expect(revealedRows.map((r) => r.textContent)).toEqual(['阿根廷 vs 英格兰客胜平✗ 未中', '墨西哥 vs 南非主胜主胜✓ 猜中']);
  });

  it('no longer calls a pick\'s match in play once it is stored live 200 minutes after kickoff', async () => {
    // Match 3 kicked off at 23:00 UTC; 201 minutes later its row is still stored live.
    vi.setSystemTime(Date.parse('2026-06-15T02:21:00Z'));
    answerAll();
    await renderLoaded();
    const pendingRows = within(screen.getByTestId('pending-section')).getAllByRole('row').slice(1);
    expect(pendingRows.map((r) => r.textContent)[1]).toBe('英格兰 vs 墨西哥平2026-06-15 07:00待揭晓');
  });

  it('in spoiler-free mode hides the results but still shows the hit chips', async () => {
    useSpoilerStore.setState({ spoilerFree: true });
    answerAll();
    await renderLoaded();
    const revealedRows = within(screen.getByTestId('revealed-section')).getAllByRole('row').slice(1);
    expect(revealedRows.map((r) => r.textContent)).toEqual(['阿根廷 vs 英格兰客胜··✗ 未中', '墨西哥 vs 南非主胜··✓ 猜中']);
  });

  it('shows the empty texts without picks', async () => {
    answerAll({ get_predictions: () => [] });
    await renderLoaded();
    expect(screen.getByText('还没有进行中的预测，去上面猜一场吧～')).toBeTruthy();
    expect(screen.getByText('还没有揭晓的预测，去上面猜一场吧～')).toBeTruthy();
  });

  it('the token notice sends the user to the data-source settings', async () => {
    answerAll({ get_all_config: () => [{ key: 'football_data_token', value: '   ' }] });
    await renderLoaded();
    expect(screen.getByTestId('token-notice').textContent).toBe(
      '有 1 场已结束的预测还没揭晓—— 赛果需要联网数据源。前往「设置 → 数据源」注册并填入免费 football-data token（各用各的、仅本地保存）即可揭晓。去设置',
    );
    expect(native.callsOf('backfill_scores')).toHaveLength(0);
    fireEvent.click(screen.getByRole('button', { name: '去设置' }));
    expect((await screen.findByTestId('landing')).textContent).toBe('/settings {"focus":"dataSource"}');
  });
});
