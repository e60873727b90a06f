import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import { ConfigProvider } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { ErrorBoundary } from './ErrorBoundary';

let failWith: unknown = null;
function Fragile() {
  if (failWith !== null) throw failWith;
  return <p>内容</p>;
}

function renderBoundary(child: React.ReactNode) {
  return render(
    <ConfigProvider locale={zhCN}>
      <ErrorBoundary>{child}</ErrorBoundary>
    </ConfigProvider>,
  );
}

describe('ErrorBoundary', () => {
  it.each([
    ['an error with a message', new Error('数据坏了'), '数据坏了'],
    ['an error without a message', new Error(''), '未知错误'],
    ['a thrown text', 'oops', '未知错误'],
  ])('shows %s and renders the subtree again on retry', async (_label, error, subtitle) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    failWith = error;
    renderBoundary(<Fragile />);
    // The panel's code is fetched on the first failure.
    expect(await screen.findByText('页面出错了')).toBeTruthy();
    expect(screen.getByText(subtitle)).toBeTruthy();
    failWith = null;
    fireEvent.click(screen.getByRole('button', { name: '重试' }));
    expect(screen.getByText('内容')).toBeTruthy();
  });

  it('receives render errors of routed pages', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.doMock('../layout/AppLayout', () => ({ AppLayout: Fragile }));
    vi.resetModules();
    const { routes } = await import('./router');
    failWith = new Error('页面崩了');
    renderBoundary(<RouterProvider router={createMemoryRouter(routes, { initialEntries: ['/scores'] })} />);
    expect(await screen.findByText('页面崩了')).toBeTruthy();
    failWith = null;
    fireEvent.click(screen.getByRole('button', { name: '重试' }));
    expect(await screen.findByText('内容')).toBeTruthy();
    vi.doUnmock('../layout/AppLayout');
  });
});
