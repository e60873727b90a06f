import { ListOrdered } from 'lucide-react';
import type { GroupStanding } from '../../../api/types';
import { TeamFlag } from '../../../match/TeamFlag';
import { EmptyState } from '../EmptyState';
import { goalDifferenceView, qualificationView } from './groupSnapshot';

const FLAG = { width: 24, height: 16 };
// The team column takes what the four narrow number columns leave, and cuts a long name short.
const HEAD = [
  ['#', 'w-8 text-left'],
  ['球队', 'text-left'],
  ['赛', 'w-10 text-left'],
  ['净', 'w-12 text-left'],
  ['分', 'w-10 text-right'],
];

/** One group's table at a glance. Standings are shown as they are, whatever the spoiler-free mode. */
export function GroupSnapshot({ group, teamName }: { group?: GroupStanding; teamName: (code: string) => string }) {
  return (
    <div className="rounded-2xl border border-[var(--border)] bg-[var(--card)] p-5 lg:col-span-2" data-testid="group-snapshot">
      <div className="mb-3 flex items-center gap-2">
        <h3 className="m-0 flex flex-1 items-center gap-1 font-score text-[16px] font-semibold text-[var(--text-primary)]">
          <ListOrdered size={16} className="text-[var(--wc-green)]" />
          {group ? `${group.group} 组形势` : '小组形势'}
        </h3>
        <span className="text-[11px] text-[var(--text-muted)]">绿=出线区 · 金=最佳第三</span>
      </div>
      {group ? (
        <table className="w-full table-fixed border-collapse text-[13px]">
          <thead>
            <tr className="text-[12px] text-[var(--text-muted)]">
              {HEAD.map(([h, layout]) => (
                <th key={h} className={`whitespace-nowrap px-2 py-1.5 font-normal ${layout}`}>
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {group.rows.map((row, i) => {
              const q = qualificationView(i + 1);
              const gd = goalDifferenceView(row.gd);
              return (
                <tr key={row.teamCode} className={`border-t border-[var(--border)] ${q.className ?? ''}`}>
                  <td className="px-2 py-1.5 font-score font-bold" style={{ color: q.rankColor }}>
                    {i + 1}
                  </td>
                  <td className="px-2 py-1.5">
                    <span className="flex items-center gap-2">
                      <TeamFlag code={row.teamCode} size={FLAG} />
                      <span className="min-w-0 truncate text-[var(--text-primary)]" title={teamName(row.teamCode)}>
                        {teamName(row.teamCode)}
                      </span>
                    </span>
                  </td>
                  <td className="px-2 py-1.5 text-[var(--text-muted)]">{row.played}</td>
                  <td className="px-2 py-1.5" style={{ color: gd.color }}>
                    {gd.text}
                  </td>
                  <td className="px-2 py-1.5 text-right font-score font-bold text-[var(--text-primary)]">{row.points}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      ) : (
        <EmptyState text="积分数据待小组赛开始" />
      )}
    </div>
  );
}
