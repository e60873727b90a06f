import { useState } from 'react';
import { useLocation } from 'react-router';
import { Empty, message, Spin } from 'antd';
import { predictionApi } from '../../api/commands';
import { errorMessage } from '../../api/errors';
import { useTeams } from '../../match/useTeams';
import { AiModelDialog } from './AiModelDialog';
import { pickOpen, wantedMatchId, type Pick } from './analysisRules';
import { ComparisonCard } from './ComparisonCard';
import { EvaluationCard } from './EvaluationCard';
import { FollowUpCard } from './FollowUpCard';
import { FormCard } from './FormCard';
import { FunPickCard } from './FunPickCard';
import { MatchHeader } from './MatchHeader';
import { ProbabilityCard } from './ProbabilityCard';
import { useAiAssistant } from './useAiAssistant';
import { useAnalysisData } from './useAnalysisData';

function Notice() {
  return (
    <div className="rounded-lg border border-[var(--wc-green)] px-4 py-2.5 text-[12px] text-[var(--text-secondary)]">
      以下为基于<b>公开数据</b>的赛事资讯分析，<b>仅供观赛参考，不构成任何投注 / 竞猜建议</b>
      。趣味预测为独立的免费玩法（纯虚拟荣誉、非投注）。
    </div>
  );
}

/** The page "/analysis": the rating model's view of one match and the AI assistant. */
export function AnalysisPage() {
  const location = useLocation();
  const { teamName } = useTeams();
  const data = useAnalysisData(wantedMatchId(location.state));
  const [dialogOpen, setDialogOpen] = useState(false);
  const openDialog = () => setDialogOpen(true);
  const ai = useAiAssistant(data.selectedId, data.aiStatus, openDialog);

  const selected = data.matches.find((m) => m.id === data.selectedId);
  const { analysis } = data;

  const savePick = async (matchId: number, pick: Pick) => {
    try {
      await predictionApi.save(matchId, pick);
      data.setPick(matchId, pick);
      message.success('已记录你的预测（纯娱乐，可在「我的预测」查看战绩）');
    } catch (err) {
      message.error(errorMessage(err));
    }
  };

  let body;
  if (data.analysisLoading) {
    body = (
      <div className="flex justify-center py-12">
        <Spin />
      </div>
    );
  } else if (analysis) {
    body = (
      <div className="grid grid-cols-1 gap-4 lg:grid-cols-3">
        <ProbabilityCard analysis={analysis} teamName={teamName} />
        <FormCard analysis={analysis} teamName={teamName} />
        <EvaluationCard
          text={data.selectedId === undefined ? undefined : ai.evaluations[data.selectedId]}
          evaluating={ai.evaluating}
          aiStatus={data.aiStatus}
          onEvaluate={ai.evaluate}
          onOpenDialog={openDialog}
        />
        {selected && pickOpen(selected, Date.now()) && (
          <FunPickCard
            match={selected}
            teamName={teamName}
            pick={data.picks[selected.id]}
            onPick={(pick) => savePick(selected.id, pick)}
          />
        )}
        <div className="lg:col-span-3">
          <ComparisonCard analysis={analysis} />
        </div>
      </div>
    );
  } else {
    body = <Empty description="暂无可分析的比赛" />;
  }

  return (
    <div className="flex flex-col gap-4">
      <Notice />
      <MatchHeader matches={data.matches} selected={selected} onSelect={data.setSelectedId} teamName={teamName} />
      {body}
      <FollowUpCard
        match={selected}
        teamName={teamName}
        aiStatus={data.aiStatus}
        question={ai.question}
        onQuestionChange={ai.setQuestion}
        asking={ai.asking}
        answer={ai.answer}
        onAsk={ai.ask}
        onOpenDialog={openDialog}
      />
      <AiModelDialog open={dialogOpen} onClose={() => setDialogOpen(false)} onSaved={data.setAiStatus} />
    </div>
  );
}
