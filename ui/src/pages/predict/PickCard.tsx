import { Button, Card, Empty } from 'antd';
import { ArrowRight, Check, ChevronRight, Info, ListChecks, Sparkles } from 'lucide-react';
import { useNavigate } from 'react-router';
import type { Match, MatchPickHint } from '../../api/types';
import { TeamFlag } from '../../match/TeamFlag';
import { outcomeText, PICKS, type PickWord } from './predictionRules';
import { HintBox } from './HintBox';

const CARD_FLAG = { width: 48, height: 32 };

interface Props {
  current: Match | null;
  openCount: number;
  currentPick: string | undefined;
  hint: MatchPickHint | undefined;
  teamName: (code: string) => string;
  onPick: (match: Match, pick: PickWord) => void;
  onNext: () => void;
  onBatch: () => void;
}

function Side({ code, name }: { code: string; name: string }) {
  return (
    <div className="flex min-w-0 flex-1 flex-col items-center gap-1.5">
      <TeamFlag code={code} size={CARD_FLAG} />
      <span className="max-w-full truncate text-[14px] font-medium" title={name}>
        {name}
      </span>
    </div>
  );
}

function MatchHead({ match, teamName }: { match: Match; teamName: (code: string) => string }) {
  // Knockout matches show their raw stage key here, as the core stores it.
  const label = match.group ? `${match.group} 组` : match.stage;
  return (
    <>
      <div className="flex items-center justify-between text-[12px] text-[var(--text-muted)]" data-testid="pick-match-line">
        <span>{`${label} · 北京时间 ${match.beijingKickoff}`}</span>
        <span>未开赛</span>
      </div>
      <div className="mt-3 flex items-center gap-3">
        <Side code={match.home} name={teamName(match.home)} />
        <span className="font-score text-[18px] font-bold text-[var(--text-muted)]">VS</span>
        <Side code={match.away} name={teamName(match.away)} />
      </div>
    </>
  );
}

export function PickCard({ current, openCount, currentPick, hint, teamName, onPick, onNext, onBatch }: Props) {
  const navigate = useNavigate();
  const extra = (
    <span className="flex items-center gap-1">
      {openCount > 0 && (
        <Button size="small" type="text" icon={<ListChecks size={14} />} onClick={onBatch}>
          {' 批量预测'}
        </Button>
      )}
      {openCount >= 2 && (
        <Button size="small" type="text" onClick={onNext}>
          {'换一场 '}
          <ArrowRight size={14} />
        </Button>
      )}
    </span>
  );
  return (
    <Card className="lg:col-span-2" data-testid="pick-card" title="来猜这场（开赛前可改）" extra={extra}>
      {current ? (
        <>
          <MatchHead match={current} teamName={teamName} />
          {hint && <HintBox hint={hint} homeName={teamName(current.home)} awayName={teamName(current.away)} />}
          <div className="mt-4 grid grid-cols-3 gap-2">
            {PICKS.map((pick) => {
              const chosen = currentPick === pick;
              const text = outcomeText(pick, teamName(current.home), teamName(current.away), '平局');
              return (
                <button
                  key={pick}
                  type="button"
                  aria-pressed={chosen}
                  onClick={() => onPick(current, pick)}
                  className="flex min-w-0 cursor-pointer flex-col items-center rounded-lg px-2 py-2.5 text-[13px]"
                  style={{
                    border: chosen ? '2px solid var(--wc-green)' : '1px solid var(--border)',
                    background: chosen ? 'color-mix(in srgb, var(--wc-green) 10%, transparent)' : 'var(--card-2)',
                    color: chosen ? 'var(--wc-green)' : 'var(--text-primary)',
                    fontWeight: chosen ? 500 : undefined,
                  }}
                >
                  {/* A long name (a placeholder) is cut short on one line rather than wrapping. */}
                  <span className="flex max-w-full items-center gap-1">
                    {chosen && <Check size={14} className="shrink-0" />}
                    <span className="min-w-0 truncate" title={text}>
                      {text}
                    </span>
                  </span>
                  {chosen && <span className="text-[10px]">我猜这个</span>}
                </button>
              );
            })}
          </div>
        </>
      ) : (
        <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="暂无可预测的比赛" />
      )}
      <div className="mt-4 flex flex-wrap items-center justify-between gap-2 text-[11px] text-[var(--text-muted)]">
        <span className="flex items-center">
          <Info size={12} />
          {' 比赛结束后自动公布答案（结果取自公开赛事数据），纯属娱乐。'}
        </span>
        {current && (
          <a
            className="flex items-center"
            href="/analysis"
            onClick={(e) => {
              e.preventDefault();
              navigate('/analysis', { state: { matchId: current.id } });
            }}
          >
            <Sparkles size={12} />
            {' 看这场完整 AI 分析 '}
            <ChevronRight size={12} />
          </a>
        )}
      </div>
    </Card>
  );
}
