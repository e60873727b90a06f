import { Button, Card, Table } from 'antd';
import { Hourglass, RefreshCw } from 'lucide-react';
import { useNavigate } from 'react-router';
import type { Match, Prediction } from '../../api/types';
import { isShownLive } from '../../match/shownLive';
import { useLiveNow } from '../../match/useLiveNow';
import { Chip } from './Chip';
import { pickLabel } from './predictionRules';

interface Props {
  pending: Match[];
  predictions: Map<number, Prediction>;
  overdueCount: number;
  hasToken: boolean | null;
  refreshing: boolean;
  onRefresh: () => void;
  teamName: (code: string) => string;
}

function TokenNotice({ count }: { count: number }) {
  const navigate = useNavigate();
  return (
    <div
      className="mb-3 flex flex-wrap items-center gap-3 rounded-lg px-3 py-2 text-[12px] text-[var(--text-secondary)]"
      style={{ background: 'color-mix(in srgb, var(--wc-info) 10%, transparent)', border: '1px solid color-mix(in srgb, var(--wc-info) 30%, transparent)' }}
      data-testid="token-notice"
    >
      <span className="min-w-0 flex-1">
        {'有 '}
        <b className="text-[var(--text-primary)]">{count}</b>
        {' 场已结束的预测还没揭晓—— 赛果需要联网数据源。前往「设置 → 数据源」注册并填入免费 football-data token（各用各的、仅本地保存）即可揭晓。'}
      </span>
      <Button size="small" type="primary" onClick={() => navigate('/settings', { state: { focus: 'dataSource' } })}>
        去设置
      </Button>
    </div>
  );
}

export function PendingSection({ pending, predictions, overdueCount, hasToken, refreshing, onRefresh, teamName }: Props) {
  const now = useLiveNow(pending);
  const title = (
    <span className="flex items-center">
      <Hourglass size={16} className="text-[var(--wc-info)]" />
      {' 待揭晓的预测'}
      {pending.length > 0 && <span className="text-[12px] font-normal text-[var(--text-muted)]">（{pending.length} 场）</span>}
    </span>
  );
  const extra = hasToken === true && pending.length > 0 && (
    <Button
      size="small"
      disabled={refreshing}
      onClick={onRefresh}
      icon={<RefreshCw size={14} className={refreshing ? 'animate-spin' : undefined} />}
    >
      {' 刷新赛果'}
    </Button>
  );
  return (
    <Card title={title} extra={extra} data-testid="pending-section">
      {hasToken === false && overdueCount > 0 && <TokenNotice count={overdueCount} />}
      <Table<Match>
        rowKey="id"
        size="small"
        pagination={false}
        dataSource={pending}
        scroll={{ x: 460, y: 360 }}
        sticky
        locale={{ emptyText: '还没有进行中的预测，去上面猜一场吧～' }}
        columns={[
          // One line, cut short with the whole pairing as hover title when a side is a long placeholder.
          { title: '比赛', key: 'match', ellipsis: true, render: (_, m) => `${teamName(m.home)} vs ${teamName(m.away)}` },
          {
            title: '我的预测',
            key: 'pick',
            render: (_, m) => <span className="text-[var(--wc-green)]">{pickLabel(predictions.get(m.id)?.pick ?? '')}</span>,
          },
          { title: '开球（北京时间）', dataIndex: 'beijingKickoff', key: 'kickoff' },
          {
            title: '状态',
            key: 'status',
            render: (_, m) =>
              isShownLive(m, now) ? <Chip text="进行中" color="var(--wc-red)" /> : <Chip text="待揭晓" color="var(--text-muted)" />,
          },
        ]}
      />
    </Card>
  );
}
