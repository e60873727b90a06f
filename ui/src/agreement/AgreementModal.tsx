import { useState } from 'react';
import { Button, Checkbox, Modal } from 'antd';
import { ShieldCheck } from 'lucide-react';
import { processControl } from '../bridge/native';
import { useAgreementStore } from '../stores/agreementStore';
import { AGREEMENT_EFFECTIVE_DATE, AGREEMENT_VERSION, AgreementText } from './agreementDocument';

/**
 * Blocks the application until the current agreement is accepted. It cannot
 * be dismissed: the only ways out are accepting or quitting the program.
 */
export function AgreementModal() {
  const accept = useAgreementStore((s) => s.accept);
  const [agreed, setAgreed] = useState(false);
  const [accepting, setAccepting] = useState(false);

  const onAccept = async () => {
    setAccepting(true);
    try {
      await accept();
      // On success the gate replaces this modal with the application.
    } catch (err) {
      console.error('写入协议同意状态失败:', err);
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
