import { Button, Modal } from 'antd';
import { PartyPopper } from 'lucide-react';

export function CelebrationDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  return (
    <Modal open={open} onCancel={onClose} footer={null} width={320} centered>
      <div className="flex flex-col items-center gap-3 py-2 text-center">
        <div
          className="flex h-16 w-16 items-center justify-center rounded-full"
          style={{ background: 'linear-gradient(135deg, var(--wc-gold), #e0a500)' }}
        >
          <PartyPopper size={32} color="#1a1400" />
        </div>
        <div className="font-score text-[18px] font-bold">好棒！预测已锁定</div>
        <div className="text-[12px] text-[var(--text-secondary)]">纯属娱乐，静待揭晓～ 奖励为虚拟荣誉，不可兑现。</div>
        <Button type="primary" onClick={onClose}>
          知道啦
        </Button>
      </div>
    </Modal>
  );
}
