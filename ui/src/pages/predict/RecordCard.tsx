import { Card } from 'antd';
import { Sparkles, Trophy } from 'lucide-react';
import type { AiTrackRecord, PredictionStats } from '../../api/types';
import { virtualTitle } from './predictionRules';
import { StatTile } from './StatTile';

interface Props {
  stats: PredictionStats | null;
  trackRecord: AiTrackRecord | null;
}

export function RecordCard({ stats, trackRecord }: Props) {
  return (
    <Card
      data-testid="record-card"
      // Title and virtual title share one wrapping row: in a narrow card the virtual title
      // moves to a line of its own instead of running into the title.
      title={
        <span className="flex flex-wrap items-center gap-x-3 gap-y-1 py-2" data-testid="record-head">
          <span className="flex items-center gap-1">
            <Trophy size={16} className="shrink-0 text-[var(--wc-gold)]" />
            我的战绩
          </span>
          <span className="ms-auto text-[12px] font-normal text-[var(--text-secondary)]">
            {'虚拟称号 · '}
            <span className="font-semibold text-[var(--wc-gold)]">{virtualTitle(stats)}</span>
          </span>
        </span>
      }
    >
      <div className="text-center">
        <div className="font-score text-[40px] leading-tight font-bold tabular-nums" data-testid="hit-rate">
          {stats?.hitRate ?? 0}%
        </div>
        <div className="text-[12px] text-[var(--text-muted)]">预测命中率</div>
      </div>
      <div className="mt-4 grid grid-cols-3 gap-2">
        <StatTile value={stats?.revealed ?? 0} label="已猜" />
        <StatTile value={stats?.hits ?? 0} label="猜对" color="var(--wc-green)" />
        <StatTile value={stats?.bestStreak ?? 0} label="最长连胜" color="var(--wc-gold)" />
      </div>
      {stats && stats.pending > 0 && (
        <div className="mt-3 text-center text-[12px] text-[var(--text-secondary)]">{stats.pending} 场待揭晓</div>
      )}
      {trackRecord && trackRecord.revealed > 0 && (
        <div className="mt-3 flex items-center justify-center gap-1 text-[12px] text-[var(--text-secondary)]" data-testid="ai-track">
          <Sparkles size={12} className="text-[var(--wc-gold)]" />
          {' AI 命中率（同口径回测）'}
          <b className="text-[var(--wc-gold)]">{trackRecord.hitRate}%</b>
          <span>（{trackRecord.hits}/{trackRecord.revealed}）</span>
        </div>
      )}
    </Card>
  );
}
