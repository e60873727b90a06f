/*
 * Turns match data into tray texts, and tray or shortcut events into window operations and page
 * routes. The updater path builds an overview and hands it to tray_texts; the event path raises
 * the window first and then emits a route, asking live_now where the choice depends on a running
 * match. Failures to load matches or emit a route are swallowed, so a click still raises the
 * window when the state is not there yet.
 */
#include "desktop/tray_actions.h"

#include "base/app_handle.h"
#include "match/kickoff.h"
#include "match/match.h"
#include "match/teams.h"
#include "store/state.h"

namespace terrace {

namespace {

// A score that is not stored reads as 0, so a live match without scores shows 0-0.
std::string score_text(const std::optional<std::int64_t>& score) { return std::to_string(score.value_or(0)); }

std::string scoreline(const Match& match)
{
    return team_display_name(match.home) + " " + score_text(match.home_score) + "-" + score_text(match.away_score) +
           " " + team_display_name(match.away);
}

} // namespace

TrayTexts tray_texts(const std::optional<Overview>& overview)
{
    TrayTexts texts{kTrayTitle, kLivePlaceholder, false};
    if (!overview)
        return texts;
    // A live match wins over the next one. The next match changes the tooltip only, so the live
    // item stays a disabled placeholder.
    if (!overview->live.empty()) {
        const Match& live = overview->live.front();
        texts.tooltip = std::string(kTrayTitle) + " · 进行中 " + scoreline(live);
        texts.live_label = "🔴 正在直播  " + scoreline(live);
        texts.live_enabled = true;
    } else if (overview->next_match) {
        const Match& next = *overview->next_match;
        texts.tooltip = std::string(kTrayTitle) + " · 下一场 " + team_display_name(next.home) + " vs " +
                        team_display_name(next.away) + " " + next.beijing_kickoff;
    }
    return texts;
}

std::string dbusmenu_label(std::string_view text)
{
    std::string label;
    label.reserve(text.size());
    // Going byte by byte is fine for UTF-8, where an underscore never occurs inside a longer
    // character. A_B becomes A__B.
    for (char c : text) {
        if (c == '_')
            label += '_';
        label += c;
    }
    return label;
}

TrayTexts tray_update_pass(AppHandle& app, std::chrono::system_clock::time_point now)
{
    std::optional<Overview> overview;
    try {
        overview = build_overview(app.state().db, now);
    } catch (...) {
        // The tray then shows its plain texts until a later pass succeeds.
    }
    return tray_texts(overview);
}

bool has_live_match(AppState& state, std::chrono::system_clock::time_point now)
{
    try {
        // The same rule as the overview's live list, so the tray's text and its click agree.
        for (const Match& match : load_matches(state.db))
            if (match.status == MatchStatus::Live && may_be_in_play(match.utc_kickoff, now))
                return true;
    } catch (...) {
    }
    return false;
}

void emit_tray_navigate(AppHandle& app, const std::string& route)
{
    try {
        app.emit(kTrayNavigateEvent, route);
    } catch (...) {
    }
}

namespace {

bool live_now(AppHandle& app)
{
    try {
        return has_live_match(app.state(), system_clock_now());
    } catch (...) {
        return false;   // no state yet: nothing can be live
    }
}

} // namespace

void on_tray_menu_event(AppHandle& app, const DesktopControls& controls, std::string_view id)
{
    // The ids are the ones set in Tray::build_menu; an id that matches no branch is ignored.
    if (id == "show") {
        controls.show_main_window();
    } else if (id == "live" || id == "scores") {
        controls.show_main_window();
        emit_tray_navigate(app, "/scores");
    } else if (id == "overview") {
        controls.show_main_window();
        emit_tray_navigate(app, "/overview");
    } else if (id == "quit") {
        controls.exit(0);
    }
}

void on_tray_icon_event(AppHandle& app, const DesktopControls& controls, IconEventKind kind, PointerButton button)
{
    if (kind != IconEventKind::Release || button != PointerButton::Left)
        return;
    controls.show_main_window();
    // With no live match no route is sent and the page stays where it was, unlike the shortcut,
    // which then goes to /schedule.
    if (live_now(app))
        emit_tray_navigate(app, "/scores");
}

void on_global_shortcut(AppHandle& app, const DesktopControls& controls, bool pressed)
{
    if (!pressed)
        return;
    controls.show_main_window();
    emit_tray_navigate(app, live_now(app) ? "/scores" : "/schedule");
}

} // namespace terrace
