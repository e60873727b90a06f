import { useEffect } from 'react';
import type { Match } from '../../../api/types';
import { TeamFlag } from '../../../match/TeamFlag';
import { useLiveNow } from '../../../match/useLiveNow';
import { useFavoritesStore } from '../../../stores/favoritesStore';
import { favoriteMatchLine, followedMatch } from './favoriteMatch';

const FLAG = { width: 28, height: 20 };

interface Props {
  matches: Match[];
  teamName: (code: string) => string;
  spoilerFree: boolean;
}

/** The followed teams, each with the match that matters for it right now. */
export function FavoriteTeamsWidget({ matches, teamName, spoilerFree }: Props) {
  const codes = useFavoritesStore((s) => s.codes);
  const now = useLiveNow(matches);

  useEffect(() => {
    void useFavoritesStore.getState().load();
  }, []);

  if (codes.size === 0) {
    return <p className="py-4 text-center text-[var(--text-muted)]">还没有关注球队，去「球队」页加星标～</p>;
  }

  return (
    <ul className="m-0 flex list-none flex-col gap-2 p-0" data-testid="favorite-teams">
      {[...codes].map((code) => {
        const m = followedMatch(code, matches, now);
        const line = m ? favoriteMatchLine(code, m, teamName, spoilerFree, now) : '—';
        return (
          <li key={code} className="flex items-center gap-2">
            <TeamFlag code={code} size={FLAG} />
            {/* The name keeps its width and the match line gives way: a long opponent (a placeholder) is cut short. */}
            <span className="max-w-[50%] shrink-0 truncate text-[var(--text-primary)]" title={teamName(code)}>
              {teamName(code)}
            </span>
            <span className="min-w-0 flex-1 truncate text-right text-[12px] text-[var(--text-muted)]" title={line}>
              {line}
            </span>
          </li>
        );
      })}
    </ul>
  );
}
