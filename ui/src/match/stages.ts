export const STAGE_LABELS: Record<string, string> = {
  group: '小组赛',
  round_of_32: '32 强',
  round_of_16: '16 强',
  quarter: '1/4 决赛',
  semi: '半决赛',
  third_place: '季军赛',
  final: '决赛',
};

export const STAGE_ORDER = ['group', 'round_of_32', 'round_of_16', 'quarter', 'semi', 'third_place', 'final'] as const;

/** The label of a stage key; an unknown key is shown as it is. */
export const stageLabel = (stage: string): string => STAGE_LABELS[stage] ?? stage;
