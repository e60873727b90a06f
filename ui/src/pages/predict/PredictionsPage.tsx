import { useMemo, useState } from 'react';
import { message, Spin } from 'antd';
import { predictionApi } from '../../api/commands';
import { errorMessage } from '../../api/errors';
import type { Match } from '../../api/types';
import { useTeams } from '../../match/useTeams';
import { BatchDialog } from './BatchDialog';
import { CelebrationDialog } from './CelebrationDialog';
import { PendingSection } from './PendingSection';
import { PickCard } from './PickCard';
import { openMatches, type PickWord } from './predictionRules';
import { RecordCard } from './RecordCard';
import { RevealedSection } from './RevealedSection';
import { usePredictionsData } from './usePredictionsData';

function FunNotice() {
  return (
    <div
      className="rounded-lg px-4 py-2.5 text-[12px] text-[var(--text-secondary)]"
      style={{
        background: 'color-mix(in srgb, var(--wc-gold) 10%, transparent)',
        border: '1px solid color-mix(in srgb, var(--wc-gold) 35%, transparent)',
      }}
    >
      <b className="text-[var(--wc-gold)]">免费趣味预测</b>
      {'：猜着玩、自娱自乐，'}
      <b>无任何金钱 / 实物奖励，积分与徽章为虚拟荣誉、不可兑现 / 兑换 / 转让</b>
      {'。'}
    </div>
  );
}

export function PredictionsPage() {
  const data = usePredictionsData();
  const { teamName } = useTeams();
  const [cardIndex, setCardIndex] = useState(0);
  const [celebrationOpen, setCelebrationOpen] = useState(false);
  const [batchOpen, setBatchOpen] = useState(false);

  const open = useMemo(() => openMatches(data.matches, Date.now()), [data.matches]);
  const current: Match | null = open.length > 0 ? open[cardIndex % open.length] : null;

  const pickOnCard = (match: Match, pick: PickWord) => {
    predictionApi.save(match.id, pick).then(
      () => {
        setCelebrationOpen(true);
        void data.load();
      },
      (err) => message.error(errorMessage(err)),
    );
  };

  const pickInBatch = (match: Match, pick: PickWord) => {
    predictionApi.save(match.id, pick).then(
      () => data.setLocalPick(match.id, pick),
      (err) => message.error(errorMessage(err)),
    );
  };

  const closeBatch = () => {
    setBatchOpen(false);
    void data.load();
  };

  if (data.loading && !data.stats) {
    return (
      <div className="flex justify-center py-24" data-testid="predict-loading">
        <Spin size="large" />
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-4" data-testid="predictions-page">
      <FunNotice />
      <div className="grid grid-cols-1 gap-4 lg:grid-cols-3">
        <RecordCard stats={data.stats} trackRecord={data.trackRecord} />
        <PickCard
          current={current}
          openCount={open.length}
          currentPick={current ? data.predictions.get(current.id)?.pick : undefined}
          hint={current ? data.hints.get(current.id) : undefined}
          teamName={teamName}
          onPick={pickOnCard}
          onNext={() => setCardIndex((i) => i + 1)}
          onBatch={() => setBatchOpen(true)}
        />
      </div>
      <PendingSection
        pending={data.pending}
        predictions={data.predictions}
        overdueCount={data.overdue.length}
        hasToken={data.hasToken}
        refreshing={data.refreshing}
        onRefresh={() => void data.refresh()}
        teamName={teamName}
      />
      <RevealedSection revealed={data.revealed} predictions={data.predictions} teamName={teamName} />
      <CelebrationDialog open={celebrationOpen} onClose={() => setCelebrationOpen(false)} />
      <BatchDialog
        open={batchOpen}
        matches={open}
        predictions={data.predictions}
        hints={data.hints}
        teamName={teamName}
        onPick={pickInBatch}
        onClose={closeBatch}
      />
    </div>
  );
}
