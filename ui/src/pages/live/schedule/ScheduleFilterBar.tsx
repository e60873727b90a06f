import { Input, Select } from 'antd';
import { Eye, EyeOff, Search } from 'lucide-react';
import type { ReactNode } from 'react';
import { useSpoilerStore } from '../../../stores/spoilerStore';
import type { Option, ScheduleFilterState } from './scheduleFilter';

interface Props {
  filter: ScheduleFilterState;
  onChange: (filter: ScheduleFilterState) => void;
  groups: Option[];
  stages: Option[];
  refresh: ReactNode;
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <span className="text-[12px] text-[var(--text-secondary)]">{label}</span>
      {children}
    </div>
  );
}

/** Group, stage and keyword filters, the refresh indicator and the spoiler-free switch. */
export function ScheduleFilterBar({ filter, onChange, groups, stages, refresh }: Props) {
  const spoilerFree = useSpoilerStore((s) => s.spoilerFree);
  const toggleSpoiler = useSpoilerStore((s) => s.toggle);
  return (
    <div className="flex flex-wrap items-end gap-4 rounded-2xl border border-[var(--border)] bg-[var(--card)] p-4">
      <Field label="小组">
        <Select
          allowClear
          placeholder="全部小组"
          style={{ width: 130 }}
          options={groups}
          value={filter.group}
          onChange={(group?: string) => onChange({ ...filter, group })}
        />
      </Field>
      <Field label="阶段">
        <Select
          allowClear
          placeholder="全部阶段"
          style={{ width: 130 }}
          options={stages}
          value={filter.stage}
          onChange={(stage?: string) => onChange({ ...filter, stage })}
        />
      </Field>
      <Field label="关键词">
        <Input
          allowClear
          prefix={<Search size={14} className="text-[var(--text-muted)]" />}
          placeholder="搜索球队 / 场馆…"
          style={{ width: 208 }}
          value={filter.keyword}
          onChange={(e) => onChange({ ...filter, keyword: e.target.value })}
        />
      </Field>
      <div className="ml-auto flex items-center gap-2">
        {refresh}
        <button
          type="button"
          onClick={toggleSpoiler}
          aria-pressed={spoilerFree}
          className="flex cursor-pointer items-center gap-1 border-0 bg-transparent text-[12px]"
          style={{ color: spoilerFree ? 'var(--wc-gold)' : 'var(--text-secondary)' }}
        >
          {spoilerFree ? <EyeOff size={14} /> : <Eye size={14} />}
          {' 防剧透'}
        </button>
      </div>
    </div>
  );
}
