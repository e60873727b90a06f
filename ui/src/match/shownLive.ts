import type { Match } from '../api/types';

/**
 * The longest a match can last from its kickoff: 90 minutes, half time, extra
 * time, a shoot-out and long stoppages come to about 170; 200 leaves room for
 * a delay. The core keeps refreshing a live match this long and leaves a row
 * still stored live after it out of its overview, so the page does the same.
 */
export const LONGEST_MATCH_MS = 200 * 60_000;

/** How often a page renews the time it judges live rows by; its data polls on the same beat. */
export const LIVE_CLOCK_MS = 30_000;

const RFC3339 = /^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(?:[Zz]|([+-])(\d{2}):(\d{2}))$/;
const WITH_SECONDS = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2}):(\d{2})$/;
const WITH_MINUTES = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})$/;

function utcMs(fields: (string | undefined)[], fraction = '', offsetMinutes = 0): number | undefined {
  const [year, month, day, hour, minute, second = 0] = fields.map(Number);
  if (hour > 23 || minute > 59 || second > 59) return undefined;
  const at = new Date(0);
  // setUTCFullYear keeps years below 100 as they are, unlike Date.UTC.
  at.setUTCFullYear(year, month - 1, day);
  if (at.getUTCFullYear() !== year || at.getUTCMonth() !== month - 1 || at.getUTCDate() !== day) return undefined;
  const millis = Number(fraction.slice(0, 3).padEnd(3, '0'));
  return at.getTime() + ((hour * 60 + minute - offsetMinutes) * 60 + second) * 1000 + millis;
}

/**
 * The instant of a stored kickoff text, read as the core reads it: RFC 3339,
 * or a zone-less "YYYY-MM-DD[T ]HH:MM:SS" / "YYYY-MM-DDTHH:MM" taken as UTC,
 * with every field range-checked. Anything else is undefined (the browser's
 * own date parser would take more, and a zone-less text as local time).
 */
export function kickoffInstantMs(text: string): number | undefined {
  const trimmed = text.trim();
  const rfc = RFC3339.exec(trimmed);
  if (rfc) {
    const [, y, mo, d, h, mi, s, fraction, sign, oh, om] = rfc;
    if (sign && (Number(oh) > 23 || Number(om) > 59)) return undefined;
    const offset = sign ? (sign === '-' ? -1 : 1) * (Number(oh) * 60 + Number(om)) : 0;
    return utcMs([y, mo, d, h, mi, s], fraction, offset);
  }
  const naive = WITH_SECONDS.exec(trimmed) ?? WITH_MINUTES.exec(trimmed);
  return naive ? utcMs(naive.slice(1)) : undefined;
}

/**
 * Whether the page shows a match as being played at `nowMs`: it is stored
 * live, and its kickoff is not more than LONGEST_MATCH_MS ago. A kickoff that
 * does not parse proves nothing, so the stored status stands.
 */
export function isShownLive(match: Match, nowMs: number): boolean {
  if (match.status !== 'LIVE') return false;
  const kickoff = kickoffInstantMs(match.utcKickoff);
  return kickoff === undefined || nowMs <= kickoff + LONGEST_MATCH_MS;
}

/** A row still stored live after the longest match: its refresh stopped, its score is the last one stored. */
export const isStaleLive = (match: Match, nowMs: number): boolean =>
  match.status === 'LIVE' && !isShownLive(match, nowMs);
