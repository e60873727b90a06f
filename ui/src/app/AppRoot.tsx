import { lazy, Suspense, useEffect, useMemo, useState } from 'react';
import { ConfigProvider } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import { RouterProvider } from 'react-router';
import { ErrorBoundary } from './ErrorBoundary';
import { createAppRouter } from './router';
import { useResolvedTheme } from './useResolvedTheme';
import { useThemeStore } from '../stores/themeStore';
import { useAgreementStore } from '../stores/agreementStore';
import { widgetTheme } from '../theme/widgetTheme';

// Only a user who has not accepted the current agreement sees it, so its text
// and dialog are not part of the first screen of everyone else.
const AgreementModal = lazy(() =>
  import('../agreement/AgreementModal').then((module) => ({ default: module.AgreementModal })),
);

/** The main window's root: theme, widget provider, error boundary and agreement gate. */
export function AppRoot() {
  const theme = useThemeStore((s) => s.theme);
  const resolved = useResolvedTheme(theme);
  const ready = useAgreementStore((s) => s.ready);
  const accepted = useAgreementStore((s) => s.accepted);
  const [router] = useState(createAppRouter);
  const themeConfig = useMemo(() => widgetTheme(resolved), [resolved]);

  useEffect(() => {
    void useAgreementStore.getState().load();
  }, []);

  // Toasts and notices raised outside the tree (stores, event listeners) follow
  // the same locale and theme as the tree itself.
  useEffect(() => {
    ConfigProvider.config({
      holderRender: (children) => (
        <ConfigProvider locale={zhCN} theme={themeConfig}>
          {children}
        </ConfigProvider>
      ),
    });
  }, [themeConfig]);

  // Nothing until the stored answer is known; then the application only
  // behind an accepted agreement of the current version.
  let gated = null;
  if (ready)
    gated = accepted ? (
      <RouterProvider router={router} />
    ) : (
      <Suspense fallback={null}>
        <AgreementModal />
      </Suspense>
    );

  return (
    <ConfigProvider locale={zhCN} theme={themeConfig}>
      <ErrorBoundary>{gated}</ErrorBoundary>
    </ConfigProvider>
  );
}
