import { Empty } from 'antd';

/** The empty state of a table page's body. */
export function EmptyNote({ text }: { text: string }) {
  return <Empty className="py-10" image={Empty.PRESENTED_IMAGE_SIMPLE} description={text} />;
}
