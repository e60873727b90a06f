import { CalendarCheck, ChevronRight } from 'lucide-react';
import { useNavigate } from 'react-router';
import type { Match } from '../../../api/types';
import { MatchCard } from '../../../match/MatchCard';
import { useLiveNow } from '../../../match/useLiveNow';
import { Button } from '../../../widgets/Button';
import { EmptyState } from '../EmptyState';

interface Props {
  today: Match[];
  teamName: (code: string) => string;
  onOpen: (matchId: number) => void;
}

/** Today's matches in Beijing time, with a way to the full schedule. */
export function TodaySection({ today, teamName, onOpen }: Props) {
  const navigate = useNavigate();
  const now = useLiveNow(today);
  return (
    <section data-testid="today-section">
      <div className="mb-3 flex items-center">
        <h3 className="m-0 flex flex-1 items-center gap-1 font-score text-[16px] font-semibold text-[var(--text-primary)]">
          <CalendarCheck size={16} className="text-[var(--wc-green)]" />
          {' 今日赛程 · 北京时间'}
        </h3>
        <Button variant="link" size="small" className="text-[12px]!" onClick={() => navigate('/schedule')}>
          {'查看全部赛程 '}
          <ChevronRight size={14} />
        </Button>
      </div>
      {today.length > 0 ? (
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-4">
          {today.map((m) => (
            <MatchCard key={m.id} match={m} teamName={teamName} now={now} onClick={() => onOpen(m.id)} />
          ))}
        </div>
      ) : (
        <div className="rounded-xl border border-[var(--border)] bg-[var(--card)] py-6">
          <EmptyState text="今日（北京时间）暂无赛事" />
        </div>
      )}
    </section>
  );
}
