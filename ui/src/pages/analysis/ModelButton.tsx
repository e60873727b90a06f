import { Button } from 'antd';
import { Bot } from 'lucide-react';
import type { AiConfigStatus } from '../../api/types';

/** Names the configured model, or invites to configure one; opens the AI model dialog. */
export function ModelButton({ aiStatus, onClick }: { aiStatus?: AiConfigStatus; onClick: () => void }) {
  return (
    <Button size="small" icon={<Bot size={14} />} onClick={onClick}>
      {aiStatus?.configured ? `模型：${aiStatus.model}` : '配置模型'}
    </Button>
  );
}
