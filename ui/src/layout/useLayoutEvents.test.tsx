import { beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';

vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { native } = await import('../test/nativeDouble');
const { useLayoutEvents } = await import('./useLayoutEvents');
const { resetScheduleOutcome } = await import('../api/scheduleOutcome');
const { toastsSettled } = await import('../widgets/toast');
const { preloadWidgetLibraryBeforeAll, settleToastsAfterAll } = await import('../test/settleToasts');

preloadWidgetLibraryBeforeAll();
settleToastsAfterAll();

let path = '';

function Probe() {
  useLayoutEvents();
  path = useLocation().pathname;
  return null;
}

async function mount() {
  const view = render(
    <MemoryRouter initialEntries={['/overview']}>
      <Probe />
    </MemoryRouter>,
  );
  await act(async () => {});
  return view;
}

const windowCalls = () => native.calls.map((c) => c.cmd).filter((cmd) => cmd.startsWith('shell:window.'));

beforeEach(() => {
  native.reset();
  resetScheduleOutcome();
});

describe('the layout reacts to the core', () => {
  it.each([
    ['a tray route', 'tray-navigate', '/scores', '/scores', []],
    ['a tray payload that is not a text', 'tray-navigate', { route: '/scores' }, '/overview', []],
    [
      'a click on a reminder',
      'shell:notification.actionPerformed',
      { id: 7, action: 'default' },
      '/scores',
      ['shell:window.unminimize', 'shell:window.show', 'shell:window.set_focus'],
    ],
  ])('%s', async (_name, event, payload, route, calls) => {
    await mount();
    await act(async () => native.emit(event, payload));
    expect(path).toBe(route);
    // The window operations are tried, refused for this page, and nothing breaks.
    expect(windowCalls()).toEqual(calls);
  });

  it('stops listening when the layout unmounts', async () => {
    const view = await mount();
    expect(native.listenerCount('shell:notification.actionPerformed')).toBe(1);
    view.unmount();
    expect(native.listenerCount('shell:notification.actionPerformed')).toBe(0);
    expect(native.listenerCount('tray-navigate')).toBe(0);
  });
});

describe('the schedule notice', () => {
  const failure = (where: string) => `所有赛程数据源均失败: http://127.0.0.1:9/${where} 请求失败: Connection refused`;

  // An offline first start fails within moments: before the page loads, or between its load and
  // the moment the layout listens. Either way the notice with its retry must appear. (A notice
  // never leaves the test document once shown, so each case names a failure of its own.)
  it.each([
    ['before the page loaded (handed over at load)', { handed: true, core: true, event: false }],
    ['after the load, before the layout listened (asked of the core)', { handed: false, core: true, event: false }],
    ['after the layout listened (the event)', { handed: false, core: false, event: true }],
  ])('appears for a failure sent %s, and its retry reloads', async (label, when) => {
    const text = failure(label.split(' ')[0]);
    const outcome = { seq: 1, event: 'schedule-error', payload: text };
    if (when.handed) native.outcomes = { schedule: outcome };
    native.handle('get_schedule_outcome', () => (when.core ? outcome : null));
    native.handle('reload_schedule', () => null);
    await mount();
    if (when.event) await act(async () => native.emit('schedule-error', text, 1));
    await act(() => toastsSettled());
    await vi.waitFor(() => expect(screen.getByText(`${text}（多为网络问题，点「重试」重新拉取）`)).toBeTruthy());
    expect(screen.getAllByText('赛程数据加载失败')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: '重试' }));
    expect(native.callsOf('reload_schedule')).toHaveLength(1);
  });

  it('is closed by a newer outcome that is a schedule', async () => {
    const runtime = await import('../theme/widgetRuntime');
    const destroy = vi.spyOn(runtime.notification, 'destroy');
    native.outcomes = { schedule: { seq: 1, event: 'schedule-error', payload: failure('closed') } };
    await mount();
    await act(() => toastsSettled());
    expect(destroy).not.toHaveBeenCalled();
    await act(async () => native.emit('schedule-ready', null, 2));
    await act(() => toastsSettled());
    expect(destroy).toHaveBeenCalledWith('schedule-error');
  });
});
