import { Suspense } from 'react';
import { Outlet } from 'react-router';
import { Header } from './Header';
import { Sidebar } from './Sidebar';
import { useLayoutEvents } from './useLayoutEvents';
import { useSilentUpdateCheck } from '../update/useSilentUpdateCheck';
import { useUpdateStore } from '../stores/updateStore';
import { lazyWithWidgets } from '../theme/lazyWidgets';

// The dialog's code is fetched when an update is first offered.
const UpdateDialog = lazyWithWidgets(() => import('../update/UpdateDialog').then((module) => module.UpdateDialog));

/** The main window's frame: sidebar, header, the current page and the update dialog. */
export function AppLayout() {
  useSilentUpdateCheck();
  useLayoutEvents();
  const update = useUpdateStore((s) => s.update);
  const modalOpen = useUpdateStore((s) => s.modalOpen);
  const closeModal = useUpdateStore((s) => s.closeModal);
  return (
    <div className="flex h-full">
      <Sidebar />
      <div className="flex min-w-0 flex-1 flex-col">
        <Header />
        <main className="pitch-head flex-1 overflow-y-auto p-6" data-testid="content">
          <Outlet />
        </main>
        {update && (
          <Suspense fallback={null}>
            <UpdateDialog open={modalOpen} onClose={closeModal} update={update} />
          </Suspense>
        )}
      </div>
    </div>
  );
}
