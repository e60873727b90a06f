import { Plus, Star } from 'lucide-react';
import { useNavigate } from 'react-router';
import { useTeams } from '../../../match/useTeams';
import { useSpoilerStore } from '../../../stores/spoilerStore';
import { Button } from '../../../widgets/Button';
import { PageRefresh } from '../PageRefresh';
import { Spinner } from '../Spinner';
import { useOpenAnalysis } from '../useOpenAnalysis';
import { CountdownPanel } from './CountdownPanel';
import { FavoriteTeamsWidget } from './FavoriteTeamsWidget';
import { FeaturedMatchCard } from './FeaturedMatchCard';
import { GroupSnapshot } from './GroupSnapshot';
import { snapshotGroup } from './groupSnapshot';
import { TodaySection } from './TodaySection';
import { useOverviewData } from './useOverviewData';

/** The start page: what is on now, what comes next, today's matches, followed teams and one group. */
export function OverviewPage() {
  const { overview, matches, standings, loading, polling } = useOverviewData();
  const { teamName } = useTeams();
  const spoilerFree = useSpoilerStore((s) => s.spoilerFree);
  const openAnalysis = useOpenAnalysis();
  const navigate = useNavigate();

  if (loading && !overview) return <Spinner />;

  const live = (overview?.live.length ?? 0) > 0;
  const featured = overview?.live[0] ?? overview?.nextMatch ?? null;

  return (
    <div className="flex flex-col gap-5">
      <div className="flex justify-end">
        <PageRefresh polling={polling} />
      </div>

      <div className="grid grid-cols-1 gap-4 lg:grid-cols-3">
        {featured ? (
          <FeaturedMatchCard
            match={featured}
            live={live}
            teamName={teamName}
            spoilerFree={spoilerFree}
            onClick={() => openAnalysis(featured.id)}
          />
        ) : (
          <div className="flex min-h-[180px] items-center justify-center rounded-2xl border border-[var(--border-secondary)] bg-[var(--card-2)] text-[var(--text-muted)] lg:col-span-2">
            暂无进行中或即将开始的比赛
          </div>
        )}
        <CountdownPanel next={overview?.nextMatch ?? null} teamName={teamName} />
      </div>

      <TodaySection today={overview?.today ?? []} teamName={teamName} onOpen={openAnalysis} />

      <div className="grid grid-cols-1 gap-4 lg:grid-cols-3">
        <div className="flex flex-col gap-3 rounded-2xl border border-[var(--border)] bg-[var(--card)] p-5">
          <h3 className="m-0 flex items-center gap-1 font-score text-[16px] font-semibold text-[var(--text-primary)]">
            <Star size={16} className="text-[var(--wc-gold)]" />
            {' 我的关注球队'}
          </h3>
          <FavoriteTeamsWidget matches={matches} teamName={teamName} spoilerFree={spoilerFree} />
          <Button block icon={<Plus size={14} />} onClick={() => navigate('/teams')}>
            {' 添加关注'}
          </Button>
        </div>
        <GroupSnapshot group={snapshotGroup(standings, overview)} teamName={teamName} />
      </div>
    </div>
  );
}
