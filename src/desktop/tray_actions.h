#pragma once
// What the tray and the global shortcut do, apart from the widgets: the tray's texts from the
// overview, the menu and icon handlers, and the shared show_main_window / has_live_match /
// emit_tray_navigate. The GUI supplies the window operations; everything else is core.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "match/overview.h"

namespace terrace {

class AppHandle;
struct AppState;

inline constexpr const char* kTrayTitle = "看台 Terrace";
inline constexpr const char* kLivePlaceholder = "（暂无进行中比赛）";
inline constexpr const char* kTrayNavigateEvent = "tray-navigate";

// The tooltip and the `live` item as one tray pass leaves them.
struct TrayTexts {
    std::string tooltip;
    std::string live_label;
    bool live_enabled = false;
};

// Without an overview: the plain tooltip and the disabled placeholder. With one: the first live
// match (earlier kickoff first) in the tooltip and the item, else the next match in the tooltip.
TrayTexts tray_texts(const std::optional<Overview>& overview);

// A menu text as dbusmenu hosts must receive it: they read an underscore as the access-key mark,
// so a literal one is doubled.
std::string dbusmenu_label(std::string_view text);

// One updater pass: builds the overview at `now`; any failure is dropped and counts as no overview.
TrayTexts tray_update_pass(AppHandle& app, std::chrono::system_clock::time_point now);

// Whether any stored match is live at `now` (a match stored live more than kLongestMatch after
// its kickoff is stale and does not count, as in the overview); false when the load fails.
bool has_live_match(AppState& state, std::chrono::system_clock::time_point now);

// Emits "tray-navigate" with the route as a JSON string to every page; failures are ignored.
void emit_tray_navigate(AppHandle& app, const std::string& route);

// The desktop operations the handlers need, supplied by the GUI. Each may be called from any
// thread; the GUI carries the work to the main thread.
struct DesktopControls {
    std::function<void()> show_main_window;   // unminimise, show, focus `main`; failures ignored
    std::function<void(int code)> exit;
};

// The menu handler, by item id compared exactly.
void on_tray_menu_event(AppHandle& app, const DesktopControls& controls, std::string_view id);

enum class PointerButton { Left, Middle, Right, Other };
enum class IconEventKind { Press, Release, DoubleClick, Enter, Move, Leave };

// The icon handler: only a left-button release shows the window (and sends "/scores" when live).
void on_tray_icon_event(AppHandle& app, const DesktopControls& controls, IconEventKind kind, PointerButton button);

// The global shortcut's handler: on a press of the registered shortcut, show the main window and
// send "/scores" when a match is live, else "/schedule". A release does nothing.
void on_global_shortcut(AppHandle& app, const DesktopControls& controls, bool pressed);

} // namespace terrace
