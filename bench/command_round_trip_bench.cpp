// The core's share of a page call, beside a bare handler with the same payload: reading the
// message text, dispatching the command and writing the answer envelope that goes back to the
// page, on a tournament-sized database. The bare handler reads the message and copies a fixed
// envelope text (the command's own answer), which is all a reply handler must do. WebKit's own
// message passing is not included; bench/app_bench.py measures the whole round trip from the page.
//
// Run by hand: ./terrace_bench --benchmark_filter=RoundTrip --benchmark_repetitions=9
// --benchmark_report_aggregates_only=true and compare the medians of each pair.

#include <benchmark/benchmark.h>

#include "commands/config.h"
#include "commands/dispatcher.h"
#include "shell/envelope.h"
#include "tournament.h"

namespace terrace {
namespace {

// Produces the envelope text as the shell's reply channel does, and keeps it.
class EnvelopeResponder : public Responder {
public:
    explicit EnvelopeResponder(std::string& out) : m_out(out) {}
    void resolve(const nlohmann::ordered_json& value) override { m_out = shell::envelope_value(value); }
    void resolve_wire(std::string value_text) override { m_out = shell::envelope_value_text(value_text); }
    void reject_error(const nlohmann::ordered_json& error) override { m_out = shell::envelope_error(error); }
    void reject_text(const std::string& text) override { m_out = shell::envelope_text(text); }

private:
    std::string& m_out;
};

struct RoundTrips {
    RoundTrips() { register_config_commands(tournament.dispatcher); }

    std::string message(const char* command, const char* args) const
    {
        return nlohmann::json{{"cmd", command}, {"args", nlohmann::json::parse(args)}, {"token", std::string(32, 'a')}}
            .dump();
    }

    // One call as the shell routes it: the message text in, the envelope text out.
    void call(const std::string& message_text, std::string& answer)
    {
        auto parsed = nlohmann::json::parse(message_text);
        Invocation invocation{parsed["cmd"].get<std::string>(), std::move(parsed["args"]), "main",
                              std::make_unique<EnvelopeResponder>(answer)};
        tournament.dispatcher.invoke_handler(invocation);
    }

    bench::Tournament tournament;
};

RoundTrips& round_trips()
{
    static RoundTrips instance;
    return instance;
}

void BM_CoreRoundTrip(benchmark::State& state, const char* command, const char* args)
{
    auto& r = round_trips();
    const std::string message = r.message(command, args);
    std::string answer;
    for (auto _ : state) {
        r.call(message, answer);
        benchmark::DoNotOptimize(answer.data());
    }
    state.SetLabel(std::to_string(answer.size()) + " bytes answered");
}

void BM_BareRoundTrip(benchmark::State& state, const char* command, const char* args)
{
    auto& r = round_trips();
    const std::string message = r.message(command, args);
    std::string payload;
    r.call(message, payload);
    std::string answer;
    for (auto _ : state) {
        const auto parsed = nlohmann::json::parse(message);
        benchmark::DoNotOptimize(parsed.size());
        answer = payload;
        benchmark::DoNotOptimize(answer.data());
    }
    state.SetLabel(std::to_string(answer.size()) + " bytes answered");
}

#define TERRACE_ROUND_TRIP_PAIR(name, command, args)                                                               \
    BENCHMARK_CAPTURE(BM_CoreRoundTrip, name, command, args)->Unit(benchmark::kMicrosecond);                       \
    BENCHMARK_CAPTURE(BM_BareRoundTrip, name, command, args)->Unit(benchmark::kMicrosecond)

TERRACE_ROUND_TRIP_PAIR(greet, "greet", R"({"name":"x"})");
TERRACE_ROUND_TRIP_PAIR(get_favorites, "get_favorites", "{}");
TERRACE_ROUND_TRIP_PAIR(get_teams, "get_teams", "{}");
TERRACE_ROUND_TRIP_PAIR(get_schedule, "get_schedule", "{}");

} // namespace
} // namespace terrace
