import { useState } from 'react';
import { Alert, Button, Checkbox, Modal } from 'antd';
import { ShieldCheck } from 'lucide-react';
import { systemApi } from '../api/commands';
import { errorMessage } from '../api/errors';
import { processControl } from '../bridge/native';
import { useAgreementStore } from '../stores/agreementStore';
import { AGREEMENT_EFFECTIVE_DATE, AGREEMENT_VERSION, AgreementText } from './agreementDocument';

/** The store file where the core keeps it, or a description of the place when the core does not know. */
async function settingsFilePath(): Promise<string> {
  try {
    const { data_dir } = await systemApi.getSystemInfo();
    if (data_dir && data_dir !== 'unknown') return `${data_dir.replace(/\/+$/, '')}/settings.json`;
  } catch {
    // Only the hint loses the exact place.
  }
  return 'settings.json（在应用数据目录中）';
}

interface SaveFailure {
  message: string;
  /** Failed clicks so far; each one gets an alert of its own. */
  attempts: number;
}

/**
 * Blocks the application until the current agreement is accepted. It cannot
 * be dismissed: the only ways out are accepting or quitting the program.
 *
 * An acceptance that cannot be stored keeps the user out: letting them in
 * would leave no record of the consent, and the next start would ask again.
 * So the dialog says why, where the file is and what to do, on every click.
 */
export function AgreementModal() {
  const accept = useAgreementStore((s) => s.accept);
  const [agreed, setAgreed] = useState(false);
  const [accepting, setAccepting] = useState(false);
  const [failure, setFailure] = useState<SaveFailure | null>(null);
  const [filePath, setFilePath] = useState<string | null>(null);

  const onAccept = async () => {
    setAccepting(true);
    try {
      await accept();
      // On success the gate replaces this modal with the application.
    } catch (err) {
      console.error('写入协议同意状态失败:', err);
      setFailure((f) => ({ message: errorMessage(err), attempts: (f?.attempts ?? 0) + 1 }));
      if (filePath === null) void settingsFilePath().then(setFilePath);
      setAccepting(false);
    }
  };

  const onDecline = () => {
    processControl.exit(0).catch((err: unknown) => console.error('退出失败:', err));
  };

  return (
    <Modal open closable={false} mask={{ closable: false }} keyboard={false} footer={null} width={760} centered>
      <div className="mb-4 flex items-center gap-4">
        <div
          className="flex h-14 w-14 shrink-0 items-center justify-center rounded-xl"
          style={{ background: 'linear-gradient(135deg, var(--wc-gold), #e0a500)' }}
        >
          <ShieldCheck size={28} color="#1a1400" />
        </div>
        <div>
          <div className="font-score text-[18px] font-semibold text-[var(--text-primary)]">用户协议与免责声明</div>
          <div className="text-[12px] text-[var(--text-secondary)]" data-testid="agreement-version">
            首次使用需阅读并同意 · {AGREEMENT_VERSION}（{AGREEMENT_EFFECTIVE_DATE} 生效）
          </div>
        </div>
      </div>

      <div
        className="overflow-y-auto rounded-lg border border-[var(--border)] bg-[var(--bg-secondary)] px-4 py-3"
        style={{ maxHeight: '52vh' }}
        data-testid="agreement-body"
      >
        <AgreementText />
        <p className="mt-2 text-[12px] text-[var(--text-muted)]">完整条款可在软件「设置 → 关于」中随时查阅。</p>
      </div>

      <Checkbox className="!my-4" checked={agreed} onChange={(e) => setAgreed(e.target.checked)}>
        我已阅读并同意上述全部条款
      </Checkbox>

      {failure && (
        <Alert
          // A new alert for every failed click, so that it is shown (and announced) anew.
          key={failure.attempts}
          className="!mb-4"
          type="error"
          showIcon
          title={`无法保存你的同意，暂时无法进入${failure.attempts > 1 ? `（第 ${failure.attempts} 次尝试）` : ''}`}
          description={
            <>
              <div className="break-words">{failure.message}</div>
              {filePath !== null && (
                <div className="mt-1 break-words">
                  看台需要把你的同意写入设置文件 {filePath}。请修复该文件，或将它改名移走后重试；若重试仍不成功，请退出并重新启动看台后再同意。
                </div>
              )}
            </>
          }
        />
      )}

      <div className="flex gap-3">
        <Button size="large" block disabled={accepting} onClick={onDecline}>
          不同意并退出
        </Button>
        <Button size="large" block type="primary" disabled={!agreed} loading={accepting} onClick={onAccept}>
          同意并进入
        </Button>
      </div>
    </Modal>
  );
}
