import { Card } from 'antd';
import { ChartColumn, Gauge, Info } from 'lucide-react';
import type { MatchAnalysis } from '../../api/types';
import { strengthShare } from './analysisRules';
import { ProbabilityBar } from './ProbabilityBar';

interface Props {
  analysis: MatchAnalysis;
  teamName: (code: string) => string;
}

function StrengthBar({ homeElo, awayElo }: { homeElo: number; awayElo: number }) {
  const share = strengthShare(homeElo, awayElo);
  return (
    <div className="mb-5">
      <div className="mb-2 flex items-center justify-between text-[12px] text-[var(--text-secondary)]">
        <span className="inline-flex items-center gap-1">
          <Gauge size={14} /> 赛前实力评分 · Elo
        </span>
        <span>评分差 {Math.abs(homeElo - awayElo)}</span>
      </div>
      <div className="flex items-center gap-3">
        <span className="font-score text-[16px] font-bold text-[var(--wc-green)]">{homeElo}</span>
        <div className="flex h-2 flex-1 overflow-hidden rounded-full" data-testid="strength-bar">
          <div style={{ width: `${share}%`, background: 'var(--wc-green)' }} />
          <div style={{ width: `${100 - share}%`, background: 'var(--wc-info)' }} />
        </div>
        <span className="font-score text-[16px] font-bold text-[var(--wc-info)]">{awayElo}</span>
      </div>
    </div>
  );
}

/** The rating model's strength comparison and outcome probabilities. */
export function ProbabilityCard({ analysis: a, teamName }: Props) {
  return (
    <Card
      size="small"
      className="lg:col-span-2"
      title={
        <span className="inline-flex items-center gap-1">
          <ChartColumn size={14} /> 胜负概率测算（资讯参考）
        </span>
      }
      extra={<span className="text-[12px] text-[var(--text-muted)]">基于 Elo 评分模型</span>}
    >
      <StrengthBar homeElo={a.homeElo} awayElo={a.awayElo} />
      <div className="flex flex-col gap-2.5">
        <ProbabilityBar label={`${teamName(a.home)}胜`} flag={a.home} pct={a.homeWinProb} color="var(--wc-green)" />
        <ProbabilityBar label="平局" pct={a.drawProb} color="var(--text-muted)" />
        <ProbabilityBar label={`${teamName(a.away)}胜`} flag={a.away} pct={a.awayWinProb} color="var(--wc-info)" />
      </div>
      <div className="mt-4 inline-flex items-center text-[11px] text-[var(--text-muted)]">
        <Info size={12} /> 概率为统计模型估算，比赛存在偶然性，仅供观赛参考，非投注建议。
      </div>
    </Card>
  );
}
