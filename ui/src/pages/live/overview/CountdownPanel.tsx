import { useCallback } from 'react';
import { AlarmClock, PictureInPicture2 } from 'lucide-react';
import { tickerApi } from '../../../api/commands';
import { errorMessage } from '../../../api/errors';
import type { Match } from '../../../api/types';
import { formatCountdown } from '../../../match/countdown';
import { TeamFlag } from '../../../match/TeamFlag';
import { COUNTDOWN_PHASE_MS } from '../../../match/pageTicks';
import { TickingText } from '../../../match/TickingText';
import { Button } from '../../../widgets/Button';
import { toast } from '../../../widgets/toast';

const FLAG = { width: 48, height: 32 };

async function toggleTicker() {
  try {
    await tickerApi.toggleTicker();
  } catch (err) {
    void toast.error(`悬浮条切换失败：${errorMessage(err)}`);
  }
}

function Team({ code, name }: { code: string; name: string }) {
  return (
    <div className="flex min-w-0 flex-1 flex-col items-center gap-1.5">
      <TeamFlag code={code} size={FLAG} />
      <span className="max-w-full truncate text-[13px] text-[var(--text-primary)]" title={name}>
        {name}
      </span>
    </div>
  );
}

function Countdown({ match }: { match: Match }) {
  const kickoff = Date.parse(match.utcKickoff);
  const textAt = useCallback((second: number) => formatCountdown(kickoff - second), [kickoff]);
  return (
    <TickingText
      textAt={textAt}
      phaseMs={COUNTDOWN_PHASE_MS}
      className="font-score h-[1.5em] w-full text-[30px] leading-[1.5] font-bold tabular-nums text-[var(--wc-gold)]"
      testId="countdown"
    />
  );
}

/** Time left until the next kickoff, and the switch for the floating score strip. */
export function CountdownPanel({ next, teamName }: { next: Match | null; teamName: (code: string) => string }) {
  return (
    <div
      className="flex flex-col rounded-2xl border border-[var(--border-secondary)] bg-[var(--card-2)] p-5"
      data-testid="countdown-panel"
    >
      <div className="flex items-center gap-1 font-score text-[15px] font-semibold text-[var(--text-primary)]">
        <AlarmClock size={16} className="text-[var(--wc-gold)]" />
        {' 下一场倒计时'}
      </div>
      <div className="flex flex-1 flex-col items-center justify-center gap-2 py-4 text-center">
        {next ? (
          <>
            <div className="flex w-full items-center gap-3">
              <Team code={next.home} name={teamName(next.home)} />
              <span className="font-score text-[16px] font-bold text-[var(--text-muted)]">VS</span>
              <Team code={next.away} name={teamName(next.away)} />
            </div>
            {/* In a narrow panel the line breaks before the kickoff, never between its date and time. */}
            <div className="text-[12px] text-[var(--text-muted)]" data-testid="countdown-kickoff">
              {'距开赛（北京时间 '}
              <span className="whitespace-nowrap">{`${next.beijingKickoff}）`}</span>
            </div>
            <Countdown match={next} />
          </>
        ) : (
          <span className="text-[var(--text-muted)]">暂无即将开始的比赛</span>
        )}
      </div>
      <Button
        block
        icon={<PictureInPicture2 size={14} />}
        onClick={() => void toggleTicker()}
        style={{
          color: 'var(--wc-green)',
          background: 'color-mix(in srgb, var(--wc-green) 15%, transparent)',
          borderColor: 'color-mix(in srgb, var(--wc-green) 30%, transparent)',
        }}
      >
        {' 悬浮比分条'}
      </Button>
    </div>
  );
}
