import { useEffect } from 'react';
import { createElement } from 'react';
import { useNavigate } from 'react-router';
import { currentWindow, listen, notifications, type Unlisten } from '../bridge/native';
import { scheduleApi } from '../api/commands';
import { onScheduleOutcome } from '../api/scheduleOutcome';
import { closeNotice, withWidgets } from '../widgets/toast';

const SCHEDULE_ERROR_KEY = 'schedule-error';
const RETRY_HINT = '多为网络问题，点「重试」重新拉取';

export function scheduleErrorDescription(payload: unknown): string {
  return typeof payload === 'string' && payload !== '' ? `${payload}（${RETRY_HINT}）` : `${RETRY_HINT}。`;
}

function showScheduleError(payload: unknown) {
  const retry = () => {
    closeNotice(SCHEDULE_ERROR_KEY);
    // The core answers with another schedule event either way.
    scheduleApi.reloadSchedule().catch(() => {});
  };
  void withWidgets(({ notification, Button }) => notification.warning({
    key: SCHEDULE_ERROR_KEY,
    title: '赛程数据加载失败',
    description: scheduleErrorDescription(payload),
    duration: 0,
    closable: true,
    actions: createElement(Button, { type: 'primary', size: 'small', autoInsertSpace: false, onClick: retry }, '重试'),
  }));
}

/** The main window's reactions to the core's events while the layout is mounted. */
export function useLayoutEvents(): void {
  const navigate = useNavigate();

  useEffect(() => {
    let mounted = true;
    const stops: Unlisten[] = [];
    const keep = (listening: Promise<Unlisten>) =>
      listening.then(
        (stop) => (mounted ? stops.push(stop) : stop()),
        () => {},
      );
    const register = (event: string, cb: (payload: unknown) => void) => keep(listen(event, (e) => cb(e.payload)));

    register('tray-navigate', (payload) => {
      if (typeof payload === 'string') navigate(payload);
    });
    // The import's latest outcome, also one sent before this layout listened (an offline first
    // start fails within moments, long before the page is up).
    stops.push(
      onScheduleOutcome((outcome) =>
        outcome.event === 'schedule-error' ? showScheduleError(outcome.payload) : closeNotice(SCHEDULE_ERROR_KEY),
      ),
    );
    // A click on a kickoff reminder. This page is not granted these three window
    // operations, so they are refused; the core brings the window forward itself.
    keep(
      notifications.onAction(() => {
        currentWindow.unminimize().catch(() => {});
        currentWindow.show().catch(() => {});
        currentWindow.setFocus().catch(() => {});
        navigate('/scores');
      }),
    );

    return () => {
      mounted = false;
      stops.forEach((stop) => stop());
    };
  }, [navigate]);
}
