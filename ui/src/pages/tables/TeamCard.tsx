import type { KeyboardEvent } from 'react';
import type { Team } from '../../api/types';
import { TeamFlag } from '../../match/TeamFlag';
import { StarButton } from './StarButton';

const TILE_FLAG = { width: 56, height: 36 };

interface Props {
  team: Team;
  followed: boolean;
  onClick: () => void;
  onStar: () => void;
}

/**
 * A team's tile in the gallery; the tile opens its schedule, the star follows it.
 * The part that opens the drawer is its own button beside the star rather than
 * around it, so that the star stays a control of its own for assistive
 * technology and a key pressed on the star never reaches the tile.
 */
export function TeamCard({ team, followed, onClick, onStar }: Props) {
  const groupText = team.group ? `${team.group} 组` : '待定';

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key !== 'Enter' && e.key !== ' ') return;
    // Space would otherwise scroll the page; a held key opens the drawer once.
    e.preventDefault();
    if (!e.repeat) onClick();
  };

  return (
    <div
      data-team={team.code}
      className={`relative rounded-xl border bg-[var(--card)] transition hover:-translate-y-0.5 ${
        followed ? 'border-[var(--wc-gold)]' : 'border-[var(--border)] hover:border-[var(--border-secondary)]'
      }`}
    >
      <div
        role="button"
        tabIndex={0}
        aria-label={`${team.nameZh} · ${groupText} · 查看赛程`}
        aria-haspopup="dialog"
        onClick={onClick}
        onKeyDown={onKeyDown}
        className="flex cursor-pointer flex-col items-center gap-2 rounded-xl p-4 focus-visible:outline-2 focus-visible:outline-solid focus-visible:outline-offset-1 focus-visible:outline-[var(--accent)]"
      >
        <TeamFlag code={team.code} size={TILE_FLAG} />
        <div className="w-full truncate text-center text-[14px] font-medium text-[var(--text-primary)]" title={team.nameZh}>
          {team.nameZh}
        </div>
        <div className="text-[10px] text-[var(--text-muted)]">{groupText}</div>
      </div>
      <StarButton followed={followed} size={14} onToggle={onStar} className="absolute top-2.5 right-2.5" />
    </div>
  );
}
