import { Button, Empty, Modal, Tooltip } from 'antd';
import type { Match, MatchPickHint, Prediction } from '../../api/types';
import { favoriteProb, modelFavorite, outcomeText, PICKS, type PickWord } from './predictionRules';

const BUTTON_TEXT: Record<PickWord, string> = { HOME_WIN: '主', DRAW: '平', AWAY_WIN: '客' };

interface Props {
  open: boolean;
  matches: Match[];
  predictions: Map<number, Prediction>;
  hints: Map<number, MatchPickHint>;
  teamName: (code: string) => string;
  onPick: (match: Match, pick: PickWord) => void;
  onClose: () => void;
}

function PickButton({ text, picked, favored, onClick }: { text: string; picked: boolean; favored: boolean; onClick: () => void }) {
  const button = (
    <button
      type="button"
      aria-pressed={picked}
      onClick={onClick}
      className="h-8 w-9 cursor-pointer rounded-md text-[13px]"
      style={{
        border: picked
          ? '2px solid var(--wc-green)'
          : favored
            ? '1px solid color-mix(in srgb, var(--wc-gold) 50%, transparent)'
            : '1px solid var(--border)',
        background: picked ? 'color-mix(in srgb, var(--wc-green) 12%, transparent)' : 'var(--card-2)',
        color: picked ? 'var(--wc-green)' : 'var(--text-primary)',
        fontWeight: picked ? 600 : undefined,
      }}
    >
      {text}
    </button>
  );
  return favored && !picked ? <Tooltip title="模型看好（资讯参考）">{button}</Tooltip> : button;
}

function BatchRow({ match, pick, hint, teamName, onPick }: {
  match: Match;
  pick: string | undefined;
  hint: MatchPickHint | undefined;
  teamName: (code: string) => string;
  onPick: (pick: PickWord) => void;
}) {
  const home = teamName(match.home);
  const away = teamName(match.away);
  const favorite = hint ? modelFavorite(hint) : undefined;
  return (
    <div className="flex items-center gap-3 border-b border-[var(--border)] py-2.5 last:border-b-0" data-testid="batch-row">
      <div className="min-w-0 flex-1">
        <div className="truncate text-[13px] font-medium" title={`${home} vs ${away}`}>{`${home} vs ${away}`}</div>
        <div className="text-[11px] text-[var(--text-muted)]">
          {match.beijingKickoff}
          {hint && favorite && (
            <span className="ml-2 text-[var(--wc-gold)]">
              {`模型看好 ${outcomeText(favorite, home, away, '平')} ${favoriteProb(hint, favorite)}%`}
            </span>
          )}
        </div>
      </div>
      <div className="flex shrink-0 gap-1.5">
        {PICKS.map((p) => (
          <PickButton key={p} text={BUTTON_TEXT[p]} picked={pick === p} favored={favorite === p} onClick={() => onPick(p)} />
        ))}
      </div>
    </div>
  );
}

/** Every open match at once; a pick here is saved at once but the page reloads only on close. */
export function BatchDialog({ open, matches, predictions, hints, teamName, onPick, onClose }: Props) {
  return (
    <Modal
      open={open}
      title="批量预测（开赛前可改）"
      width={640}
      onCancel={onClose}
      footer={
        <Button type="primary" autoInsertSpace={false} onClick={onClose}>
          完成
        </Button>
      }
    >
      <div className="mb-2 text-[12px] text-[var(--text-secondary)]">
        点选即记录（纯娱乐、虚拟荣誉，非投注）。「模型看好」为 Elo 测算的中立资讯参考，不替你决定。
      </div>
      {matches.length === 0 ? (
        <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description="暂无可预测的比赛" />
      ) : (
        <div className="max-h-[440px] overflow-y-auto pr-1">
          {matches.map((m) => (
            <BatchRow
              key={m.id}
              match={m}
              pick={predictions.get(m.id)?.pick}
              hint={hints.get(m.id)}
              teamName={teamName}
              onPick={(p) => onPick(m, p)}
            />
          ))}
        </div>
      )}
    </Modal>
  );
}
