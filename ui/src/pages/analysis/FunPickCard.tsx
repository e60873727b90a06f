import { Button, Card } from 'antd';
import { Check, PartyPopper } from 'lucide-react';
import type { Match } from '../../api/types';
import { PICKS, pickLabel, type Pick } from './analysisRules';

interface Props {
  match: Match;
  teamName: (code: string) => string;
  pick?: string;
  onPick: (pick: Pick) => void;
}

const CHOSEN = {
  border: '2px solid var(--wc-green)',
  background: 'color-mix(in srgb, var(--wc-green) 10%, transparent)',
  color: 'var(--wc-green)',
  fontWeight: 500,
};

/** The private, just-for-fun pick for a match that has not kicked off. */
export function FunPickCard({ match, teamName, pick, onPick }: Props) {
  const label = (p: string) => pickLabel(p, teamName(match.home), teamName(match.away));
  return (
    <Card
      size="small"
      className="lg:col-span-3"
      title={
        <span className="inline-flex items-center gap-2">
          <span className="inline-flex items-center gap-1">
            <PartyPopper size={14} /> 趣味预测
          </span>
          <span className="text-[11px] font-normal text-[var(--text-muted)]">独立娱乐 · 纯虚拟荣誉 · 与 AI 分析无关</span>
        </span>
      }
    >
      <div className="mb-3 text-[12px] text-[var(--text-secondary)]">
        开赛前可改；猜着玩、自娱自乐，不构成任何投注 / 竞猜建议。
      </div>
      <div className="flex flex-wrap gap-2">
        {PICKS.map((p) => (
          <Button
            key={p}
            style={p === pick ? CHOSEN : undefined}
            icon={p === pick ? <Check size={14} /> : undefined}
            aria-pressed={p === pick}
            onClick={() => onPick(p)}
          >
            {label(p)}
          </Button>
        ))}
      </div>
      {pick && (
        <div className="mt-3 text-[12px] text-[var(--text-secondary)]">
          已猜「{label(pick)}」，可在「我的预测」查看战绩。
        </div>
      )}
    </Card>
  );
}
