/**
 * Installs a stand-in for the core's injected channel before the page loads.
 * It records every call in `window.__calls`, answers from `window.__answers`
 * (a value, `{reject: x}` for a failure, or `{hold: true}` to never answer),
 * refuses the shell operations the window (`main` or `ticker`) is not
 * granted, and lets the test send events with `window.__emit(event, payload)`.
 * When the page has a `__settingsFile` binding, the store-file operations go
 * to it, so that what the page saves outlives a reload. A `snapshot` is handed
 * to the page as the shell's frozen copy of the store file; each call records
 * whether the page had rendered anything yet.
 */
export function installDouble(page, answers, label = 'main', snapshot = undefined) {
  return page.addInitScript(([initial, windowLabel, storeSnapshot]) => {
    const DENIED = {
      main: ['shell:window.show', 'shell:window.set_focus', 'shell:window.unminimize'],
      ticker: [
        'shell:window.minimize', 'shell:window.maximize', 'shell:window.toggle_maximize', 'shell:window.unminimize',
        'shell:process.exit', 'shell:process.restart', 'shell:updater.check', 'shell:updater.download_and_install',
      ],
    }[windowLabel];
    const STORE_OPS = ['shell:store.get', 'shell:store.set', 'shell:store.save'];
    const listeners = new Map();
    window.__calls = [];
    window.__answers = initial;
    window.__emit = (event, payload) => {
      for (const cb of [...(listeners.get(event) ?? [])]) cb({ event, payload });
    };
    window.__listenerCount = (event) => listeners.get(event)?.size ?? 0;
    window.__TERRACE__ = {
      invoke(cmd, args) {
        const rendered = Boolean(document.getElementById('root')?.hasChildNodes());
        window.__calls.push({ cmd, args: JSON.parse(JSON.stringify(args ?? {})), at: Date.now(), rendered });
        if (DENIED.includes(cmd)) return Promise.reject(`${cmd} not allowed on window ${windowLabel}`);
        if (STORE_OPS.includes(cmd) && typeof window.__settingsFile === 'function') {
          return window.__settingsFile(cmd, args ?? {});
        }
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
    if (storeSnapshot !== null) window.__TERRACE__.storeSnapshot = Object.freeze(storeSnapshot);
  }, [answers, label, snapshot ?? null]);
}
