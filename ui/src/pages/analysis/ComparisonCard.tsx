import { Card } from 'antd';
import { Scale } from 'lucide-react';
import type { MatchAnalysis } from '../../api/types';
import { barWidth, comparisonScale } from './analysisRules';

/** The side-by-side numbers, all rows on one scale, and the core's note on the method. */
export function ComparisonCard({ analysis }: { analysis: MatchAnalysis }) {
  const rows = analysis.comparisons;
  const scale = comparisonScale(rows);
  return (
    <Card
      size="small"
      title={
        <span className="inline-flex items-center gap-1">
          <Scale size={14} /> 数据对比
        </span>
      }
    >
      <div className="flex flex-col gap-3">
        {rows.map((row) => (
          <div key={row.label} data-testid="comparison-row">
            <div className="mb-1 flex items-center justify-between text-[12px]">
              <span className="font-score font-bold text-[var(--wc-green)]">{row.home}</span>
              <span className="text-[var(--text-muted)]">{row.label}</span>
              <span className="font-score font-bold text-[var(--wc-info)]">{row.away}</span>
            </div>
            <div className="flex gap-1">
              <div className="flex h-2 flex-1 justify-end">
                <div className="rounded-l-full" style={{ width: `${barWidth(row.home, scale)}%`, background: 'var(--wc-green)' }} />
              </div>
              <div className="flex h-2 flex-1 justify-start">
                <div className="rounded-r-full" style={{ width: `${barWidth(row.away, scale)}%`, background: 'var(--wc-info)' }} />
              </div>
            </div>
          </div>
        ))}
      </div>
      <div className="mt-4 text-[11px] text-[var(--text-muted)]">{analysis.note}</div>
    </Card>
  );
}
