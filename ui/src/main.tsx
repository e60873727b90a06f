import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles/index.css';
import { AppRoot } from './app/AppRoot';
import { ErrorBoundary } from './app/ErrorBoundary';
import { isTickerMode, scheduleShowAttempts, TICKER_BACKGROUND } from './app/bootstrap';

scheduleShowAttempts();

const rootElement = document.getElementById('root')!;
const root = createRoot(rootElement);

if (isTickerMode()) {
  for (const el of [document.documentElement, document.body, rootElement]) {
    el.style.background = TICKER_BACKGROUND;
  }
  rootElement.style.minHeight = '100vh';
  // The ticker bar mounts inside this boundary; no theme provider, no gate, no router.
  root.render(
    <StrictMode>
      <ErrorBoundary />
    </StrictMode>,
  );
} else {
  root.render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
