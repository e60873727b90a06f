/*
 * Builds the script that gives a page its bridge to the core, and the random token that bridge
 * sends with each call. The fixed script body reads three constants, token, snapshotText and
 * outcomesText, which shim_script declares in front of it, so their names must match in both
 * places. In the page, invoke posts JSON text and settle turns the answering envelope into a value
 * or a rejection. Events take the other way: emit passes a message to the callbacks that listen
 * stored under its event name.
 */
#include "shell/shim.h"

#include <cstdint>
#include <random>

#include "commands/dispatcher.h"
#include "shell/envelope.h"

namespace terrace::shell {

namespace {

// Every call is answered exactly once by the core with an envelope text, which WebKit hands over
// as the message of an Error the post's promise rejects with; anything else (a lost answer, an
// engine refusal) rejects, so a call never resolves without a value from the core.
constexpr const char* kShimBody = R"JS(
  if (window.top !== window || window.location.protocol !== "terrace:") return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.terrace;
  if (!handler || window.__TERRACE__) return;
  const post = handler.postMessage.bind(handler);
  const listeners = new Map();
  // The store file travels as JSON text and is parsed here, so that a key such as "__proto__"
  // stays an ordinary key. Frozen all the way down: it is what the file held at page load, not a
  // copy to write to. Whatever cannot be read gives {} rather than a page without its bridge.
  const deepFreeze = (value) => {
    if (value !== null && typeof value === "object") {
      for (const key of Object.keys(value)) deepFreeze(value[key]);
      Object.freeze(value);
    }
    return value;
  };
  const readSnapshot = (text) => {
    try {
      const value = JSON.parse(text);
      if (value !== null && typeof value === "object" && !Array.isArray(value)) return deepFreeze(value);
    } catch (e) {}
    return Object.freeze({});
  };
  const envelopeOf = (e) => (e !== null && typeof e === "object" ? e.message : e);
  const settle = (text) => {
    let envelope;
    try { envelope = JSON.parse(text); } catch (e) { throw "invalid answer from the core"; }
    if (envelope && envelope.ok === true) return envelope.value;
    if (envelope && envelope.ok === false) throw envelope.error;
    throw "invalid answer from the core";
  };
  const bridge = {
    ...(snapshotText === undefined ? {} : { storeSnapshot: readSnapshot(snapshotText) }),
    // The latest outcome of each kind of background work as the core knew it when this page
    // started loading; events sent before the page listens are read from here (and from the core).
    outcomes: readSnapshot(outcomesText),
    invoke(cmd, args) {
      let text;
      try {
        text = JSON.stringify({ cmd: String(cmd), args: args === undefined || args === null ? {} : args, token });
      } catch (e) {
        return Promise.reject(String(e));
      }
      return post(text).then(settle, (e) => settle(envelopeOf(e)));
    },
    listen(event, callback) {
      const name = String(event);
      if (!listeners.has(name)) listeners.set(name, new Set());
      const entry = (message) => callback(message);
      listeners.get(name).add(entry);
      return Promise.resolve(() => { const set = listeners.get(name); if (set) set.delete(entry); });
    },
    emit(message) {
      const set = listeners.get(message && message.event);
      if (!set) return;
      for (const callback of Array.from(set)) {
        const delivered = { event: message.event, payload: message.payload };
        if (typeof message.seq === "number") delivered.seq = message.seq;
        try { callback(delivered); } catch (e) { console.error(e); }
      }
    },
  };
  Object.defineProperty(window, "__TERRACE__", { value: Object.freeze(bridge), writable: false, configurable: false });
)JS";

} // namespace

// Both JSON arguments are serialised to text and embedded as string literals, because readSnapshot
// in the body calls JSON.parse on them.
std::string shim_script(const std::string& token, const std::optional<nlohmann::ordered_json>& store_snapshot,
                        const nlohmann::json& outcomes)
{
    // The bare JavaScript word, not a quoted string: the body compares snapshotText with undefined
    // and then leaves storeSnapshot out, whereas "{}" would give the page an empty one.
    std::string snapshot_text = "undefined";
    if (store_snapshot)
        snapshot_text = script_safe_json(store_snapshot->is_object() ? to_wire_text(*store_snapshot) : "{}");
    // Compact output; the replace handler turns invalid UTF-8 into U+FFFD, where the default
    // strict handler would throw and no script would be built.
    const std::string outcomes_text =
        script_safe_json(outcomes.is_object() ? outcomes.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                                              : "{}");
    // The arrow function makes the body's early return legal and keeps token out of the page's
    // global scope.
    return "(() => {\n  const token = " + script_safe_json(token) + ";\n  const snapshotText = " + snapshot_text
           + ";\n  const outcomesText = " + outcomes_text + ";" + kShimBody + "})();\n";
}

// Four 32-bit words of eight hex digits each give 32 characters. An exception from
// std::random_device, when no random source is available, reaches the caller.
std::string new_channel_token()
{
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = device();
        for (int nibble = 0; nibble < 8; ++nibble) {
            // The lowest four bits come first, so a word 0x1234abcd is appended as "dcba4321";
            // leading zeros are kept, which fixes the length.
            token += kHex[word & 0xF];
            word >>= 4;
        }
    }
    return token;
}

} // namespace terrace::shell
