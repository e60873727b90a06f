import { Button, Result } from 'antd';

/** The error panel of `ErrorBoundary`: the widget library's result of status error with a retry. */
export function ErrorPanel({ message, onRetry }: { message: string; onRetry: () => void }) {
  return (
    <Result
      status="error"
      title="页面出错了"
      subTitle={message}
      extra={
        <Button type="primary" autoInsertSpace={false} onClick={onRetry}>
          重试
        </Button>
      }
    />
  );
}
