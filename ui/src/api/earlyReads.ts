import { scheduleApi, scoreApi, standingsApi } from './commands';
import { latestReadySeq } from './scheduleOutcome';

/** An answer older than this is not handed out any more; the caller asks again. */
export const EARLY_READ_MAX_AGE_MS = 10_000;

interface EarlyRead {
  promise: Promise<unknown>;
  /** How many of the first screen's readers may still take this answer. */
  claims: number;
  sentAt: number;
  /** The latest "schedule-ready" known when it was sent: a newer one makes the answer stale. */
  readySeq: number;
}

const early = new Map<string, EarlyRead>();

/** Paths that open on the overview (the index redirects there). */
const FIRST_ROUTE_PATHS = new Set(['/', '/overview']);

function put(command: string, promise: Promise<unknown>, claims: number) {
  // A failure is for the reader to see; until one takes it, it is not unhandled.
  promise.catch(() => {});
  early.set(command, { promise, claims, sentAt: Date.now(), readySeq: latestReadySeq() });
}

/**
 * Sends the first screen's reads as soon as the script runs, so their answers
 * travel while React is still rendering. Each is handed to exactly as many
 * readers as would have asked for it at mount, so nothing is asked twice.
 */
export function startFirstRouteReads(path: string): void {
  const normalised = path.replace(/\/+$/, '') || '/';
  if (!FIRST_ROUTE_PATHS.has(normalised)) return;
  // The layout's live count and the overview page each read the overview once.
  put('get_overview', scoreApi.getOverview(), 2);
  put('get_schedule', scheduleApi.getSchedule(), 1);
  put('get_standings', standingsApi.getStandings(), 1);
  put('get_teams', scheduleApi.getTeams(), 1);
}

/**
 * The early answer of a read while one is waiting and fresh, else the read
 * itself. An answer sent before the latest "schedule-ready" is not fresh: the
 * import may have changed what it holds.
 */
export function earlyOr<T>(command: string, read: () => Promise<T>): Promise<T> {
  const waiting = early.get(command);
  if (!waiting) return read();
  waiting.claims -= 1;
  if (waiting.claims <= 0) early.delete(command);
  if (Date.now() - waiting.sentAt > EARLY_READ_MAX_AGE_MS || latestReadySeq() > waiting.readySeq) {
    early.delete(command);
    return read();
  }
  return waiting.promise as Promise<T>;
}

/** Drops every answer not taken yet (tests start each case clean). */
export function dropEarlyReads(): void {
  early.clear();
}
