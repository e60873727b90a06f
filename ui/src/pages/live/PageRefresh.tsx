import { PollingRefresh } from '../../match/PollingRefresh';
import type { Polling } from '../../match/usePolling';
import { PAGE_POLL_HINT } from './polling';

/** The refresh indicator of a polled match page. */
export function PageRefresh({ polling }: { polling: Polling }) {
  return <PollingRefresh polling={polling} hint={PAGE_POLL_HINT} />;
}
