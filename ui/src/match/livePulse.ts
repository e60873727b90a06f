/**
 * The pulse of the live marker (class `live-dot`): opacity 1 → 0.35 → 1 once
 * every 1.1 s, drawn in PULSE_STEPS discrete steps by one page-wide timer that
 * writes the opacity of every attached marker.
 *
 * Not a CSS animation: under software rendering WebKit ticks an infinite
 * animation at the display's frame rate, re-resolving style and repainting
 * every frame even when the animation is stepped, which kept a fifth of a
 * core busy for as long as a match was on screen. Each step is a drawing pass
 * of its own, about 3 ms of CPU across the processes however small the dots,
 * and with a match live the pulse is most of what an open window costs, so
 * the steps are as few as still read as a pulse: three a period, fading from
 * the top through halfway to the minimum on the ease-in-out curve, then back
 * to the top.
 *
 * A step due within PULSE_SHARE_MS of a per-second text's turn (the clock, a
 * countdown; see pageTicks) is drawn in that turn's pass instead of one of its
 * own: the steps stay evenly timed on average and keep their order, each one
 * at most PULSE_SHARE_MS early or late.
 *
 * The timer runs only while a marker is attached, the document is visible and
 * the desktop does not ask for reduced motion; under reduced motion every
 * marker stays fully opaque. Framework-free, so any window's page can use it.
 */

import { shareTurnNear } from './pageTicks';

export const PULSE_PERIOD_MS = 1100;
export const PULSE_STEPS = 3;
export const PULSE_STEP_MS = Math.round(PULSE_PERIOD_MS / PULSE_STEPS);
export const PULSE_MIN_OPACITY = 0.35;
/**
 * The top of the pulse, which shows as full opacity. A marker that went back
 * to exactly 1 would leave and re-enter its own translucent layer each period,
 * and WebKit repaints the whole enclosing layer for that (measured: four times
 * the CPU of the pulse itself); below 1 only the dot is repainted.
 */
export const PULSE_TOP_OPACITY = 0.999;
/**
 * How far a step may move to share a text's drawing pass: under half a step,
 * so that two steps never fall in one pass and every level shows.
 */
export const PULSE_SHARE_MS = 180;
const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

/**
 * The opacity of step `step` of a period: from the top at step 0 down an
 * ease-in-out (cosine) curve to PULSE_MIN_OPACITY at the last step, evenly
 * spaced in time along the way down; the next period starts at the top again.
 */
export function pulseOpacity(step: number): number {
  const index = ((step % PULSE_STEPS) + PULSE_STEPS) % PULSE_STEPS;
  const phase = index / (PULSE_STEPS - 1) / 2;
  const depth = (1 - Math.cos(2 * Math.PI * phase)) / 2;
  return Math.min(PULSE_TOP_OPACITY, Math.round((1 - (1 - PULSE_MIN_OPACITY) * depth) * 1000) / 1000);
}

const markers = new Set<HTMLElement>();
let step = 0;
let running = false;
/** Bumped whenever the pulse stops, so a step already handed to a text's turn does nothing. */
let generation = 0;
/** The Date.now() the next step is due, on the even beat. */
let dueAt = 0;
let timer: ReturnType<typeof setTimeout> | undefined;
let motion: MediaQueryList | undefined;

const reducedMotion = () => motion?.matches === true;

function paint(opacity: number) {
  const value = String(opacity);
  for (const marker of markers) marker.style.opacity = value;
}

function planStep() {
  const mine = generation;
  const run = () => {
    if (mine !== generation) return;
    timer = undefined;
    step = (step + 1) % PULSE_STEPS;
    paint(pulseOpacity(step));
    dueAt += PULSE_STEP_MS;
    // Far behind (a busy page, a machine back from sleep): take up the beat from now.
    if (dueAt < Date.now()) dueAt = Date.now() + PULSE_STEP_MS;
    planStep();
  };
  if (!shareTurnNear(dueAt, PULSE_SHARE_MS, run)) timer = setTimeout(run, Math.max(0, dueAt - Date.now()));
}

/** Starts or stops the steps to match the markers, the document's visibility and the motion setting. */
function sync() {
  const wanted = markers.size > 0 && !document.hidden && !reducedMotion();
  if (wanted && !running) {
    running = true;
    dueAt = Date.now() + PULSE_STEP_MS;
    planStep();
  } else if (!wanted && running) {
    running = false;
    generation += 1;
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  }
  if (reducedMotion()) {
    step = 0;
    paint(1);
  }
}

function listen() {
  motion = typeof window.matchMedia === 'function' ? window.matchMedia(REDUCED_MOTION) : undefined;
  motion?.addEventListener('change', sync);
  document.addEventListener('visibilitychange', sync);
}

function unlisten() {
  motion?.removeEventListener('change', sync);
  motion = undefined;
  document.removeEventListener('visibilitychange', sync);
}

/**
 * Makes `marker` pulse with every other marker, in step with them, and returns
 * the function that lets it go (a React 19 ref callback can return it as is).
 */
export function attachLivePulse(marker: HTMLElement): () => void {
  if (markers.size === 0) listen();
  markers.add(marker);
  marker.style.opacity = String(reducedMotion() ? 1 : pulseOpacity(step));
  sync();
  return () => {
    if (!markers.delete(marker)) return;
    if (markers.size === 0) {
      unlisten();
      step = 0;
    }
    sync();
  };
}
