import { beforeEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { message } from 'antd';
import type { AiConfigStatus } from '../../api/types';

vi.mock('../../bridge/native', () => import('./testBridge'));
const { native } = await import('./testBridge');
const { useAiAssistant } = await import('./useAiAssistant');

const CONFIGURED: AiConfigStatus = { configured: true, provider: 'anthropic', baseUrl: '', model: 'm' };

/** Every `ai_ask` stays pending until the test settles it, oldest first. */
let pending: { resolve: (text: string) => void; reject: (err: unknown) => void }[] = [];

/** `['evaluate', n]` calls it n times in one tick, as a double click landing before a re-render would. */
type Step = ['evaluate', number?] | ['select', number] | ['answer'] | ['fail'];

function setUp() {
  const openDialog = vi.fn();
  const hook = renderHook(({ id }) => useAiAssistant(id, CONFIGURED, openDialog), { initialProps: { id: 2 } });
  const run = async (step: Step) => {
    if (step[0] === 'evaluate') for (let i = 0; i < (step[1] ?? 1); i++) void hook.result.current.evaluate();
    else if (step[0] === 'select') hook.rerender({ id: step[1] });
    else if (step[0] === 'answer') pending.shift()!.resolve('解读');
    else pending.shift()!.reject({ code: 'AI_ERROR', message: '超时' });
  };
  return { hook, run };
}

beforeEach(() => {
  native.reset();
  pending = [];
  vi.spyOn(message, 'error').mockImplementation(() => undefined as never);
  native.handle('ai_ask', () => new Promise((resolve, reject) => pending.push({ resolve, reject })));
});

describe('evaluate', () => {
  it.each<{ name: string; steps: Step[]; asked: number[] }>([
    { name: 'twice in one tick', steps: [['evaluate', 2]], asked: [2] },
    { name: 'again for one match while the first runs', steps: [['evaluate'], ['evaluate']], asked: [2] },
    { name: 'for another match while the first runs', steps: [['evaluate'], ['select', 3], ['evaluate']], asked: [2, 3] },
    { name: 'again once the first has answered', steps: [['evaluate'], ['answer'], ['evaluate']], asked: [2, 2] },
    { name: 'again once the first has failed', steps: [['evaluate'], ['fail'], ['evaluate']], asked: [2, 2] },
  ])('asks $asked when called $name', async ({ steps, asked }) => {
    const { run } = setUp();
    for (const step of steps) await act(() => run(step));
    expect(native.callsOf('ai_ask').map((c) => c.args.matchId)).toEqual(asked);
  });

  it("reports busy for the selected match only, and one run's end leaves the other busy", async () => {
    const { hook, run } = setUp();
    await act(() => run(['evaluate']));
    expect(hook.result.current.evaluating).toBe(true);
    await act(() => run(['select', 3]));
    expect(hook.result.current.evaluating).toBe(false);
    await act(() => run(['evaluate']));
    await act(() => run(['answer']));
    expect(hook.result.current.evaluating).toBe(true);
    expect(hook.result.current.evaluations).toEqual({ 2: '解读' });
    await act(() => run(['select', 2]));
    expect(hook.result.current.evaluating).toBe(false);
  });
});
