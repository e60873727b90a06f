import { beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';

vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { native } = await import('../test/nativeDouble');
const { useLayoutEvents } = await import('./useLayoutEvents');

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

beforeEach(() => native.reset());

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
