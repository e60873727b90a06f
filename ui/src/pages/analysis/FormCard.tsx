import { Card } from 'antd';
import { Activity } from 'lucide-react';
import type { MatchAnalysis } from '../../api/types';
import { TeamFlag } from '../../match/TeamFlag';
import { FormChips } from './FormChips';

const ROW_FLAG = { width: 28, height: 20 };

function TeamForm({ code, name, form }: { code: string; name: string; form: string }) {
  return (
    <div className="flex flex-col gap-2">
      <div className="flex min-w-0 items-center gap-2">
        <TeamFlag code={code} size={ROW_FLAG} />
        <span className="min-w-0 truncate" title={name}>
          {name}
        </span>
      </div>
      <FormChips form={form} />
    </div>
  );
}

/** Both teams' latest results. */
export function FormCard({ analysis: a, teamName }: { analysis: MatchAnalysis; teamName: (code: string) => string }) {
  return (
    <Card
      size="small"
      title={
        <span className="inline-flex items-center gap-1">
          <Activity size={14} /> 近期状态
        </span>
      }
    >
      <div className="flex flex-col gap-4">
        <TeamForm code={a.home} name={teamName(a.home)} form={a.homeForm} />
        <TeamForm code={a.away} name={teamName(a.away)} form={a.awayForm} />
      </div>
    </Card>
  );
}
