import type { MouseEvent } from 'react';
import { Star } from 'lucide-react';

interface Props {
  followed: boolean;
  size: number;
  onToggle: () => void;
  className?: string;
}

/** Follows or unfollows a team; the click stays with the star and opens nothing behind it. */
export function StarButton({ followed, size, onToggle, className = '' }: Props) {
  const onClick = (e: MouseEvent) => {
    e.stopPropagation();
    onToggle();
  };
  return (
    <button
      type="button"
      title={followed ? '取消关注' : '关注'}
      aria-pressed={followed}
      onClick={onClick}
      className={`flex cursor-pointer items-center justify-center border-0 bg-transparent p-0 ${className}`}
      style={{ color: followed ? 'var(--wc-gold)' : 'var(--text-muted)' }}
    >
      <Star size={size} fill={followed ? 'currentColor' : 'none'} />
    </button>
  );
}
