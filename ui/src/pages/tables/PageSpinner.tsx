import { Spin } from 'antd';

/** The loading state of a table page's body. */
export function PageSpinner() {
  return (
    <div className="flex justify-center py-16" data-testid="page-spinner">
      <Spin />
    </div>
  );
}
