import { Suspense, type ComponentType } from 'react';
import { createBrowserRouter, Navigate, useRouteError, type RouteObject } from 'react-router';
import { AppLayout } from '../layout/AppLayout';
import { OverviewPage } from '../pages/live/overview/OverviewPage';
import { lazyWithWidgets } from '../theme/lazyWidgets';
import { Spin } from '../widgets/Spin';

/**
 * A page whose code is fetched the first time its route is shown. The overview
 * is the first screen and stays in the entry; every other page is a chunk of its own
 * and brings the widget library (with its provider around the page) along.
 */
function lazyPage<K extends string>(load: () => Promise<Record<K, ComponentType>>, name: K) {
  const Page = lazyWithWidgets(async () => (await load())[name]);
  return (
    <Suspense fallback={<RouteLoading />}>
      <Page />
    </Suspense>
  );
}

/** Shown in the content area while a page's chunk loads. */
function RouteLoading() {
  return (
    <div className="flex justify-center py-16" data-testid="route-loading">
      <Spin />
    </div>
  );
}

/** Paths of the pages shown in the layout's content area. */
export const PAGE_PATHS = [
  '/overview',
  '/scores',
  '/schedule',
  '/standings',
  '/bracket',
  '/teams',
  '/analysis',
  '/predict',
  '/settings',
  '/about',
] as const;

// Each page mounts its own element here as it is built.
const PAGE_ELEMENTS: Partial<Record<(typeof PAGE_PATHS)[number], RouteObject['element']>> = {
  '/standings': lazyPage(() => import('../pages/tables/StandingsPage'), 'StandingsPage'),
  '/bracket': lazyPage(() => import('../pages/tables/BracketPage'), 'BracketPage'),
  '/teams': lazyPage(() => import('../pages/tables/TeamsPage'), 'TeamsPage'),
  '/analysis': lazyPage(() => import('../pages/analysis/AnalysisPage'), 'AnalysisPage'),
  '/predict': lazyPage(() => import('../pages/predict/PredictionsPage'), 'PredictionsPage'),
  '/settings': lazyPage(() => import('../pages/settings/SettingsPage'), 'SettingsPage'),
  '/about': lazyPage(() => import('../pages/settings/AboutPage'), 'AboutPage'),
  '/overview': <OverviewPage />,
  '/scores': lazyPage(() => import('../pages/live/scores/ScoresPage'), 'ScoresPage'),
  '/schedule': lazyPage(() => import('../pages/live/schedule/SchedulePage'), 'SchedulePage'),
};

/**
 * Hands a render error caught by the router on to the page's own error
 * boundary, which shows it with a retry instead of the router's bare notice.
 */
function RethrowRouteError(): never {
  throw useRouteError();
}

export const routes: RouteObject[] = [
  {
    path: '/',
    element: <AppLayout />,
    errorElement: <RethrowRouteError />,
    children: [
      { index: true, element: <Navigate to="/overview" replace /> },
      ...PAGE_PATHS.map((path) => ({ path, element: PAGE_ELEMENTS[path] ?? null })),
      // Any other path keeps the layout with an empty content area.
      { path: '*', element: null },
    ],
  },
];

/**
 * The router of the main window. A start on "/" is moved to "/overview" before
 * the router exists, replacing the history entry as the index route's redirect
 * would, so the first screen renders in one pass instead of a frame of empty
 * layout followed by the redirect.
 */
export function createAppRouter() {
  const { pathname, search, hash } = window.location;
  if (pathname === '/') window.history.replaceState(window.history.state, '', `/overview${search}${hash}`);
  return createBrowserRouter(routes);
}
