import { create } from 'zustand';
import { favoritesApi } from '../api/commands';

interface FavoritesState {
  /** Upper-case FIFA codes; the core holds the truth, this is the page's copy. */
  codes: Set<string>;
  load: () => Promise<void>;
  toggle: (code: string) => Promise<void>;
}

function withCode(codes: Set<string>, code: string, present: boolean): Set<string> {
  const next = new Set(codes);
  if (present) next.add(code);
  else next.delete(code);
  return next;
}

export const useFavoritesStore = create<FavoritesState>()((set, get) => ({
  codes: new Set(),
  async load() {
    try {
      const codes = await favoritesApi.get();
      set({ codes: new Set(codes.map((c) => c.toUpperCase())) });
    } catch {
      // Keep the current copy; the next load will try again.
    }
  },
  async toggle(raw) {
    const code = raw.toUpperCase();
    const wasIn = get().codes.has(code);
    set({ codes: withCode(get().codes, code, !wasIn) });
    try {
      if (wasIn) await favoritesApi.remove(code);
      else await favoritesApi.add(code);
    } catch {
      // Roll back against the set as it is now, so toggles of other teams made
      // while this call was pending survive.
      set({ codes: withCode(get().codes, code, wasIn) });
    }
  },
}));
