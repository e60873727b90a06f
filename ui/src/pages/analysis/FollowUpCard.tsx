import { Alert, Button, Card, Input } from 'antd';
import { MessageCircleQuestion } from 'lucide-react';
import type { AiConfigStatus, Match } from '../../api/types';
import { QUICK_QUESTIONS } from './analysisRules';
import { AiAnswerView } from './AiAnswerView';
import { ModelButton } from './ModelButton';

interface Props {
  match?: Match;
  teamName: (code: string) => string;
  aiStatus?: AiConfigStatus;
  question: string;
  onQuestionChange: (text: string) => void;
  asking: boolean;
  answer: string;
  onAsk: (preset?: string) => void;
  onOpenDialog: () => void;
}

/** Free questions to the AI, about the selected match when there is one. */
export function FollowUpCard(p: Props) {
  return (
    <Card
      size="small"
      title={
        <span className="inline-flex items-center gap-2">
          <MessageCircleQuestion size={14} color="var(--wc-gold)" />
          AI 追问（仅资讯解读）
        </span>
      }
      extra={<ModelButton aiStatus={p.aiStatus} onClick={p.onOpenDialog} />}
    >
      <div className="flex flex-col gap-3">
        {p.match && (
          <div className="text-[12px] text-[var(--text-secondary)]">
            AI 将结合本场数据作答：
            <b className="text-[var(--text-primary)]">
              {p.teamName(p.match.home)} vs {p.teamName(p.match.away)}
            </b>
            <span className="text-[var(--text-muted)]">（在上方「切换场次」可更换）</span>
          </div>
        )}
        {p.aiStatus && !p.aiStatus.configured && (
          <Alert
            type="warning"
            showIcon
            title="尚未配置 AI 模型"
            description="AI 追问需要你自己的 LLM API Key（支持 DeepSeek / Kimi / 智谱 / OpenAI / Claude 等）。点「配置模型」按引导填写即可，也可粘贴已有配置一键导入。"
            action={
              <Button size="small" type="primary" onClick={p.onOpenDialog}>
                去配置
              </Button>
            }
          />
        )}
        <div className="flex flex-wrap gap-2">
          {QUICK_QUESTIONS.map((q) => (
            <Button key={q} size="small" shape="round" disabled={p.asking} onClick={() => p.onAsk(q)}>
              {q}
            </Button>
          ))}
        </div>
        <Input.TextArea
          rows={2}
          aria-label="追问内容"
          value={p.question}
          placeholder="问问球队近期状态、战术特点等资讯类问题…（不提供任何投注建议）"
          onChange={(e) => p.onQuestionChange(e.target.value)}
        />
        <div>
          <Button type="primary" autoInsertSpace={false} loading={p.asking} onClick={() => p.onAsk()}>
            提问
          </Button>
        </div>
        {p.answer && (
          <div className="rounded-lg bg-[var(--card-2)] p-3" data-testid="follow-up-answer">
            <AiAnswerView content={p.answer} />
          </div>
        )}
      </div>
    </Card>
  );
}
