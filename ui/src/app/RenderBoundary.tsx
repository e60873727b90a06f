import { Component, type ErrorInfo, type ReactNode } from 'react';

interface Props {
  children?: ReactNode;
  /** What to show instead of the failed subtree; `retry` renders it again. */
  fallback: (message: string, retry: () => void) => ReactNode;
}

interface State {
  error: unknown;
  failed: boolean;
}

/**
 * Catches render errors below it. It draws nothing of its own: the caller's
 * fallback decides what a failed subtree shows.
 */
export class RenderBoundary extends Component<Props, State> {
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
    return this.props.fallback(typeof message === 'string' && message ? message : '未知错误', this.retry);
  }
}
