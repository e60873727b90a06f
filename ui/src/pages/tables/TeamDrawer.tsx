import { useState } from 'react';
import { Drawer, Tag } from 'antd';
import { useNavigate } from 'react-router';
import { MatchCard } from '../../match/MatchCard';
import { useLiveNow } from '../../match/useLiveNow';
import { TeamFlag } from '../../match/TeamFlag';
import { useFavoritesStore } from '../../stores/favoritesStore';
import { EmptyNote } from './EmptyNote';
import { PageSpinner } from './PageSpinner';
import { StarButton } from './StarButton';
import { useTeamSchedule, type TeamOpening } from './useTeamSchedule';

const TITLE_FLAG = { width: 24, height: 16 };

interface Props {
  opening: TeamOpening | undefined;
  teamName: (code: string) => string;
  onClose: () => void;
}

/** The selected team's schedule, each match opening its analysis. */
export function TeamDrawer({ opening, teamName, onClose }: Props) {
  const navigate = useNavigate();
  const codes = useFavoritesStore((s) => s.codes);
  const toggle = useFavoritesStore((s) => s.toggle);
  const { matches, loading } = useTeamSchedule(opening);
  const now = useLiveNow(matches);
  // Keep the last team on show while the drawer slides out.
  const [team, setTeam] = useState(opening?.team);
  if (opening && opening.team !== team) setTeam(opening.team);

  const title = team && (
    <div className="flex items-center gap-2">
      <TeamFlag code={team.code} size={TITLE_FLAG} />
      <span>{team.nameZh}</span>
      {team.group && (
        <Tag
          variant="filled"
          className="m-0"
          style={{ color: 'var(--wc-green)', background: 'color-mix(in srgb, var(--wc-green) 15%, transparent)' }}
        >
          {`${team.group} 组`}
        </Tag>
      )}
      <StarButton followed={codes.has(team.code.toUpperCase())} size={16} onToggle={() => void toggle(team.code)} />
    </div>
  );

  return (
    <Drawer placement="right" size={420} open={opening !== undefined} onClose={onClose} title={title}>
      {loading ? (
        <PageSpinner />
      ) : matches.length > 0 ? (
        <div className="flex flex-col gap-3">
          {matches.map((m) => (
            <MatchCard
              key={m.id}
              match={m}
              teamName={teamName}
              now={now}
              onClick={() => navigate('/analysis', { state: { matchId: m.id } })}
            />
          ))}
        </div>
      ) : (
        <EmptyNote text="暂无该队赛程" />
      )}
    </Drawer>
  );
}
