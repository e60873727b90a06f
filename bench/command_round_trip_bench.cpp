// The core's share of a page call: reading the message text, dispatching `greet`, and writing the
// answer's text, for a small and a 40 KB answer. WebKit's own message passing is not included;
// bench/app_bench.py measures the whole round trip from the page.

#include <benchmark/benchmark.h>

#include "commands/config.h"
#include "commands/dispatcher.h"
#include "fake_app.h"

namespace terrace {
namespace {

class TextResponder : public Responder {
public:
    explicit TextResponder(std::string& out) : m_out(out) {}
    void resolve(const nlohmann::ordered_json& value) override
    {
        m_out = to_wire_text(nlohmann::ordered_json{{"ok", true}, {"value", value}});
    }
    void reject_error(const nlohmann::ordered_json& error) override { m_out = to_wire_text(error); }
    void reject_text(const std::string& text) override { m_out = text; }

private:
    std::string& m_out;
};

void BM_GreetRoundTrip(benchmark::State& state)
{
    testing::FakeApp app;
    Dispatcher dispatcher(app);
    register_config_commands(dispatcher);
    const std::string message =
        nlohmann::json{{"cmd", "greet"}, {"args", {{"name", std::string(state.range(0), 'x')}}}}.dump();
    std::string answer;
    for (auto _ : state) {
        auto parsed = nlohmann::json::parse(message);
        Invocation invocation{parsed["cmd"].get<std::string>(), std::move(parsed["args"]), "main",
                              std::make_unique<TextResponder>(answer)};
        dispatcher.invoke_handler(invocation);
        benchmark::DoNotOptimize(answer.data());
    }
    state.SetLabel(std::to_string(answer.size()) + " bytes answered");
}
BENCHMARK(BM_GreetRoundTrip)->Arg(10)->Arg(40 * 1024)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace terrace
