import { attachLivePulse } from './livePulse';

/** The small pulsing red marker of a match being played; every one pulses in step with the others. */
export function LiveDot() {
  return <span ref={attachLivePulse} className="live-dot inline-block h-1.5 w-1.5 shrink-0 rounded-full bg-[var(--wc-red)]" />;
}
