import { Clock } from 'lucide-react';
import { TickingText } from '../match/TickingText';
import { formatBeijingTime } from './beijingTime';

function clockText(second: number): string {
  try {
    return formatBeijingTime(new Date(second));
  } catch {
    return '00:00:00';
  }
}

export function BeijingClock() {
  return (
    <div className="flex items-center gap-2 rounded-lg border border-[var(--border)] bg-[var(--card)] px-3 py-1">
      <Clock size={16} className="text-[var(--wc-green)]" />
      <div className="leading-none">
        <TickingText
          textAt={clockText}
          className="font-score h-4 w-[4.5em] text-[16px] font-semibold tabular-nums text-[var(--text-primary)]"
          testId="beijing-clock"
        />
        <div className="mt-0.5 text-[9px] text-[var(--text-muted)]">北京时间 UTC+8</div>
      </div>
    </div>
  );
}
