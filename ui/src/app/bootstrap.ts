import { currentWindow } from '../bridge/native';

/** Delays of the attempts to show the window after the script loads. */
export const SHOW_ATTEMPT_DELAYS = [0, 500, 5000];

const pendingShows: ReturnType<typeof setTimeout>[] = [];

/**
 * Asks the shell to show this window a few times while the page settles. Only
 * the ticker window is allowed to; the main window's refusals are expected.
 */
export function scheduleShowAttempts(): void {
  for (const delay of SHOW_ATTEMPT_DELAYS) {
    const attempt = () => void currentWindow.show().catch(() => {});
    if (delay === 0) attempt();
    else pendingShows.push(setTimeout(attempt, delay));
  }
}

/**
 * Drops the show attempts still to come. The ticker calls this when the user
 * hides it, so that a late attempt does not bring the hidden window back.
 */
export function cancelShowAttempts(): void {
  pendingShows.splice(0).forEach(clearTimeout);
}

/** The floating ticker window loads "#ticker", or is recognisable by its tiny size. */
export function isTickerMode(win: Pick<Window, 'location' | 'innerWidth' | 'innerHeight'> = window): boolean {
  return win.location.hash.includes('ticker') || (win.innerWidth <= 320 && win.innerHeight <= 90);
}

export const TICKER_BACKGROUND = '#0a0f0d';
