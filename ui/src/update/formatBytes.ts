const KB = 1024;
const MB = 1024 * 1024;

/** A byte count as "N B", "x.y KB" or "x.y MB". */
export function formatBytes(bytes: number): string {
  if (bytes < KB) return `${bytes} B`;
  if (bytes < MB) return `${(bytes / KB).toFixed(1)} KB`;
  return `${(bytes / MB).toFixed(1)} MB`;
}
