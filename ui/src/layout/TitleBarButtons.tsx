import { useEffect, useState, type CSSProperties } from 'react';
import { theme } from 'antd';
import { Copy, Minus, Square, X } from 'lucide-react';
import { currentWindow } from '../bridge/native';

const ignore = () => {};

/** Minimise, maximise/restore and close for the frameless main window. */
export function TitleBarButtons() {
  const { token } = theme.useToken();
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

  const style = {
    color: token.colorTextSecondary,
    '--tb-hover': token.colorFillSecondary,
  } as CSSProperties;
  const base =
    'flex h-[30px] w-9 cursor-pointer items-center justify-center rounded-md border-0 bg-transparent transition-colors duration-150';

  return (
    <div className="flex h-12 items-center gap-[2px] pr-2 pl-1" style={style}>
      <button type="button" title="最小化" className={`${base} hover:bg-[var(--tb-hover)]`} onClick={() => currentWindow.minimize().catch(ignore)}>
        <Minus size={15} strokeWidth={1.5} />
      </button>
      <button
        type="button"
        title={maximized ? '还原' : '最大化'}
        className={`${base} hover:bg-[var(--tb-hover)]`}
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
