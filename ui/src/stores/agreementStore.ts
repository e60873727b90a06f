import { create } from 'zustand';
import { openSettings, storeSnapshot } from '../bridge/native';

export const AGREEMENT_VERSION = 'v1.1';
const ACCEPTED_KEY = 'agreement_accepted_version';

interface AgreementState {
  ready: boolean;
  accepted: boolean;
  load: () => Promise<void>;
  accept: () => Promise<void>;
}

/**
 * The answer the shell's snapshot of the store file already holds, so the
 * gate can decide in the first render; none when the page has no snapshot.
 */
function answerFromSnapshot(): { ready: true; accepted: boolean } | null {
  const snapshot = storeSnapshot();
  return snapshot ? { ready: true, accepted: snapshot[ACCEPTED_KEY] === AGREEMENT_VERSION } : null;
}

export const useAgreementStore = create<AgreementState>()((set, get) => ({
  ready: false,
  accepted: false,
  ...answerFromSnapshot(),
  async load() {
    // The snapshot is the file as it was at page load: it answers only the
    // first question, never one asked after an accept in this page.
    const known = answerFromSnapshot();
    if (known) {
      if (!get().ready) set(known);
      return;
    }
    try {
      const store = await openSettings();
      const stored = await store.get(ACCEPTED_KEY);
      set({ accepted: stored === AGREEMENT_VERSION, ready: true });
    } catch (err) {
      // An unreadable store counts as "not accepted" so the user is asked again.
      console.error('读取协议同意状态失败:', err);
      set({ accepted: false, ready: true });
    }
  },
  async accept() {
    const store = await openSettings();
    await store.set(ACCEPTED_KEY, AGREEMENT_VERSION);
    await store.save();
    set({ accepted: true });
  },
}));
