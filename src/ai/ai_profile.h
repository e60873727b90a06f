#pragma once
// The AI model profile: which protocol to speak, the base URL, the model and the API key. Its JSON
// reading rules, the stored and exported forms, and the status the page may see (never the key).
// Pure functions except load_ai_profile, which reads the configuration store; any thread.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace terrace {

struct AppState;
class AppError;

inline constexpr const char* kProviderAnthropic = "anthropic";
inline constexpr const char* kProviderOpenAiCompatible = "openai_compatible";

struct AiProfile {
    std::string provider;
    std::optional<std::string> base_url;
    std::string model;
    std::string api_key;
};

// A JSON value that is not an AiProfile. The texts of ai_profile_from_value name the member at
// fault, never a value, so that a refused argument can never quote a key back to the page.
class AiProfileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "anthropic" for "anthropic", "claude", "claude_code" and "claude-code" (after trimming and ASCII
// lower-casing); "openai_compatible" for everything else, the empty text included.
std::string normalize_provider(std::string_view provider);

// Reads an object ({provider, baseUrl, model, apiKey}; other members ignored) or a positional
// array of three or four values. Throws AiProfileReadError. A member given twice cannot be seen
// here: use parse_ai_profile for texts.
AiProfile ai_profile_from_value(const nlohmann::json& value);

// Reads one AiProfile from a JSON text, refusing a member given twice and anything but white
// space after the value. Throws AiProfileReadError.
AiProfile parse_ai_profile(std::string_view text);

// The stored form: compact JSON, members provider, baseUrl (null when none), model, apiKey.
std::string stored_profile_text(const AiProfile& profile);

// The profile a stored text describes, or none when the text is blank or unreadable or its model
// or key is blank. Only the provider is normalised; the rest is returned as stored.
std::optional<AiProfile> profile_from_stored_text(std::string_view text);

// The stored profile, or none; a failed read counts as none and is not logged.
std::optional<AiProfile> load_ai_profile(AppState& state);

// {configured, provider, baseUrl, model}: what the page sees, never the key.
nlohmann::ordered_json ai_config_status(const std::optional<AiProfile>& profile);

// The profile, or `error` when there is none.
AiProfile require_ai_profile(const std::optional<AiProfile>& profile, const AppError& error);

// The profile as it will be stored from a page's input: provider normalised, model and key
// trimmed, base URL trimmed and stripped of trailing slashes (none when nothing is left).
// Throws AppError (InvalidInput) for a blank model, then for a blank key.
AiProfile clean_profile_input(const AiProfile& input);

// The exported "ai.profile" document, version 1: members in byte order of their names, two blanks
// of indentation, non-ASCII characters as they are, no line break at the end.
std::string export_document(const AiProfile& profile);

// The page commands' bodies. The store's errors propagate; save and clear leave the previous
// value in place when the store fails.
nlohmann::ordered_json get_ai_config(AppState& state);
nlohmann::ordered_json save_ai_config(AppState& state, const AiProfile& input);
void clear_ai_config(AppState& state);
std::string export_ai_config(AppState& state);

} // namespace terrace
