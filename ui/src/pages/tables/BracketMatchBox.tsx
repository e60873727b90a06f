import type { Match } from '../../api/types';
import { TeamFlag } from '../../match/TeamFlag';
import { bracketSides, type BracketSideView } from './tableRules';

const BRACKET_FLAG = { width: 20, height: 14 };

interface Props {
  match: Match;
  teamName: (code: string) => string;
  spoilerFree: boolean;
  final: boolean;
}

function SideRow({ code, name, view }: { code: string; name: string; view: BracketSideView }) {
  return (
    <div className="flex items-center gap-2" data-winner={view.winner || undefined}>
      <TeamFlag code={code} size={BRACKET_FLAG} />
      <span className="min-w-0 flex-1 truncate text-[14px]" style={{ color: view.nameColor }} title={name}>
        {name}
      </span>
      <span className="font-score font-bold tabular-nums" style={{ color: view.scoreColor }} data-score="">
        {view.score}
      </span>
    </div>
  );
}

/** One knockout slot: both sides with their scores, the final in gold with its venue. */
export function BracketMatchBox({ match, teamName, spoilerFree, final }: Props) {
  const sides = bracketSides(match, spoilerFree);
  const rows = (
    <div className={`flex flex-col ${final ? 'gap-2' : 'gap-1.5'}`}>
      <SideRow code={match.home} name={teamName(match.home)} view={sides.home} />
      <SideRow code={match.away} name={teamName(match.away)} view={sides.away} />
    </div>
  );
  if (!final) {
    return (
      <div className="w-[180px] rounded-lg border border-[var(--border)] bg-[var(--card)] p-3" data-match={match.id}>
        {rows}
      </div>
    );
  }
  return (
    <div
      className="w-[200px] rounded-xl border border-[var(--wc-gold)] p-4"
      style={{ background: 'linear-gradient(160deg, rgba(245,197,24,.12), rgba(245,197,24,.02))' }}
      data-match={match.id}
    >
      {rows}
      {match.venue && (
        <div className="mt-2 text-center text-[10px] tracking-wider text-[var(--wc-gold)]">{match.venue}</div>
      )}
    </div>
  );
}
