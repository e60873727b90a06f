import { Card, Table } from 'antd';
import { History } from 'lucide-react';
import type { Match, Prediction } from '../../api/types';
import { useSpoilerStore } from '../../stores/spoilerStore';
import { Chip } from './Chip';
import { pickLabel } from './predictionRules';

interface Props {
  revealed: Match[];
  predictions: Map<number, Prediction>;
  teamName: (code: string) => string;
}

export function RevealedSection({ revealed, predictions, teamName }: Props) {
  const spoilerFree = useSpoilerStore((s) => s.spoilerFree);
  const actualText = (p: Prediction | undefined) => {
    if (spoilerFree) return '··';
    return p?.actual ? pickLabel(p.actual) : '—';
  };
  const title = (
    <span className="flex items-center">
      <History size={16} className="text-[var(--wc-green)]" />
      {' 已揭晓的预测'}
    </span>
  );
  return (
    <Card title={title} data-testid="revealed-section">
      <Table<Match>
        rowKey="id"
        size="small"
        pagination={false}
        dataSource={revealed}
        scroll={{ x: 460, y: 360 }}
        sticky
        locale={{ emptyText: '还没有揭晓的预测，去上面猜一场吧～' }}
        columns={[
          // One line, cut short with the whole pairing as hover title when a side is a long placeholder.
          { title: '比赛', key: 'match', ellipsis: true, render: (_, m) => `${teamName(m.home)} vs ${teamName(m.away)}` },
          { title: '我的预测', key: 'pick', render: (_, m) => pickLabel(predictions.get(m.id)?.pick ?? '') },
          { title: '实际结果', key: 'actual', render: (_, m) => actualText(predictions.get(m.id)) },
          {
            title: '是否猜中',
            key: 'correct',
            // The hit chip stays visible in spoiler-free mode; only the result itself is hidden.
            render: (_, m) =>
              predictions.get(m.id)?.correct ? (
                <Chip text="✓ 猜中" color="var(--wc-green)" />
              ) : (
                <Chip text="✗ 未中" color="var(--text-muted)" />
              ),
          },
        ]}
      />
    </Card>
  );
}
