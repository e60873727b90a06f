import type { ReactElement } from 'react';
import { render } from '@testing-library/react';
import { ConfigProvider } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import { createMemoryRouter, RouterProvider, useLocation } from 'react-router';

// jsdom has no ResizeObserver; the widget library's scrolling tables ask for one.
if (typeof globalThis.ResizeObserver !== 'function') {
  globalThis.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
}

/** Stands in for a page that another page navigates to, showing the state it received. */
function Landing({ name }: { name: string }) {
  const location = useLocation();
  return <div data-testid="landing">{`${name} ${JSON.stringify(location.state)}`}</div>;
}

/**
 * Renders one page at its path inside the widget provider, with stand-ins for
 * the routes it may navigate to. Motion is off so that a closed dialog is
 * hidden at once (jsdom never ends an animation).
 */
export function renderPage(path: string, page: ReactElement, options: { state?: unknown; others?: string[] } = {}) {
  const others = (options.others ?? []).filter((p) => p !== path);
  const router = createMemoryRouter(
    [{ path, element: page }, ...others.map((p) => ({ path: p, element: <Landing name={p} /> }))],
    { initialEntries: [{ pathname: path, state: options.state ?? null }] },
  );
  const view = render(
    <ConfigProvider locale={zhCN} theme={{ token: { motion: false } }}>
      <RouterProvider router={router} />
    </ConfigProvider>,
  );
  return { router, ...view };
}
