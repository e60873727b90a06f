import { latestOutcomes, listen, type NativeEvent, type Unlisten } from '../bridge/native';
import { scheduleApi } from './commands';
import type { ScheduleOutcome } from './types';

const READY = 'schedule-ready';
const EVENTS = [READY, 'schedule-error'] as const;
/** The import's topic among the outcomes the document-start script hands over. */
const TOPIC = 'schedule';

type Subscriber = (outcome: ScheduleOutcome) => void;

let latest: ScheduleOutcome | null = null;
/** The number of the latest "schedule-ready": data read after it is current. */
let readySeq = 0;
let seeded = false;
let holders = 0;
let stopWatching: (() => void) | null = null;
const subscribers = new Set<Subscriber>();

function readOutcome(value: unknown): ScheduleOutcome | null {
  if (typeof value !== 'object' || value === null) return null;
  const { seq, event, payload } = value as Record<string, unknown>;
  if (typeof seq !== 'number' || !(EVENTS as readonly unknown[]).includes(event)) return null;
  return { seq, event: event as ScheduleOutcome['event'], payload };
}

/** Keeps an outcome newer than every one known and tells the subscribers; older ones are dropped. */
function take(outcome: ScheduleOutcome) {
  if (latest && outcome.seq <= latest.seq) return;
  latest = outcome;
  if (outcome.event === READY) readySeq = outcome.seq;
  for (const cb of [...subscribers]) cb(outcome);
}

function onEvent(e: NativeEvent) {
  // The core numbers every outcome event; one without a number is newer than anything known.
  const seq = typeof e.seq === 'number' ? e.seq : (latest?.seq ?? 0) + 1;
  take({ seq, event: e.event as ScheduleOutcome['event'], payload: e.payload });
}

function start() {
  if (!seeded) {
    seeded = true;
    const handed = readOutcome(latestOutcomes()[TOPIC]);
    if (handed) take(handed);
  }
  let active = true;
  const stops: Unlisten[] = [];
  const keep = (stop: Unlisten) => (active ? stops.push(stop) : stop());
  // Once both listeners are in place the core's latest outcome is asked for: one sent after the
  // page loaded but before it listened arrives this way, and whatever follows as an event.
  // A listener of its own each time, so that a late release of an earlier watch cannot take it.
  void Promise.all(EVENTS.map((name) => listen(name, (e) => onEvent(e)).then(keep)))
    .then(() => (active ? scheduleApi.getScheduleOutcome() : null))
    .then((answer) => {
      const outcome = active ? readOutcome(answer) : null;
      if (outcome) take(outcome);
    })
    .catch(() => {});
  stopWatching = () => {
    active = false;
    stops.splice(0).forEach((stop) => stop());
  };
}

/**
 * Follows the schedule import's outcome while anyone holds the watch: what the
 * page was handed at load, every event, and the core's latest once listening,
 * so that no order of sending and listening loses one. Returns the release.
 */
export function watchScheduleOutcome(): () => void {
  if (holders++ === 0) start();
  let held = true;
  return () => {
    if (!held) return;
    held = false;
    if (--holders === 0) {
      stopWatching?.();
      stopWatching = null;
    }
  };
}

/** The number of the latest "schedule-ready" known; 0 before any. */
export function latestReadySeq(): number {
  return readySeq;
}

function subscribe(cb: Subscriber): () => void {
  const release = watchScheduleOutcome();
  subscribers.add(cb);
  return () => {
    subscribers.delete(cb);
    release();
  };
}

/**
 * Calls `cb` with every new outcome, and at once with the latest known when it
 * is newer than `since` (0: whatever it is). Returns the unsubscribe.
 */
export function onScheduleOutcome(cb: Subscriber, since = 0): () => void {
  const stop = subscribe(cb);
  if (latest && latest.seq > since) cb(latest);
  return stop;
}

/**
 * Calls `refresh` whenever the stored schedule changes after data read at
 * `since` (the `latestReadySeq` of that read, by default now): at once when a
 * newer "schedule-ready" is already known, and on every one that follows.
 */
export function onScheduleReady(refresh: () => void, since = latestReadySeq()): () => void {
  const stop = subscribe((outcome) => {
    if (outcome.event === READY) refresh();
  });
  if (readySeq > since) refresh();
  return stop;
}

/** Forgets every outcome and subscriber (tests start each case clean). */
export function resetScheduleOutcome(): void {
  stopWatching?.();
  stopWatching = null;
  holders = 0;
  latest = null;
  readySeq = 0;
  seeded = false;
  subscribers.clear();
}
