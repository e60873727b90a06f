import type { Match } from '../../../api/types';
import { useLiveNow } from '../../../match/useLiveNow';
import { ScheduleRow } from './ScheduleRow';

const COLUMNS: { title: string; align: 'left' | 'right' | 'center' }[] = [
  { title: '北京时间', align: 'left' },
  { title: '阶段', align: 'left' },
  { title: '主队', align: 'right' },
  { title: '比分', align: 'center' },
  { title: '客队', align: 'left' },
  { title: '场馆', align: 'left' },
];

interface Props {
  matches: Match[];
  name: (code: string) => string;
  spoilerFree: boolean;
}

/** The schedule as a table that scrolls inside the page, its header row always in view. */
export function ScheduleTable({ matches, name, spoilerFree }: Props) {
  const now = useLiveNow(matches);
  return (
    <div className="max-h-[calc(100vh-16rem)] overflow-auto">
      <table className="w-full min-w-[720px] border-collapse text-[13px]" data-testid="schedule-table">
        <thead>
          <tr>
            {COLUMNS.map((c) => (
              <th
                key={c.title}
                className="sticky top-0 z-10 bg-[var(--card-2)] px-3 py-2 text-[12px] font-normal text-[var(--text-secondary)]"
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
