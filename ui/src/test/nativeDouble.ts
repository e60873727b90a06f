/**
 * Test double of `bridge/native`: commands answer from handlers the test sets,
 * events are emitted by the test, and every call is recorded.
 */
import { vi } from 'vitest';
import type { NativeEvent, NotificationAction, SettingsFile, Unlisten, UpdateProgress } from '../bridge/native';

type Handler = (args: Record<string, unknown>) => unknown;
type Listener = (e: NativeEvent) => void;

const handlers = new Map<string, Handler>();
const listeners = new Map<string, Set<Listener>>();
let heldListens: (() => void)[] | null = null;

export const native = {
  calls: [] as { cmd: string; args: Record<string, unknown> }[],
  /** Answers a command; a handler that throws rejects the call with what it threw. */
  handle(cmd: string, fn: Handler) {
    handlers.set(cmd, fn);
  },
  /** Sends an event; an outcome event carries its number `seq` as the core's do. */
  emit(event: string, payload: unknown = null, seq?: number) {
    const message: NativeEvent = seq === undefined ? { event, payload } : { event, payload, seq };
    for (const cb of [...(listeners.get(event) ?? [])]) cb(message);
  },
  listenerCount: (event: string) => listeners.get(event)?.size ?? 0,
  callsOf: (cmd: string) => native.calls.filter((c) => c.cmd === cmd),
  /** Keeps listener registrations pending until `releaseListens`. */
  holdListens() {
    heldListens = [];
  },
  releaseListens() {
    const held = heldListens ?? [];
    heldListens = null;
    held.forEach((release) => release());
  },
  openSettings: vi.fn<() => Promise<SettingsFile>>(),
  /** What `storeSnapshot` hands the page; undefined stands for a shell that gave none. */
  snapshot: undefined as Readonly<Record<string, unknown>> | undefined,
  /** What the document-start script handed over as `outcomes`. */
  outcomes: {} as Readonly<Record<string, unknown>>,
  reset() {
    native.snapshot = undefined;
    native.outcomes = {};
    handlers.clear();
    listeners.clear();
    heldListens = null;
    native.calls.length = 0;
    native.openSettings.mockReset();
  },
};

export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  native.calls.push({ cmd, args });
  const handler = handlers.get(cmd);
  if (!handler) return Promise.reject(`Command ${cmd} not found`);
  try {
    return Promise.resolve(handler(args)) as Promise<T>;
  } catch (err) {
    return Promise.reject(err);
  }
}

export function listen<T = unknown>(event: string, cb: (e: NativeEvent<T>) => void): Promise<Unlisten> {
  const register = (): Unlisten => {
    const set = listeners.get(event) ?? new Set();
    set.add(cb as Listener);
    listeners.set(event, set);
    return () => set.delete(cb as Listener);
  };
  if (heldListens) {
    const held = heldListens;
    return new Promise((resolve) => held.push(() => resolve(register())));
  }
  return Promise.resolve(register());
}

export const hasNativeChannel = () => true;
export const openSettings = () => native.openSettings();
export const storeSnapshot = () => native.snapshot;
export const latestOutcomes = () => native.outcomes;

export const currentWindow = {
  minimize: () => invoke('shell:window.minimize'),
  maximize: () => invoke('shell:window.maximize'),
  toggleMaximize: () => invoke('shell:window.toggle_maximize'),
  isMaximized: () => invoke<boolean>('shell:window.is_maximized'),
  close: () => invoke('shell:window.close'),
  hide: () => invoke('shell:window.hide'),
  show: () => invoke('shell:window.show'),
  setFocus: () => invoke('shell:window.set_focus'),
  unminimize: () => invoke('shell:window.unminimize'),
  startDragging: () => invoke('shell:window.start_dragging'),
  onResized: (cb: () => void) => listen('shell:window-resized', () => cb()),
};

export const updater = {
  check: () => invoke('shell:updater.check'),
  /** Progress arrives as the test emits "shell:updater-progress" while the call is pending. */
  async downloadAndInstall(onProgress?: (p: UpdateProgress) => void): Promise<void> {
    const stop = onProgress
      ? await listen<UpdateProgress>('shell:updater-progress', (e) => onProgress(e.payload))
      : undefined;
    try {
      await invoke('shell:updater.download_and_install');
    } finally {
      stop?.();
    }
  },
};

export const processControl = {
  exit: (code = 0) => invoke<never>('shell:process.exit', { code }),
  restart: () => invoke<never>('shell:process.restart', {}),
};

export const opener = {
  openUrl: (url: string) => invoke('shell:opener.open_url', { url }),
};

export const autostart = {
  enable: () => invoke('shell:autostart.enable'),
  disable: () => invoke('shell:autostart.disable'),
  isEnabled: () => invoke<boolean>('shell:autostart.is_enabled'),
};

export const notifications = {
  onAction: (cb: (action: NotificationAction) => void) =>
    listen<NotificationAction>('shell:notification.actionPerformed', (e) => cb(e.payload)),
};
