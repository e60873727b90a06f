import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles/index.css';
import { AppRoot } from './app/AppRoot';
import { ErrorBoundary } from './app/ErrorBoundary';
import { isTickerMode, scheduleShowAttempts, TICKER_BACKGROUND } from './app/bootstrap';
import { TickerBar } from './ticker/TickerBar';

scheduleShowAttempts();

const rootElement = document.getElementById('root')!;
const root = createRoot(rootElement);

if (isTickerMode()) {
  for (const el of [document.documentElement, document.body, rootElement]) {
    el.style.background = TICKER_BACKGROUND;
  }
  rootElement.style.minHeight = '100vh';
  // No theme provider, no agreement gate and no router in the floating window.
  root.render(
    <StrictMode>
      <ErrorBoundary>
        <TickerBar />
      </ErrorBoundary>
    </StrictMode>,
  );
} else {
  root.render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
