import { RefreshIndicator } from '../../match/RefreshIndicator';
import type { usePolling } from '../../match/usePolling';
import { PAGE_POLL_HINT } from './polling';

/** The refresh indicator of a polled match page. */
export function PageRefresh({ polling }: { polling: ReturnType<typeof usePolling> }) {
  return (
    <RefreshIndicator
      lastRefreshedAt={polling.lastRefreshedAt}
      refreshing={polling.refreshing}
      onRefresh={() => void polling.refreshNow().catch(() => {})}
      hint={PAGE_POLL_HINT}
    />
  );
}
