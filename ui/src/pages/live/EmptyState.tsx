import { Empty } from 'antd';

/** The quiet notice a panel shows when it has nothing to list. */
export function EmptyState({ text }: { text: string }) {
  return <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description={<span className="text-[var(--text-muted)]">{text}</span>} />;
}
