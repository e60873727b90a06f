import { Spin } from '../../widgets/Spin';

/** A centred spinner for a panel whose first answer has not arrived. */
export function Spinner() {
  return (
    <div className="flex justify-center py-16" data-testid="page-spinner">
      <Spin />
    </div>
  );
}
