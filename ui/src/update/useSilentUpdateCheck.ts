import { useEffect } from 'react';
import { useUpdateStore } from '../stores/updateStore';

// Page-wide: the layout may mount again (after an error boundary retry), but
// the start-up check runs at most once per page load.
let started = false;

/**
 * Looks for an update once, a while after the layout first appears, without
 * telling the user anything unless one is found. Unmounting before the delay
 * has passed gives up the check for this page load.
 */
export function useSilentUpdateCheck(delay = 5000): void {
  useEffect(() => {
    if (started) return;
    started = true;
    const timer = setTimeout(() => void useUpdateStore.getState().checkUpdate(true), delay);
    return () => clearTimeout(timer);
  }, [delay]);
}
