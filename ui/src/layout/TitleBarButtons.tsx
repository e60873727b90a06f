import { useEffect, useState } from 'react';
import { Copy, Minus, Square, X } from 'lucide-react';
import { currentWindow } from '../bridge/native';

const ignore = () => {};

/** Minimise, maximise/restore and close for the frameless main window. */
export function TitleBarButtons() {
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    let mounted = true;
    let unlisten: (() => void) | undefined;
    const read = () =>
      currentWindow.isMaximized().then((m) => mounted && setMaximized(Boolean(m)), ignore);
    read();
    currentWindow.onResized(read).then(
      (stop) => (mounted ? (unlisten = stop) : stop()),
      ignore,
    );
    return () => {
      mounted = false;
      unlisten?.();
    };
  }, []);

  const base =
    'flex h-[30px] w-9 cursor-pointer items-center justify-center rounded-md border-0 bg-transparent text-[var(--w-text-secondary)] transition-colors duration-150 ' +
    'outline-none focus-visible:outline-2 focus-visible:outline-[var(--w-primary-border)]';

  return (
    <div className="flex h-12 items-center gap-[2px] pr-2 pl-1">
      <button type="button" title="最小化" className={`${base} hover:bg-[var(--w-fill-secondary)]`} onClick={() => currentWindow.minimize().catch(ignore)}>
        <Minus size={15} strokeWidth={1.5} />
      </button>
      <button
        type="button"
        title={maximized ? '还原' : '最大化'}
        className={`${base} hover:bg-[var(--w-fill-secondary)]`}
        onClick={() => currentWindow.toggleMaximize().catch(ignore)}
      >
        {maximized ? <Copy size={12} strokeWidth={1.5} /> : <Square size={12} strokeWidth={1.5} />}
      </button>
      <button type="button" title="关闭" className={`${base} hover:bg-[#e81123] hover:text-white`} onClick={() => currentWindow.close().catch(ignore)}>
        <X size={15} strokeWidth={1.5} />
      </button>
    </div>
  );
}
