import type { Match } from '../../../api/types';
import { useLiveNow } from '../../../match/useLiveNow';
import { ScheduleRow } from './ScheduleRow';

// The time, stage and score columns are as wide as their longest content ("1/4 决赛", a date);
// the two teams and the venue share what is left and cut their names short in a narrow window.
const COLUMNS: { title: string; align: 'left' | 'right' | 'center'; width?: string }[] = [
  { title: '北京时间', align: 'left', width: 'w-[5.75rem]' },
  { title: '阶段', align: 'left', width: 'w-[5.5rem]' },
  { title: '主队', align: 'right' },
  { title: '比分', align: 'center', width: 'w-[4.5rem]' },
  { title: '客队', align: 'left' },
  { title: '场馆', align: 'left' },
];

interface Props {
  matches: Match[];
  name: (code: string) => string;
  spoilerFree: boolean;
}

/**
 * The schedule as a table that scrolls inside the page, its header row always in view. Its
 * columns are fixed, so that long names (the placeholders of undecided sides) are cut short
 * instead of widening the table past the panel or squeezing the time onto several lines.
 */
export function ScheduleTable({ matches, name, spoilerFree }: Props) {
  const now = useLiveNow(matches);
  return (
    <div className="max-h-[calc(100vh-16rem)] overflow-auto">
      <table className="w-full table-fixed border-collapse text-[13px]" data-testid="schedule-table">
        <thead>
          <tr>
            {COLUMNS.map((c) => (
              <th
                key={c.title}
                className={`sticky top-0 z-10 whitespace-nowrap bg-[var(--card-2)] px-3 py-2 text-[12px] font-normal text-[var(--text-secondary)] ${c.width ?? ''}`}
                style={{ textAlign: c.align }}
              >
                {c.title}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {matches.map((m) => (
            <ScheduleRow key={m.id} match={m} name={name} spoilerFree={spoilerFree} now={now} />
          ))}
        </tbody>
      </table>
    </div>
  );
}
