/*
 * Answers the page's match queries and keeps its favourites by tying each command name to a
 * database function and turning the result into JSON. Only the schedule query takes a filter,
 * which is checked and reduced to four optional texts before the query runs. Reads that depend on
 * stored data alone opt in to answer reuse; those that use the clock and those that write run
 * their body on every call.
 */
#include "commands/schedule.h"

#include <array>

#include "base/app_handle.h"
#include "commands/dispatcher.h"
#include "match/bracket.h"
#include "match/favorites.h"
#include "match/overview.h"
#include "match/standings.h"
#include "store/state.h"

namespace terrace {

namespace {

constexpr const char* kFilterKey = "filter";
// One order serves three uses: the keys looked up in an object, the positions in an array, and the
// positional initialisation of ScheduleFilter. Reordering this list alone would put texts into the
// wrong filter member.
constexpr std::array<const char*, 4> kFilterFields = {"team", "group", "stage", "date"};

// A JSON null counts as no value. fail() does not return, so the get below only ever sees a
// string.
std::optional<std::string> filter_field(const Args& args, const nlohmann::json& value)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        args.fail(kFilterKey, "invalid type: " + describe_json_value(value) + ", expected a string");
    return value.get<std::string>();
}

// A null pointer (key absent) and a pointer to JSON null both leave the text unset. Fields are
// checked in order and the first bad one ends the call: with team 5 and date 7, the refusal
// describes the 5.
ScheduleFilter filter_from_fields(const Args& args, const std::array<const nlohmann::json*, 4>& fields)
{
    std::array<std::optional<std::string>, 4> texts;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i])
            texts[i] = filter_field(args, *fields[i]);
    }
    return ScheduleFilter{std::move(texts[0]), std::move(texts[1]), std::move(texts[2]), std::move(texts[3])};
}

Database& database_of(AppHandle& app) { return app.state().db; }

} // namespace

std::optional<ScheduleFilter> read_schedule_filter(const Args& args)
{
    const nlohmann::json* value = args.optional_value(kFilterKey);
    if (!value)
        return std::nullopt;
    std::array<const nlohmann::json*, 4> fields{};
    if (value->is_object()) {
        for (std::size_t i = 0; i < kFilterFields.size(); ++i) {
            const auto found = value->find(kFilterFields[i]);
            fields[i] = found == value->end() ? nullptr : &*found;
        }
        return filter_from_fields(args, fields);
    }
    if (value->is_array()) {
        // The length must match exactly: [null, "A", null, null] filters by group A, while [null,
        // "A"] is refused with "invalid length 2" rather than padded.
        if (value->size() != kFilterFields.size()) {
            args.fail(kFilterKey, "invalid length " + std::to_string(value->size())
                                      + ", expected struct ScheduleFilter with 4 elements");
        }
        for (std::size_t i = 0; i < kFilterFields.size(); ++i)
            fields[i] = &(*value)[i];
        return filter_from_fields(args, fields);
    }
    args.fail(kFilterKey, "invalid type: " + describe_json_value(*value) + ", expected struct ScheduleFilter");
}

void register_schedule_commands(Dispatcher& dispatcher, Clock clock)
{
    // The reads that depend on the database alone are answered again from the answer cache until
    // something is written; those that depend on the clock (today, the overview) are not.
    constexpr AnswerReuse kReuse = AnswerReuse::WhileDataUnchanged;
    dispatcher.add("get_schedule", CommandKind::Sync, [](const Args& args, AppHandle& app) {
        const auto filter = read_schedule_filter(args).value_or(ScheduleFilter{});
        return to_json(query_schedule(database_of(app), filter));
    }, kReuse);
    // The lambda holds its own copy of the clock, because it is called after this function has
    // returned.
    dispatcher.add("get_today_matches", CommandKind::Sync, [clock](const Args&, AppHandle& app) {
        return to_json(query_today_matches(database_of(app), clock()));
    });
    dispatcher.add(
        "get_teams", CommandKind::Sync,
        [](const Args&, AppHandle& app) { return to_json(load_teams(database_of(app))); }, kReuse);
    dispatcher.add(
        "get_standings", CommandKind::Sync,
        [](const Args&, AppHandle& app) { return to_json(build_standings(database_of(app))); }, kReuse);
    dispatcher.add(
        "get_bracket", CommandKind::Sync,
        [](const Args&, AppHandle& app) { return to_json(build_bracket(database_of(app))); }, kReuse);
    dispatcher.add("get_overview", CommandKind::Sync, [clock](const Args&, AppHandle& app) {
        return to_json(build_overview(database_of(app), clock()));
    });
    dispatcher.add("get_favorites", CommandKind::Sync, [](const Args&, AppHandle& app) {
        return nlohmann::ordered_json(list_favorites(database_of(app)));
    }, kReuse);
    // Left at the default AnswerReuse::Never: a kept answer is given without running the body, so
    // a repeated call would skip the write.
    dispatcher.add("add_favorite", CommandKind::Sync, [](const Args& args, AppHandle& app) {
        const auto code = args.bounded_text("code", kMaxKeyBytes);
        add_favorite(database_of(app), code);
        return nlohmann::ordered_json(nullptr);
    });
    dispatcher.add("remove_favorite", CommandKind::Sync, [](const Args& args, AppHandle& app) {
        const auto code = args.text("code");
        return nlohmann::ordered_json(remove_favorite(database_of(app), code));
    });
}

} // namespace terrace
