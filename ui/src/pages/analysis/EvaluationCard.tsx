import { Button, Card, Spin } from 'antd';
import { RefreshCw, Sparkles } from 'lucide-react';
import type { AiConfigStatus } from '../../api/types';
import { AiAnswerView } from './AiAnswerView';
import { ModelButton } from './ModelButton';

interface Props {
  text?: string;
  evaluating: boolean;
  aiStatus?: AiConfigStatus;
  onEvaluate: () => void;
  onOpenDialog: () => void;
}

/** The AI's one-click reading of the selected match. */
export function EvaluationCard({ text, evaluating, aiStatus, onEvaluate, onOpenDialog }: Props) {
  let body;
  if (evaluating && text === undefined) {
    body = (
      <div className="flex items-center gap-2 text-[var(--text-secondary)]">
        <Spin size="small" /> AI 正在结合本场数据解读…
      </div>
    );
  } else if (text !== undefined) {
    body = (
      <div className="rounded-lg bg-[var(--card-2)] p-3">
        <AiAnswerView content={text} />
      </div>
    );
  } else {
    body = (
      <div className="flex flex-col items-start gap-3">
        <div className="text-[12px] text-[var(--text-secondary)]">
          上方为 Elo 模型的确定性概率测算；点下方按钮，让你配置的 AI 结合本场数据生成一段自然语言解读。
        </div>
        <Button type="primary" icon={<Sparkles size={14} />} loading={evaluating} onClick={onEvaluate}>
          生成 AI 评估
        </Button>
        {aiStatus && !aiStatus.configured && (
          <div className="text-[12px] text-[var(--text-muted)]">
            需先配置自己的 AI 模型（点「生成」会按引导填写，仅本地保存）。
          </div>
        )}
      </div>
    );
  }

  return (
    <Card
      size="small"
      className="lg:col-span-3"
      title={
        <span className="inline-flex items-center gap-2">
          <Sparkles size={14} color="var(--wc-gold)" />
          AI 评估意见
          <span className="text-[11px] font-normal text-[var(--text-muted)]">AI 解读 · 资讯参考，非投注建议</span>
        </span>
      }
      extra={
        <span className="inline-flex gap-2">
          {text !== undefined && (
            <Button
              size="small"
              icon={<RefreshCw size={12} className={evaluating ? 'animate-spin' : ''} />}
              disabled={evaluating}
              onClick={onEvaluate}
            >
              重新生成
            </Button>
          )}
          <ModelButton aiStatus={aiStatus} onClick={onOpenDialog} />
        </span>
      }
    >
      {body}
    </Card>
  );
}
