import { useCallback, useState } from 'react';
import { Network, Trophy } from 'lucide-react';
import { bracketApi } from '../../api/commands';
import type { BracketRound } from '../../api/types';
import { PollingRefresh } from '../../match/PollingRefresh';
import { keepIfSame } from '../../match/sameData';
import { usePolling } from '../../match/usePolling';
import { useTeams } from '../../match/useTeams';
import { useSpoilerStore } from '../../stores/spoilerStore';
import { BracketMatchBox } from './BracketMatchBox';
import { EmptyNote } from './EmptyNote';
import { PageSpinner } from './PageSpinner';
import { TABLE_POLL_HINT, TABLE_POLL_MS } from './tableRules';

/** The knockout rounds side by side, refreshed every 30 s and whenever a new schedule arrives. */
export function BracketPage() {
  const { teamName } = useTeams();
  const spoilerFree = useSpoilerStore((s) => s.spoilerFree);
  const [rounds, setRounds] = useState<BracketRound[]>([]);
  const [loading, setLoading] = useState(true);

  const fetchBracket = useCallback(async () => {
    try {
      const fresh = await bracketApi.getBracket();
      setRounds((shown) => keepIfSame(shown, fresh));
    } catch {
      // Keep the bracket shown; the next run tries again.
    } finally {
      setLoading(false);
    }
  }, []);
  const polling = usePolling(fetchBracket, TABLE_POLL_MS, 'schedule-ready');

  return (
    <div className="flex h-full flex-col gap-5">
      <div className="flex flex-wrap items-center gap-2">
        <Network size={18} className="text-[var(--wc-gold)]" />
        <span className="font-score text-[16px] font-semibold text-[var(--text-primary)]">淘汰赛对阵图</span>
        <span className="text-[12px] text-[var(--text-muted)]">· 小组赛结束后自动填入晋级球队</span>
        <PollingRefresh
          className="ml-auto"
          polling={polling}
          hint={TABLE_POLL_HINT}
        />
      </div>
      {loading ? (
        <PageSpinner />
      ) : rounds.length > 0 ? (
        // The rounds scroll in a box that ends at the content area's bottom: with the page
        // scrolling instead, the sideways scroll bar would sit below the tallest round's
        // last match, out of sight, and the later rounds out of reach.
        <div className="min-h-[280px] flex-1 overflow-auto pb-2" data-testid="bracket-rounds">
          <div className="flex w-max gap-6">
            {rounds.map((round) => {
              const final = round.stage === 'final';
              return (
                <div key={round.stage} className="flex shrink-0 flex-col gap-3" data-stage={round.stage}>
                  <div
                    className="flex items-center gap-1 text-[11px] tracking-wider"
                    style={{ color: final ? 'var(--wc-gold)' : 'var(--text-muted)' }}
                  >
                    {final && <Trophy size={12} />}
                    {round.stageLabel}
                  </div>
                  <div className="flex flex-1 flex-col justify-around gap-4">
                    {round.matches.map((m) => (
                      <BracketMatchBox key={m.id} match={m} teamName={teamName} spoilerFree={spoilerFree} final={final} />
                    ))}
                  </div>
                </div>
              );
            })}
          </div>
        </div>
      ) : (
        <EmptyNote text="淘汰赛尚未开始（小组赛结束后自动生成对阵）" />
      )}
    </div>
  );
}
