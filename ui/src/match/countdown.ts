const pad2 = (n: number) => String(n).padStart(2, '0');

/** The parts of a positive duration, each at least two digits wide. */
export function countdownParts(ms: number): [string, string, string] {
  const s = Math.floor(ms / 1000);
  return [pad2(Math.floor(s / 3600)), pad2(Math.floor((s % 3600) / 60)), pad2(s % 60)];
}

/** "HH : MM : SS" until kickoff; hours may grow past two digits. */
export function formatCountdown(ms: number): string {
  return ms <= 0 ? '即将开始' : countdownParts(ms).join(' : ');
}
