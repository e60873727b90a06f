import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { native } = await import('../test/nativeDouble');
const api = await import('./commands');

beforeEach(() => native.reset());

describe('command layer', () => {
  it.each([
    ['getSchedule without a filter', () => api.scheduleApi.getSchedule(), 'get_schedule', { filter: null }],
    ['getSchedule with a filter', () => api.scheduleApi.getSchedule({ team: 'ARG' }), 'get_schedule', { filter: { team: 'ARG' } }],
    ['getOverview', () => api.scoreApi.getOverview(), 'get_overview', {}],
    ['reloadSchedule', () => api.scheduleApi.reloadSchedule(), 'reload_schedule', {}],
    ['add a favourite', () => api.favoritesApi.add('ARG'), 'add_favorite', { code: 'ARG' }],
    ['save a prediction', () => api.predictionApi.save(7, 'home'), 'save_prediction', { matchId: 7, pick: 'home' }],
    ['ask the assistant about a match', () => api.analysisApi.aiAsk('谁赢?', 3), 'ai_ask', { question: '谁赢?', matchId: 3 }],
    ['set a config value', () => api.configApi.set('reminder_enabled', 'true'), 'set_config', { key: 'reminder_enabled', value: 'true' }],
    ['test an AI profile', () => api.aiConfigApi.testConfig({ provider: 'openai_compatible', model: 'm' }), 'test_ai_config', { input: { provider: 'openai_compatible', model: 'm' } }],
  ])('%s sends its command and arguments', async (_label, call, cmd, args) => {
    native.handle(cmd, () => null);
    await call();
    expect(native.calls).toEqual([{ cmd, args }]);
  });

  it('resolves with the command value and rejects with what the shell delivers', async () => {
    native.handle('get_teams', () => [{ code: 'ARG' }]);
    await expect(api.scheduleApi.getTeams()).resolves.toEqual([{ code: 'ARG' }]);
    native.handle('get_bracket', () => {
      throw { code: 'DATABASE_ERROR', message: '数据库错误: x' };
    });
    await expect(api.bracketApi.getBracket()).rejects.toEqual({ code: 'DATABASE_ERROR', message: '数据库错误: x' });
    await expect(api.tickerApi.toggleTicker()).rejects.toBe('Command toggle_ticker not found');
  });
});
