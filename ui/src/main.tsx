import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles/index.css';
import { AppRoot } from './app/AppRoot';
import { isTickerMode, scheduleShowAttempts } from './app/bootstrap';
import { startFirstRouteReads } from './api/earlyReads';
import { watchScheduleOutcome } from './api/scheduleOutcome';
import { storeSnapshot } from './bridge/native';
import { AGREEMENT_VERSION } from './stores/agreementStore';

scheduleShowAttempts();

const rootElement = document.getElementById('root')!;
const root = createRoot(rootElement);

if (isTickerMode()) {
  // The ticker window has an entry of its own; this path serves a main-window
  // page that finds itself ticker-sized or loaded with the ticker's hash.
  void import('./ticker/mountTicker').then(({ mountTicker }) => mountTicker(rootElement));
} else {
  // The first screen's reads leave before the first render. Behind an agreement
  // the snapshot says is not accepted they would only go stale.
  // The import's outcome is followed from the start, so that an early read it made stale is
  // not handed to the first screen; the main window follows it as long as it lives.
  watchScheduleOutcome();
  const snapshot = storeSnapshot();
  if (!snapshot || snapshot.agreement_accepted_version === AGREEMENT_VERSION) {
    startFirstRouteReads(window.location.pathname);
  }
  root.render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
