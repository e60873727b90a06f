import type { StatusKey, StatusTab } from './statusTabs';
import { LiveDot } from '../../../match/LiveDot';

interface Props {
  tabs: StatusTab[];
  selected: StatusKey;
  onSelect: (key: StatusKey) => void;
}

/** The row of status filters; the live tab pulses while another one is chosen. */
export function StatusTabBar({ tabs, selected, onSelect }: Props) {
  return (
    <div className="flex flex-wrap items-center gap-2" role="tablist">
      {tabs.map(({ key, label }) => {
        const active = key === selected;
        return (
          <button
            key={key}
            type="button"
            role="tab"
            aria-selected={active}
            onClick={() => onSelect(key)}
            className="flex cursor-pointer items-center gap-1.5 rounded-full px-3.5 py-1 text-[13px]"
            style={
              active
                ? { background: 'var(--wc-green)', color: '#0a0f0d', fontWeight: 500, border: '1px solid var(--wc-green)' }
                : { background: 'var(--card)', color: 'var(--text-secondary)', border: '1px solid var(--border)' }
            }
          >
            {key === 'LIVE' && !active && <LiveDot />}
            {label}
          </button>
        );
      })}
    </div>
  );
}
