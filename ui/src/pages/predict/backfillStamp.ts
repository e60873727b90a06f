/**
 * The time of the last back-fill request, kept in web storage so that every
 * visit of the predictions page shares one 90-second window.
 */
export const BACKFILL_KEY = 'fd_backfill_at';
export const BACKFILL_WINDOW_MS = 90_000;

/** The stored stamp in epoch milliseconds; 0 when it is missing, empty or unreadable. */
export function readBackfillStamp(): number {
  try {
    const text = window.localStorage.getItem(BACKFILL_KEY);
    const last = text ? Number(text) : 0;
    return Number.isFinite(last) ? last : 0;
  } catch {
    return 0;
  }
}

export function writeBackfillStamp(now: number): void {
  try {
    window.localStorage.setItem(BACKFILL_KEY, String(now));
  } catch {
    // Without storage the window only holds while nothing else asks.
  }
}

/**
 * Whether the window since the last request has passed. A stamp in the future
 * (the clock was set back since) counts as none, or it would block for as
 * long as the clock lags behind it.
 */
export function backfillWindowPassed(last: number, now: number): boolean {
  if (last > now) return true;
  return now - last >= BACKFILL_WINDOW_MS;
}
