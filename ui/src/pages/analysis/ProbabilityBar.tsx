import { TeamFlag } from '../../match/TeamFlag';
import { probabilityText } from './analysisRules';

const SMALL_FLAG = { width: 20, height: 14 };

interface Props {
  label: string;
  flag?: string;
  pct: number;
  color: string;
}

/** One outcome's probability as a labelled bar. */
export function ProbabilityBar({ label, flag, pct, color }: Props) {
  const text = probabilityText(pct);
  return (
    <div className="flex items-center gap-3" data-testid="probability-bar">
      <div className="flex w-24 shrink-0 items-center gap-1.5 text-[12px]">
        {flag && <TeamFlag code={flag} size={SMALL_FLAG} />}
        <span className="min-w-0 truncate" title={label}>
          {label}
        </span>
      </div>
      <div className="h-6 flex-1 overflow-hidden rounded-md bg-[var(--card-2)]">
        <div
          className="flex h-full items-center justify-end rounded-md pr-2 text-[11px] font-bold"
          style={{ width: `${pct}%`, background: color, color: '#0a0f0d' }}
        >
          {text}
        </div>
      </div>
    </div>
  );
}
