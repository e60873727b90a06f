import type { MatchPickHint } from '../../api/types';
import { favoriteProb, modelFavorite, outcomeText, PICKS } from './predictionRules';

interface Props {
  hint: MatchPickHint;
  homeName: string;
  awayName: string;
}

const SHORT_TEXT = { HOME_WIN: (h: string) => `${h}胜`, DRAW: () => '平', AWAY_WIN: (_: string, a: string) => `${a}胜` };

/** The rating model's percentages for the match on the pick card. */
export function HintBox({ hint, homeName, awayName }: Props) {
  const favorite = modelFavorite(hint);
  const favoriteText = outcomeText(favorite, homeName, awayName, '平局');
  return (
    <div className="mt-4 rounded-lg border border-[var(--border)] bg-[var(--card-2)] px-3 py-2.5" data-testid="pick-hint">
      {/* A long name (a placeholder) is cut short with its whole text as hover title; the percentages stay in view. */}
      <div className="flex items-center justify-between gap-2 text-[11px] text-[var(--text-muted)]">
        <span className="shrink-0">AI 测算（Elo 模型 · 资讯参考，非建议）</span>
        <span className="min-w-0 truncate" title={`模型看好：${favoriteText}`}>
          模型看好：
          <b className="text-[var(--wc-green)]">{favoriteText}</b>
        </span>
      </div>
      <div className="mt-1.5 flex justify-between gap-2 text-[12px] text-[var(--text-secondary)]">
        {PICKS.map((pick) => (
          <span key={pick} className="flex min-w-0 gap-1 whitespace-nowrap">
            <span className="min-w-0 truncate" title={SHORT_TEXT[pick](homeName, awayName)}>
              {SHORT_TEXT[pick](homeName, awayName)}
            </span>{' '}
            <span
              className="shrink-0 font-score font-semibold tabular-nums"
              style={pick === favorite ? { color: 'var(--wc-green)' } : undefined}
              data-favorite={pick === favorite || undefined}
            >
              {favoriteProb(hint, pick)}%
            </span>
          </span>
        ))}
      </div>
    </div>
  );
}
