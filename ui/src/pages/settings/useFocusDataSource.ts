import { useEffect, type RefObject } from 'react';
import { useLocation } from 'react-router';
import type { InputRef } from 'antd';

export const FOCUS_DELAY_MS = 60;

/**
 * Arriving with the state {focus: "dataSource"} (from the predictions page)
 * brings the data-source section into view and puts the cursor in the token
 * field, once the page has had a moment to lay itself out.
 */
export function useFocusDataSource(tokenInputRef: RefObject<InputRef | null>) {
  const location = useLocation();
  const focus = (location.state as { focus?: unknown } | null)?.focus;
  useEffect(() => {
    if (focus !== 'dataSource') return;
    const timer = window.setTimeout(() => {
      document.getElementById('data-source')?.scrollIntoView({ behavior: 'smooth', block: 'start' });
      tokenInputRef.current?.focus();
    }, FOCUS_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [focus, location.key, tokenInputRef]);
}
