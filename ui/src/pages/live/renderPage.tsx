import { render } from '@testing-library/react';
import { ConfigProvider } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import type { ReactElement } from 'react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';

/** Where a page navigated to, with the state it handed over. */
function Destination() {
  const { pathname, state } = useLocation();
  return <div data-testid="destination">{`${pathname} ${JSON.stringify(state)}`}</div>;
}

/** A page inside the widget provider and a router that records where it leads. Test use only. */
export function renderPage(page: ReactElement, path = '/page') {
  return render(
    <ConfigProvider locale={zhCN}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path={path} element={page} />
          <Route path="*" element={<Destination />} />
        </Routes>
      </MemoryRouter>
    </ConfigProvider>,
  );
}
