import { createBrowserRouter, Navigate, useRouteError, type RouteObject } from 'react-router';
import { AppLayout } from '../layout/AppLayout';
import { BracketPage } from '../pages/tables/BracketPage';
import { StandingsPage } from '../pages/tables/StandingsPage';
import { TeamsPage } from '../pages/tables/TeamsPage';
import { AnalysisPage } from '../pages/analysis/AnalysisPage';
import { PredictionsPage } from '../pages/predict/PredictionsPage';
import { AboutPage } from '../pages/settings/AboutPage';
import { SettingsPage } from '../pages/settings/SettingsPage';
import { OverviewPage } from '../pages/live/overview/OverviewPage';
import { SchedulePage } from '../pages/live/schedule/SchedulePage';
import { ScoresPage } from '../pages/live/scores/ScoresPage';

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
  '/standings': <StandingsPage />,
  '/bracket': <BracketPage />,
  '/teams': <TeamsPage />,
  '/analysis': <AnalysisPage />,
  '/predict': <PredictionsPage />,
  '/settings': <SettingsPage />,
  '/about': <AboutPage />,
  '/overview': <OverviewPage />,
  '/scores': <ScoresPage />,
  '/schedule': <SchedulePage />,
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

export const createAppRouter = () => createBrowserRouter(routes);
