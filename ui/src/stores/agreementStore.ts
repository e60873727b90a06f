import { create } from 'zustand';
import { openSettings } from '../bridge/native';

export const AGREEMENT_VERSION = 'v1.1';
const ACCEPTED_KEY = 'agreement_accepted_version';

interface AgreementState {
  ready: boolean;
  accepted: boolean;
  load: () => Promise<void>;
  accept: () => Promise<void>;
}

export const useAgreementStore = create<AgreementState>()((set) => ({
  ready: false,
  accepted: false,
  async load() {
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
