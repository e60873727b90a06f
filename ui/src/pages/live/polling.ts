/** Every match page refreshes itself on this rhythm and when the core has a fresh schedule. */
export const PAGE_POLL_MS = 30_000;
export const PAGE_POLL_HINT = '30 秒自动刷新';
export const SCHEDULE_READY = 'schedule-ready';
