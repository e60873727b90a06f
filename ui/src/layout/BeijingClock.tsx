import { useEffect, useState } from 'react';
import { Clock } from 'lucide-react';
import { formatBeijingTime } from './beijingTime';

export const CLOCK_TICK_MS = 1000;

export function BeijingClock() {
  const [text, setText] = useState('00:00:00');
  useEffect(() => {
    const tick = () => {
      try {
        setText(formatBeijingTime(new Date()));
      } catch {
        // Keep the previous text.
      }
    };
    tick();
    const timer = setInterval(tick, CLOCK_TICK_MS);
    return () => clearInterval(timer);
  }, []);

  return (
    <div className="flex items-center gap-2 rounded-lg border border-[var(--border)] bg-[var(--card)] px-3 py-1">
      <Clock size={16} className="text-[var(--wc-green)]" />
      <div className="leading-none">
        <div className="ticking-text font-score h-4 w-[4.5em] text-[16px] font-semibold tabular-nums text-[var(--text-primary)]" data-testid="beijing-clock">
          {text}
        </div>
        <div className="mt-0.5 text-[9px] text-[var(--text-muted)]">北京时间 UTC+8</div>
      </div>
    </div>
  );
}
