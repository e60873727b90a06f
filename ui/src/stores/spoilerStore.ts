import { create } from 'zustand';

const STORAGE_KEY = 'spoiler_free';

function readInitial(): boolean {
  try {
    return window.localStorage.getItem(STORAGE_KEY) === 'true';
  } catch {
    return false;
  }
}

interface SpoilerState {
  spoilerFree: boolean;
  toggle: () => void;
}

export const useSpoilerStore = create<SpoilerState>()((set, get) => ({
  spoilerFree: readInitial(),
  toggle() {
    const next = !get().spoilerFree;
    try {
      window.localStorage.setItem(STORAGE_KEY, String(next));
    } catch {
      // Storage may be unavailable; the mode still changes for this page's life.
    }
    set({ spoilerFree: next });
  },
}));
