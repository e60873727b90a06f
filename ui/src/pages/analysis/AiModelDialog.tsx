import { Alert, Button, Input, Modal, Spin } from 'antd';
import { ClipboardCopy, ClipboardPaste, Sparkles, Trash2 } from 'lucide-react';
import type { AiConfigStatus } from '../../api/types';
import { presetByKey } from './aiPresets';
import { AiKeyGuide } from './AiKeyGuide';
import { AiProfileForm } from './AiProfileForm';
import { useAiModelDialog } from './useAiModelDialog';

interface Props {
  open: boolean;
  onClose: () => void;
  onSaved: (status: AiConfigStatus) => void;
}

const NOTICE =
  'API Key 仅保存在本机、且只在调用你填写的接口地址时发送，不会上传到其它服务器。AI 只解读赛事资讯，不提供任何投注 / 竞猜建议。建议优先选择已在国内备案的模型（如 DeepSeek / 智谱 / 通义 / 豆包），更合规稳妥。';

/** Chooses, tests, saves, clears, shares and imports the user's AI model profile. */
export function AiModelDialog({ open, onClose, onSaved }: Props) {
  const d = useAiModelDialog(open, onClose, onSaved);

  const footer = [
    <Button key="clear" autoInsertSpace={false} danger icon={<Trash2 size={14} />} loading={d.saving} onClick={d.clear}>
      清空
    </Button>,
    <Button key="cancel" autoInsertSpace={false} onClick={onClose}>
      取消
    </Button>,
    <Button key="save" autoInsertSpace={false} type="primary" loading={d.saving} onClick={d.save}>
      保存
    </Button>,
  ];

  return (
    <Modal
      title={
        <span className="inline-flex items-center gap-1">
          <Sparkles size={16} color="var(--wc-gold)" /> 配置 AI 模型
        </span>
      }
      open={open}
      width={520}
      style={{ top: 28 }}
      mask={{ closable: false }}
      onCancel={onClose}
      footer={footer}
      styles={{ body: { maxHeight: 'calc(100vh - 170px)', overflowY: 'auto', overflowX: 'hidden', paddingRight: 12 } }}
    >
      {d.loading ? (
        <div className="flex justify-center py-10">
          <Spin />
        </div>
      ) : (
        <div className="flex flex-col gap-3">
          <Alert type="info" showIcon title="本功能调用你自己的 AI 模型做赛事资讯解读" description={NOTICE} />
          <div className="flex gap-2">
            <Button size="small" icon={<ClipboardPaste size={14} />} onClick={d.paste}>
              粘贴配置自动填充
            </Button>
            <Button size="small" icon={<ClipboardCopy size={14} />} onClick={d.share}>
              复制当前配置分享
            </Button>
          </div>
          {d.pasteBoxVisible && (
            <div className="flex flex-col items-end gap-2" data-testid="paste-box">
              <Input.TextArea
                rows={3}
                value={d.pasteText}
                placeholder="把 ai.profile 配置文本粘到这里…"
                onChange={(e) => d.setPasteText(e.target.value)}
              />
              <Button size="small" type="primary" onClick={() => d.applyText(d.pasteText)}>
                解析填入
              </Button>
            </div>
          )}
          <AiProfileForm fields={d.fields} onEdit={d.edit} onChoosePreset={d.choosePreset} />
          <div className="flex min-w-0 items-center gap-3">
            <Button loading={d.testing} onClick={d.test}>
              测试连接
            </Button>
            {d.testReply !== null && (
              <span className="min-w-0 flex-1 truncate text-[var(--wc-green)]" data-testid="test-reply">
                ✓ 模型回复：{d.testReply}
              </span>
            )}
          </div>
          <AiKeyGuide preset={presetByKey(d.fields.providerKey)} />
        </div>
      )}
    </Modal>
  );
}
