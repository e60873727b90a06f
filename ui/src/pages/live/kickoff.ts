/**
 * The date and time parts of a shown kickoff ("YYYY-MM-DD HH:MM"); a text
 * that did not parse in the core has no space and is all date.
 */
export function kickoffParts(beijingKickoff: string): { date: string; time: string } {
  const space = beijingKickoff.indexOf(' ');
  return space < 0
    ? { date: beijingKickoff, time: '' }
    : { date: beijingKickoff.slice(0, space), time: beijingKickoff.slice(space + 1) };
}
