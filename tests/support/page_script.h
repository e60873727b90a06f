#pragma once
// Running an async function body in a real web view's page from a test (needs a display).

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "main_loop.h"

namespace terrace::testing {

struct PageScriptResult {
    bool done = false;
    std::string value;   // a string result as is, anything else as JSON
    std::string error;
};

// The callback owns a reference to the result, so a script that settles after its caller gave up
// waiting writes into memory that is still there.
inline void on_page_script_done(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<std::shared_ptr<PageScriptResult>> holder(static_cast<std::shared_ptr<PageScriptResult>*>(data));
    PageScriptResult& out = **holder;
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (!value) {
        out.error = error ? error->message : "script failed";
        if (error)
            g_error_free(error);
    } else {
        char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
        out.value = text ? text : "undefined";
        g_free(text);
        g_object_unref(value);
    }
    out.done = true;
}

// Runs `body` as an async function in the top frame and returns its result (a string as is,
// other values as JSON); a script that fails or does not settle within `timeout` fails the test.
inline std::string run_page_script(WebKitWebView* view, const std::string& body,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(15))
{
    auto result = std::make_shared<PageScriptResult>();
    webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                   on_page_script_done, new std::shared_ptr<PageScriptResult>(result));
    EXPECT_TRUE(spin_until([&] { return result->done; }, timeout));
    EXPECT_EQ(result->error, "");
    return result->value;
}

} // namespace terrace::testing
