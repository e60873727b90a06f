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

/** A team's tile in the gallery; the tile opens its schedule, the star follows it. */
export function TeamCard({ team, followed, onClick, onStar }: Props) {
  return (
    <div
      onClick={onClick}
      data-team={team.code}
      className={`relative flex cursor-pointer flex-col items-center gap-2 rounded-xl border bg-[var(--card)] p-4 transition hover:-translate-y-0.5 ${
        followed ? 'border-[var(--wc-gold)]' : 'border-[var(--border)] hover:border-[var(--border-secondary)]'
      }`}
    >
      <StarButton followed={followed} size={14} onToggle={onStar} className="absolute top-2.5 right-2.5" />
      <TeamFlag code={team.code} size={TILE_FLAG} />
      <div className="w-full truncate text-center text-[14px] font-medium text-[var(--text-primary)]">{team.nameZh}</div>
      <div className="text-[10px] text-[var(--text-muted)]">{team.group ? `${team.group} 组` : '待定'}</div>
    </div>
  );
}
