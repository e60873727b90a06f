import { Component, type ErrorInfo, type ReactNode } from 'react';
import { Button, Result } from 'antd';

interface Props {
  children?: ReactNode;
}

interface State {
  error: unknown;
  failed: boolean;
}

/** Catches render errors below it and offers to render the subtree again. */
export class ErrorBoundary extends Component<Props, State> {
  state: State = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error(error, info.componentStack);
  }

  private retry = () => this.setState({ error: null, failed: false });

  render() {
    if (!this.state.failed) return this.props.children;
    const message = (this.state.error as { message?: unknown } | null)?.message;
    return (
      <Result
        status="error"
        title="页面出错了"
        subTitle={typeof message === 'string' && message ? message : '未知错误'}
        extra={
          <Button type="primary" autoInsertSpace={false} onClick={this.retry}>
            重试
          </Button>
        }
      />
    );
  }
}
