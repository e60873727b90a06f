/**
 * The one door to the native core. The core injects `window.__TERRACE__` at
 * document start; nothing else in the page may touch it. Core commands and the
 * shell's own facilities (window, store file, opener, ...) both travel through
 * its `invoke`; the shell's facilities carry the `shell:` prefix and act on the
 * window whose page calls them.
 *
 * Every failure is delivered as a rejected promise, never a synchronous throw:
 * callers that ignore a refusal (a grant the window lacks, or a plain browser
 * without the core) can simply attach a `catch`.
 */

export interface NativeEvent<T = unknown> {
  event: string;
  payload: T;
  /** The number of an outcome event (see `latestOutcomes`); absent on other events. */
  seq?: number;
}

export type Unlisten = () => void;

interface NativeChannel {
  invoke(cmd: string, args?: object): Promise<unknown>;
  listen(event: string, cb: (e: NativeEvent) => void): Promise<Unlisten>;
  /** The store file's contents as they were when the page started loading. */
  storeSnapshot?: unknown;
  /** The latest outcome of each kind of background work when the page started loading. */
  outcomes?: unknown;
}

declare global {
  interface Window {
    __TERRACE__?: NativeChannel;
  }
}

function channel(): NativeChannel | undefined {
  return typeof window === 'undefined' ? undefined : window.__TERRACE__;
}

/** Whether the page runs inside the desktop shell (false in a plain browser). */
export function hasNativeChannel(): boolean {
  return channel() !== undefined;
}

function unavailable(what: string): Error {
  return new Error(`native bridge unavailable: cannot call ${what} outside the desktop app`);
}

/** Keys whose value is undefined are dropped, so the core reads them as absent. */
function withoutUndefined(args: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) if (value !== undefined) out[key] = value;
  return out;
}

/**
 * Calls a command by name. Resolves with its JSON value; rejects with what the
 * shell delivers unchanged: a `{code, message}` object from the core or a plain
 * text refusal from the shell itself.
 */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const native = channel();
  if (!native) return Promise.reject(unavailable(cmd));
  try {
    return native.invoke(cmd, withoutUndefined(args)) as Promise<T>;
  } catch (err) {
    return Promise.reject(err);
  }
}

/** Subscribes to an event sent by the core; resolves with the unsubscribe function. */
export function listen<T = unknown>(event: string, cb: (e: NativeEvent<T>) => void): Promise<Unlisten> {
  const native = channel();
  if (!native) return Promise.reject(unavailable(`listen(${event})`));
  try {
    return native.listen(event, cb as (e: NativeEvent) => void);
  } catch (err) {
    return Promise.reject(err);
  }
}

/** Operations on the window that shows this page. */
export const currentWindow = {
  minimize: () => invoke<null>('shell:window.minimize'),
  maximize: () => invoke<null>('shell:window.maximize'),
  toggleMaximize: () => invoke<null>('shell:window.toggle_maximize'),
  isMaximized: () => invoke<boolean>('shell:window.is_maximized'),
  close: () => invoke<null>('shell:window.close'),
  hide: () => invoke<null>('shell:window.hide'),
  show: () => invoke<null>('shell:window.show'),
  setFocus: () => invoke<null>('shell:window.set_focus'),
  unminimize: () => invoke<null>('shell:window.unminimize'),
  startDragging: () => invoke<null>('shell:window.start_dragging'),
  onResized: (cb: () => void) => listen<null>('shell:window-resized', () => cb()),
};

/** The shell's key-value file "settings.json" in the app data directory. */
export interface SettingsFile {
  get<T = unknown>(key: string): Promise<T | null>;
  set(key: string, value: unknown): Promise<void>;
  save(): Promise<void>;
  delete(key: string): Promise<void>;
}

const settingsFile: SettingsFile = {
  get: (key) => invoke('shell:store.get', { key }),
  set: (key, value) => invoke<void>('shell:store.set', { key, value }),
  save: () => invoke<void>('shell:store.save', {}),
  delete: (key) => invoke<void>('shell:store.delete', { key }),
};

/**
 * The store file as the shell read it before the page ran, so the first screen
 * need not wait for a round trip; undefined outside the shell or when the
 * shell handed none over (then the page asks the store file itself).
 */
export function storeSnapshot(): Readonly<Record<string, unknown>> | undefined {
  const snapshot = channel()?.storeSnapshot;
  return typeof snapshot === 'object' && snapshot !== null && !Array.isArray(snapshot)
    ? (snapshot as Readonly<Record<string, unknown>>)
    : undefined;
}

/**
 * The latest outcome of each kind of background work ({topic: {seq, event,
 * payload}}) as the core knew it when the page started loading; events sent
 * before the page listened are found here. Empty outside the shell.
 */
export function latestOutcomes(): Readonly<Record<string, unknown>> {
  const outcomes = channel()?.outcomes;
  return typeof outcomes === 'object' && outcomes !== null && !Array.isArray(outcomes)
    ? (outcomes as Readonly<Record<string, unknown>>)
    : {};
}

let settingsOpen: Promise<SettingsFile> | undefined;

/**
 * Opens the store file once per page load. Every user shares the same pending
 * open, so a failed open keeps failing until the page is reloaded.
 */
export function openSettings(): Promise<SettingsFile> {
  settingsOpen ??= hasNativeChannel()
    ? Promise.resolve(settingsFile)
    : Promise.reject(unavailable('the settings store'));
  return settingsOpen;
}

export const opener = {
  /** Opens http, https, mailto and tel addresses in the desktop's default handler. */
  openUrl: (url: string) => invoke<null>('shell:opener.open_url', { url }),
};

/** A click on one of the program's desktop notifications, as the shell reports it. */
export interface NotificationAction {
  id: number;
  action: string;
}

export const notifications = {
  /**
   * Listens for clicks on the program's desktop notifications. Only the main
   * window's page hears them; the core has already brought that window forward.
   */
  onAction: (cb: (action: NotificationAction) => void) =>
    listen<NotificationAction>('shell:notification.actionPerformed', (e) => cb(e.payload)),
};

export const processControl = {
  exit: (code = 0) => invoke<never>('shell:process.exit', { code }),
  restart: () => invoke<never>('shell:process.restart', {}),
};

export const autostart = {
  enable: () => invoke<null>('shell:autostart.enable'),
  disable: () => invoke<null>('shell:autostart.disable'),
  isEnabled: () => invoke<boolean>('shell:autostart.is_enabled'),
};

export type LogLevel = 'error' | 'warn' | 'info';

export function log(level: LogLevel, message: string): Promise<null> {
  return invoke<null>('shell:log.log', { level, message });
}

export interface UpdateInfo {
  version: string;
  date: string | null;
  body: string | null;
  /** False when the program must not replace itself (e.g. the system's package manager installed it). */
  installable?: boolean;
  /** Then: where the new version comes from, in words for the user. */
  notice?: string | null;
}

export type UpdateProgress =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

export const updater = {
  check: () => invoke<UpdateInfo | null>('shell:updater.check'),
  /** Downloads and installs the update found by `check`, reporting progress on the way. */
  async downloadAndInstall(onProgress?: (p: UpdateProgress) => void): Promise<void> {
    const stop = onProgress
      ? await listen<UpdateProgress>('shell:updater-progress', (e) => onProgress(e.payload))
      : undefined;
    try {
      await invoke<null>('shell:updater.download_and_install');
    } finally {
      stop?.();
    }
  },
};
