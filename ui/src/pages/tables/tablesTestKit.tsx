/** Shared pieces of the table pages' tests. */
import { act, render } from '@testing-library/react';
import { ConfigProvider } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import type { ReactElement } from 'react';
import { createMemoryRouter, RouterProvider, useLocation } from 'react-router';
import type { Team } from '../../api/types';

export const TEAMS: Team[] = [
  { code: 'MEX', nameZh: '墨西哥', nameEn: 'Mexico', group: 'A' },
  { code: 'RSA', nameZh: '南非', nameEn: 'South Africa', group: 'A' },
  { code: 'KOR', nameZh: '韩国', nameEn: 'South Korea', group: 'A' },
  { code: 'CZE', nameZh: '捷克', nameEn: 'Czechia', group: 'A' },
  { code: 'ARG', nameZh: '阿根廷', nameEn: 'Argentina', group: 'J' },
  { code: 'NZL', nameZh: '新西兰', nameEn: 'New Zealand', group: '' },
];

/** Lets pending promise callbacks run. */
export const flush = () => act(async () => {});

function AnalysisProbe() {
  const { state } = useLocation();
  return <div data-testid="analysis">{JSON.stringify(state)}</div>;
}

/** Renders a page at its path inside the widget provider, beside a stand-in analysis page. */
export function renderPage(path: string, page: ReactElement) {
  const router = createMemoryRouter(
    [
      { path, element: page },
      { path: '/analysis', element: <AnalysisProbe /> },
    ],
    { initialEntries: [path] },
  );
  return render(
    <ConfigProvider locale={zhCN}>
      <RouterProvider router={router} />
    </ConfigProvider>,
  );
}
