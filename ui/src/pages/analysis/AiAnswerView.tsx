import Markdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { stripThinkBlocks } from './analysisRules';
import { SafeLink } from './SafeLink';

// Links in model output must not move the web view off the app.
const COMPONENTS: Components = {
  a: ({ href, children }) => <SafeLink href={href}>{children}</SafeLink>,
};

/** A model's answer as Markdown, with its reasoning removed and the AI label below. */
export function AiAnswerView({ content, aiLabel = true }: { content: string; aiLabel?: boolean }) {
  return (
    <div>
      <div className="md-body">
        <Markdown remarkPlugins={[remarkGfm]} components={COMPONENTS}>
          {stripThinkBlocks(content)}
        </Markdown>
      </div>
      {aiLabel && (
        <div className="mt-3 pt-2 text-[10px] text-[var(--text-muted)]" style={{ borderTop: '1px solid var(--border)' }}>
          <span aria-hidden="true">✨</span> 本内容由 AI 生成，仅供参考，不构成投注 / 竞猜建议
        </div>
      )}
    </div>
  );
}
