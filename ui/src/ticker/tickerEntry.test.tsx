import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { makeMatch } from '../test/fixtures';

// The ticker window's entry must work without the widget library: any import
// of it on the way fails the test.
vi.mock('antd', () => {
  throw new Error('the ticker entry loaded antd');
});
vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { native } = await import('../test/nativeDouble');
const { RenderBoundary } = await import('../app/RenderBoundary');
const { TickerErrorPanel } = await import('./mountTicker');

afterEach(() => {
  document.body.innerHTML = '';
  native.reset();
});

describe('ticker entry', () => {
  it('renders the bar on the dark background without the widget library', async () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    native.handle('get_teams', () => [{ code: 'MEX', nameZh: '墨西哥', nameEn: 'Mexico', group: 'A' }]);
    native.handle('get_overview', () => ({
      live: [makeMatch({ id: 1, home: 'MEX', away: 'RSA', homeScore: 2, awayScore: 1, status: 'LIVE' })],
      today: [],
      nextMatch: null,
    }));
    document.body.innerHTML = '<div id="root"></div>';
    await act(async () => {
      await import('./main');
    });
    expect((await screen.findByTestId('ticker-content')).textContent).toBe('墨西哥 2-1 RSA');
    expect(document.getElementById('root')!.style.minHeight).toBe('100vh');
    expect(document.body.style.background).toMatch(/#0a0f0d|rgb\(10, 15, 13\)/);
    expect(native.callsOf('shell:window.show')).toHaveLength(1);
  });

  it('shows its own error panel and renders the bar again on retry', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let fail = true;
    function Fragile() {
      if (fail) throw new Error('数据坏了');
      return <p>内容</p>;
    }
    render(
      <RenderBoundary fallback={(message, retry) => <TickerErrorPanel message={message} onRetry={retry} />}>
        <Fragile />
      </RenderBoundary>,
    );
    expect(screen.getByRole('alert').textContent).toBe('页面出错了数据坏了重试');
    fail = false;
    fireEvent.click(screen.getByRole('button', { name: '重试' }));
    expect(screen.getByText('内容')).toBeTruthy();
  });
});
