#pragma once
// The one web context shared by every window: the application's URI scheme that serves the
// embedded page, and a persistent website-data store (web storage survives restarts).

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include <webkit2/webkit2.h>

#include "shell/assets.h"
#include "shell/gobject_ptr.h"

namespace terrace::shell {

inline constexpr const char* kAppScheme = "terrace";
inline constexpr const char* kAppRootUri = "terrace://localhost/";

// Answers a request path ("/", "/assets/x.js") with the asset's bytes and content type.
using AssetProvider = std::function<ServedAsset(std::string_view path)>;

// Whether `uri` is a page of the application: the scheme and host of the application origin.
bool is_app_uri(std::string_view uri);

// Builds the context. The website data lives under `<data_dir>/webview` when the data
// directory is known. Main thread, after GTK is initialised.
GObjectPtr<WebKitWebContext> create_web_context(const std::optional<std::filesystem::path>& data_dir,
                                                AssetProvider assets);

} // namespace terrace::shell
