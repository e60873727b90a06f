/**
 * Installs a stand-in for the core's injected channel before the page loads.
 * It records every call in `window.__calls`, answers from `window.__answers`
 * (a value, `{reject: x}` for a failure, or `{hold: true}` to never answer),
 * refuses the shell operations the main window is not granted, and lets the
 * test send events with `window.__emit(event, payload)`.
 */
export function installDouble(page, answers) {
  return page.addInitScript((initial) => {
    const DENIED_FOR_MAIN = ['shell:window.show', 'shell:window.set_focus', 'shell:window.unminimize'];
    const listeners = new Map();
    window.__calls = [];
    window.__answers = initial;
    window.__emit = (event, payload) => {
      for (const cb of [...(listeners.get(event) ?? [])]) cb({ event, payload });
    };
    window.__listenerCount = (event) => listeners.get(event)?.size ?? 0;
    window.__TERRACE__ = {
      invoke(cmd, args) {
        window.__calls.push({ cmd, args: JSON.parse(JSON.stringify(args ?? {})), at: Date.now() });
        if (DENIED_FOR_MAIN.includes(cmd)) return Promise.reject(`${cmd} not allowed on window main`);
        if (!(cmd in window.__answers)) return Promise.reject(`Command ${cmd} not found`);
        const answer = window.__answers[cmd];
        if (answer && typeof answer === 'object' && 'reject' in answer) return Promise.reject(answer.reject);
        if (answer && typeof answer === 'object' && answer.hold) return new Promise(() => {});
        return Promise.resolve(structuredClone(answer));
      },
      listen(event, cb) {
        const set = listeners.get(event) ?? new Set();
        set.add(cb);
        listeners.set(event, set);
        return Promise.resolve(() => set.delete(cb));
      },
    };
  }, answers);
}
