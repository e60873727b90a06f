import { Suspense, useEffect, useLayoutEffect, useState } from 'react';
import { RouterProvider } from 'react-router';
import { ErrorBoundary } from './ErrorBoundary';
import { createAppRouter } from './router';
import { useResolvedTheme } from './useResolvedTheme';
import { useThemeStore } from '../stores/themeStore';
import { useAgreementStore } from '../stores/agreementStore';
import { applyWidgetVars, ResolvedThemeContext } from '../theme/palette';
import { lazyWithWidgets } from '../theme/lazyWidgets';
import { setToastTheme } from '../widgets/toast';

// Only a user who has not accepted the current agreement sees it, so its text
// and dialog (and the widget library they use) are not part of the first screen
// of everyone else.
const AgreementModal = lazyWithWidgets(() => import('../agreement/AgreementModal').then((module) => module.AgreementModal));

/** The main window's root: theme, error boundary and agreement gate. */
export function AppRoot() {
  const theme = useThemeStore((s) => s.theme);
  const resolved = useResolvedTheme(theme);
  const ready = useAgreementStore((s) => s.ready);
  const accepted = useAgreementStore((s) => s.accepted);
  const [router] = useState(createAppRouter);

  useEffect(() => {
    void useAgreementStore.getState().load();
  }, []);

  // Our own widgets read the theme's colours from the document root; set before the
  // first paint so that the first screen never shows them uncoloured.
  useLayoutEffect(() => applyWidgetVars(document.documentElement, resolved), [resolved]);

  // Toasts and notices raised outside the tree (stores, event listeners) follow
  // the same theme as the tree itself.
  useEffect(() => setToastTheme(resolved), [resolved]);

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
    <ResolvedThemeContext value={resolved}>
      <ErrorBoundary>{gated}</ErrorBoundary>
    </ResolvedThemeContext>
  );
}
