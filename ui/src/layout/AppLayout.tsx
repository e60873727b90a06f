import { Outlet } from 'react-router';
import { Header } from './Header';
import { Sidebar } from './Sidebar';
import { useLayoutEvents } from './useLayoutEvents';

/** The main window's frame: sidebar, header and the current page. */
export function AppLayout() {
  useLayoutEvents();
  return (
    <div className="flex h-full">
      <Sidebar />
      <div className="flex min-w-0 flex-1 flex-col">
        <Header />
        <main className="pitch-head flex-1 overflow-y-auto p-6" data-testid="content">
          <Outlet />
        </main>
      </div>
    </div>
  );
}
