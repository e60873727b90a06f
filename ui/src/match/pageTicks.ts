/**
 * The once-a-second texts of the page (the header clock, countdowns): every
 * listener of one phase is called in one timer callback when the wall-clock
 * second turns (plus its phase), while the document is visible.
 *
 * Why phases: the header clock and a countdown further down both change each
 * second, and changed in the same callback they cost far more than apart
 * (measured with a match live on the overview: 4.3 % of a core against 2.6 %
 * for the whole page; two small distant changes elsewhere do not show this, so
 * it is a matter of these two boxes, not of distance alone). So the clock
 * turns on the second and countdowns half a second later, each in a drawing
 * pass of its own.
 *
 * Other small changes due near a turn can share its pass (`shareTurnNear`):
 * the live marker's pulse steps do, since a dot repainted with a text costs
 * next to nothing while a pass of its own costs about 3 ms of CPU.
 *
 * Framework-free; TickingText is the React side.
 */

const SECOND_MS = 1000;

/** The header clock turns exactly on the second. */
export const CLOCK_PHASE_MS = 0;
/** Countdowns turn half a second after the clock, in a drawing pass of their own. */
export const COUNTDOWN_PHASE_MS = 500;

interface Phase {
  listeners: Set<() => void>;
  timer?: ReturnType<typeof setTimeout>;
  /** The Date.now() of the next turn, the one the timer is set for. */
  at?: number;
  /** Work to run in a turn's callback, before the listeners, by the Date.now() of that turn. */
  sharing: Map<number, (() => void)[]>;
}

const phases = new Map<number, Phase>();
let listening = false;

/** The wall-clock second the texts of `phase` show now (a Date.now() value on a whole second). */
export function currentSecond(phaseMs = CLOCK_PHASE_MS): number {
  return Math.floor((Date.now() - phaseMs) / SECOND_MS) * SECOND_MS;
}

function schedule(phaseMs: number, phase: Phase) {
  if (phase.timer !== undefined) clearTimeout(phase.timer);
  phase.timer = undefined;
  const at = phase.listeners.size === 0 || document.hidden ? undefined : currentSecond(phaseMs) + SECOND_MS + phaseMs;
  phase.at = at;
  // Work shared with a turn that will not come (the last listener gone, the page hidden, the
  // system clock moved) still runs, at once, rather than never.
  const orphans: (() => void)[] = [];
  for (const [turn, jobs] of phase.sharing) {
    if (at !== undefined && turn >= at && turn <= at + SECOND_MS) continue;
    orphans.push(...jobs);
    phase.sharing.delete(turn);
  }
  if (orphans.length > 0) setTimeout(() => orphans.forEach((job) => job()), 0);
  if (at === undefined) return;
  phase.timer = setTimeout(() => fire(phaseMs, phase, at), Math.max(0, at - Date.now()));
}

function fire(phaseMs: number, phase: Phase, at: number) {
  phase.timer = undefined;
  // A timer may wake a little before its time; the second must really have turned,
  // or a clock would show the second it is about to leave for another second.
  if (Date.now() >= at) {
    const shared = phase.sharing.get(at) ?? [];
    phase.sharing.delete(at);
    shared.forEach((job) => job());
    announce(phase);
  }
  schedule(phaseMs, phase);
}

/**
 * Runs `job` in the callback of the turn due within `withinMs` of `at` (a
 * Date.now() time), so that what it changes is drawn in that turn's pass, and
 * returns true; returns false, leaving the caller to time its work itself,
 * when no turn is due that near. Of two phases near enough, the nearer takes it.
 * The turn may be the one after the next: a timer woken late leaves its phase's
 * next turn behind the present for a moment.
 */
export function shareTurnNear(at: number, withinMs: number, job: () => void): boolean {
  let nearest: { phase: Phase; turn: number } | undefined;
  let gap = Infinity;
  for (const [phaseMs, phase] of phases) {
    if (phase.at === undefined) continue;
    const turn = Math.round((at - phaseMs) / SECOND_MS) * SECOND_MS + phaseMs;
    const distance = Math.abs(turn - at);
    if (turn >= phase.at && turn <= phase.at + SECOND_MS && distance <= withinMs && distance < gap) {
      nearest = { phase, turn };
      gap = distance;
    }
  }
  if (!nearest) return false;
  const { phase, turn } = nearest;
  phase.sharing.set(turn, [...(phase.sharing.get(turn) ?? []), job]);
  return true;
}

function announce(phase: Phase) {
  for (const listener of [...phase.listeners]) listener();
}

function onVisibility() {
  for (const [phaseMs, phase] of phases) {
    // Shown again: the texts catch up at once rather than at their next second.
    if (!document.hidden) announce(phase);
    schedule(phaseMs, phase);
  }
}

function syncVisibilityListener() {
  const wanted = phases.size > 0;
  if (wanted && !listening) document.addEventListener('visibilitychange', onVisibility);
  if (!wanted && listening) document.removeEventListener('visibilitychange', onVisibility);
  listening = wanted;
}

/**
 * Calls `listener` whenever the wall-clock second turns, `phaseMs` after it,
 * while the document is visible, and once when it is shown again; returns the
 * function that stops it.
 */
export function onEverySecond(listener: () => void, phaseMs = CLOCK_PHASE_MS): () => void {
  let phase = phases.get(phaseMs);
  if (!phase) {
    phase = { listeners: new Set(), sharing: new Map() };
    phases.set(phaseMs, phase);
  }
  const first = phase.listeners.size === 0;
  phase.listeners.add(listener);
  syncVisibilityListener();
  if (first) schedule(phaseMs, phase);
  return () => {
    const current = phases.get(phaseMs);
    if (!current?.listeners.delete(listener)) return;
    if (current.listeners.size === 0) {
      schedule(phaseMs, current);
      phases.delete(phaseMs);
    }
    syncVisibilityListener();
  };
}
