import { RefreshIndicator } from './RefreshIndicator';
import { usePollingStatus, type Polling } from './usePolling';

interface Props {
  polling: Polling;
  hint: string;
  className?: string;
}

/** The refresh indicator of a polled page, the only part of the page its runs re-render. */
export function PollingRefresh({ polling, hint, className }: Props) {
  const { lastRefreshedAt, refreshing } = usePollingStatus(polling);
  return (
    <RefreshIndicator
      lastRefreshedAt={lastRefreshedAt}
      refreshing={refreshing}
      onRefresh={() => void polling.refreshNow().catch(() => {})}
      hint={hint}
      className={className}
    />
  );
}
