/*
 * Checks the exact text in which answers and events are handed to the page. The envelope functions
 * wrap a result or an error as JSON with an `ok` flag, while script_safe_json and emit_script make
 * text that will stand inside script source and so needs more escaping.
 */
#include <gtest/gtest.h>

#include "shell/envelope.h"

namespace terrace::shell {
namespace {

TEST(Envelope, WrapsValuesErrorsAndRefusals)
{
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    // Filled with `os` before `arch`, the reverse of alphabetical order, so sorted keys would fail
    // the comparison.
    nlohmann::ordered_json record;
    record["os"] = "linux";
    record["arch"] = "x86_64";
    // An error object and a plain refusal both go under `error`; only their JSON type tells them
    // apart. The byte 0xFF is not valid UTF-8 and becomes U+FFFD, the bytes EF BF BD.
    const Case cases[] = {
        {"null", envelope_value(nullptr), R"({"ok":true,"value":null})"},
        {"text", envelope_value("你好, x!"), R"({"ok":true,"value":"你好, x!"})"},
        {"record keeps its field order", envelope_value(record), R"({"ok":true,"value":{"os":"linux","arch":"x86_64"}})"},
        {"command error", envelope_error({{"code", "NOT_FOUND"}, {"message", "未找到: x"}}),
         R"({"ok":false,"error":{"code":"NOT_FOUND","message":"未找到: x"}})"},
        {"refusal", envelope_text("Command foo not found"), R"({"ok":false,"error":"Command foo not found"})"},
        {"invalid UTF-8 is replaced", envelope_value(std::string("a\xff")), "{\"ok\":true,\"value\":\"a\xEF\xBF\xBD\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(Envelope, ScriptTextNeverCarriesRawOutsideText)
{
    struct Case {
        const char* name;
        nlohmann::ordered_json value;
        const char* expected;
    };
    // `</` becomes `<\/`, which reads back as the same text but cannot close a script element. The
    // expected separators are raw literals, so they are six-character escapes and not the
    // characters.
    const Case cases[] = {
        {"closing script tag", "</script><script>alert(1)</script>",
         R"("<\/script><script>alert(1)<\/script>")"},
        {"line separators", "a\u2028b\u2029c", R"("a\u2028b\u2029c")"},
        {"quote and backslash", "\");alert(1);(\"\\", R"("\");alert(1);(\"\\")"},
        {"key with tag", {{"</x", 1}}, R"({"<\/x":1})"},
        {"other non-ASCII stays", "看台", "\"看台\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(script_safe_json(c.value), c.expected);
    }
}

TEST(Envelope, EmitScriptEncodesTheEventAndPayload)
{
    // The `&&` guard makes the script do nothing on a page without the bridge object.
    EXPECT_EQ(emit_script("tray-navigate", "/scores"),
              R"(window.__TERRACE__ && window.__TERRACE__.emit({"event":"tray-navigate","payload":"/scores"});)");
    EXPECT_EQ(emit_script("x\"); alert(1); (\"", nullptr),
              R"(window.__TERRACE__ && window.__TERRACE__.emit({"event":"x\"); alert(1); (\"","payload":null});)");
}

} // namespace
} // namespace terrace::shell
