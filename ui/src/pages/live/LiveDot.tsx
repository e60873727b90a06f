/** The small pulsing red marker of a match being played. */
export function LiveDot() {
  return <span className="live-dot inline-block h-1.5 w-1.5 shrink-0 rounded-full bg-[var(--wc-red)]" />;
}
