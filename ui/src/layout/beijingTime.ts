const formatter = new Intl.DateTimeFormat('zh-CN', {
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
  hour12: false,
  timeZone: 'Asia/Shanghai',
});

/** "HH:MM:SS" of a moment in Beijing time, whatever the computer's zone. */
export function formatBeijingTime(at: Date): string {
  return formatter.format(at);
}
