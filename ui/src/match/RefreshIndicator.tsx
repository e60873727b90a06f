import { RefreshCw } from 'lucide-react';
import { Button } from '../widgets/Button';

interface Props {
  /** Milliseconds since the epoch of the last run; 0 when none has ended. */
  lastRefreshedAt: number;
  refreshing: boolean;
  onRefresh: () => void;
  hint?: string;
  className?: string;
}

const pad2 = (n: number) => String(n).padStart(2, '0');

/** "HH:MM:SS" in the computer's own time zone. */
export function formatLocalTime(ms: number): string {
  const d = new Date(ms);
  return `${pad2(d.getHours())}:${pad2(d.getMinutes())}:${pad2(d.getSeconds())}`;
}

export function RefreshIndicator({ lastRefreshedAt, refreshing, onRefresh, hint, className = '' }: Props) {
  const text = refreshing
    ? '刷新中…'
    : lastRefreshedAt
      ? `上次更新 ${formatLocalTime(lastRefreshedAt)}`
      : (hint ?? '自动刷新');
  return (
    <Button
      variant="text"
      size="small"
      disabled={refreshing}
      title={hint ? `${hint} · 点击立即刷新` : '点击立即刷新'}
      onClick={onRefresh}
      className={`whitespace-nowrap text-[12px]! text-[var(--text-muted)]! hover:opacity-80 ${className}`}
      icon={<RefreshCw size={14} className={refreshing ? 'animate-spin' : undefined} />}
    >
      {text}
    </Button>
  );
}
