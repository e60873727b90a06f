import { create } from 'zustand';
import { updater, type UpdateProgress } from '../bridge/native';
import { errorMessage } from '../api/errors';
import { toast } from '../widgets/toast';

/** An update the shell's updater found, with the operations the dialog needs. */
export interface UpdateHandle {
  version: string;
  date: string | null;
  body: string | null;
  currentVersion: string;
  downloadAndInstall: (onProgress?: (p: UpdateProgress) => void) => Promise<void>;
  close: () => Promise<void>;
}

/** What the user reads when the core answers that it has no updater at all. */
const NO_UPDATER_TEXT = '此版本不能自动更新，请从发布页下载新版本';

/** The shell's raw refusal of an updater it does not have, in words a user understands. */
function checkFailureText(err: unknown): string {
  const text = errorMessage(err);
  return /^Command shell:updater\.\w+ not found$/.test(text) ? NO_UPDATER_TEXT : text;
}

interface UpdateState {
  update: UpdateHandle | null;
  modalOpen: boolean;
  checking: boolean;
  checkUpdate: (silent?: boolean) => Promise<void>;
  closeModal: () => void;
}

export const useUpdateStore = create<UpdateState>()((set, get) => ({
  update: null,
  modalOpen: false,
  checking: false,
  async checkUpdate(silent = false) {
    if (get().checking) return;
    set({ checking: true });
    try {
      const found = await updater.check();
      if (found && found.installable === false) {
        // Nothing to install here: only a check the user asked for tells where the version comes from.
        if (!silent) void toast.info(found.notice ?? `新版本 ${found.version} 已发布，请通过系统软件包管理器或发布页更新`);
      } else if (found) {
        const handle: UpdateHandle = {
          version: found.version,
          date: found.date ?? null,
          body: found.body ?? null,
          currentVersion: __APP_VERSION__,
          downloadAndInstall: (onProgress) => updater.downloadAndInstall(onProgress),
          close: async () => {},
        };
        set({ update: handle, modalOpen: true });
      } else if (!silent) {
        void toast.success('当前已是最新版本');
      }
    } catch (err) {
      if (!silent) void toast.warning(`检查更新失败: ${checkFailureText(err)}`);
    } finally {
      set({ checking: false });
    }
  },
  closeModal: () => set({ modalOpen: false }),
}));
