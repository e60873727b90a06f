/// <reference types="vite/client" />

/** The application version, fixed into the page when it is built. */
declare const __APP_VERSION__: string;

interface ImportMetaEnv {
  /** Base address of the flag-image service (no trailing slash). */
  readonly VITE_FLAG_BASE_URL?: string;
  /** Web address of football-data.org, where users register for a token (no trailing slash). */
  readonly VITE_FOOTBALL_DATA_WEB_URL?: string;
}

