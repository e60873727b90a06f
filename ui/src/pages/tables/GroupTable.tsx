import type { GroupStanding } from '../../api/types';
import { TeamFlag } from '../../match/TeamFlag';
import { goalDiffView, rankMark } from './tableRules';

const TABLE_FLAG = { width: 24, height: 16 };
// Fixed widths for the rank and the figures: the team column takes what is left and cuts a long
// name short, so the figures keep their place in every table whatever the names.
const COLUMNS: [string, string][] = [
  ['#', 'w-8 pl-2 text-center'],
  ['球队', 'text-left'],
  ['赛', 'w-7 text-center'],
  ['胜', 'w-7 text-center'],
  ['平', 'w-7 text-center'],
  ['负', 'w-7 text-center'],
  ['净', 'w-9 text-center'],
  ['分', 'w-8 pr-1 text-right'],
];

interface Props {
  standing: GroupStanding;
  teamName: (code: string) => string;
}

/** One group's table; its element id is the jump target of the standings page. */
export function GroupTable({ standing, teamName }: Props) {
  const { group, rows } = standing;
  return (
    <section id={`group-${group}`} className="rounded-xl border border-[var(--border)] bg-[var(--card)] p-5">
      <div className="mb-3 flex items-center gap-2">
        <span
          className="font-score flex h-6 w-6 items-center justify-center rounded-md text-[13px] font-bold text-[var(--wc-green)]"
          style={{ background: 'color-mix(in srgb, var(--wc-green) 15%, transparent)' }}
        >
          {group}
        </span>
        <span className="font-score text-[15px] font-semibold text-[var(--text-primary)]">{`${group} 组`}</span>
      </div>
      <div className="overflow-x-auto">
        <table className="w-full min-w-[300px] table-fixed border-collapse">
          <thead>
            <tr className="text-[11px] text-[var(--text-muted)]">
              {COLUMNS.map(([title, layout]) => (
                <th key={title} className={`whitespace-nowrap py-1.5 font-normal ${layout}`}>
                  {title}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((row, index) => {
              const mark = rankMark(index);
              const gd = goalDiffView(row.gd);
              return (
                <tr key={row.teamCode} className={`border-t border-[var(--border)] ${mark.className ?? ''}`} data-team={row.teamCode}>
                  <td className="font-score py-2 pl-2 font-bold" style={{ color: mark.color }} data-rank="">
                    {index + 1}
                  </td>
                  <td className="py-2">
                    <span className="flex items-center gap-2 whitespace-nowrap text-[var(--text-primary)]">
                      <TeamFlag code={row.teamCode} size={TABLE_FLAG} />
                      <span className="min-w-0 truncate" title={teamName(row.teamCode)} data-team-name="">
                        {teamName(row.teamCode)}
                      </span>
                    </span>
                  </td>
                  <td className="text-center text-[var(--text-muted)]">{row.played}</td>
                  <td className="text-center">{row.win}</td>
                  <td className="text-center">{row.draw}</td>
                  <td className="text-center">{row.loss}</td>
                  <td className="text-center" style={{ color: gd.color }} data-gd="">
                    {gd.text}
                  </td>
                  <td className="font-score pr-1 text-right font-bold">{row.points}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </section>
  );
}
