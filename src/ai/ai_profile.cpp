/*
 * Converts an AiProfile to and from JSON and keeps one in the config store under kAiProfileKey.
 * Saving runs clean_profile_input, then stored_profile_text, then the store; loading goes back
 * through profile_from_stored_text. Parsing throws on a wrong shape, but loading turns that
 * failure into "no profile", so status and export treat a damaged entry as not configured. The
 * provider is normalised on both paths, though not by the parser itself. The status leaves the API
 * key out, while the export document carries it.
 */
#include "ai/ai_profile.h"

#include "base/app_error.h"
#include "store/config_store.h"
#include "net/lenient_json.h"
#include "match/text_fold.h"

namespace terrace {

namespace {

// The message names the field but never quotes its value, so a mistyped API key does not end up in
// the error text.
std::string required_text(const nlohmann::json& value, const char* name)
{
    if (!value.is_string())
        throw AiProfileReadError(std::string("invalid type for `") + name + "`: expected a string");
    return value.get<std::string>();
}

// Only null means "no value"; a number or an object is still an error, and an empty string is kept
// as a present value.
std::optional<std::string> optional_text(const nlohmann::json& value, const char* name)
{
    if (value.is_null())
        return std::nullopt;
    return required_text(value, name);
}

std::string strip_trailing_slashes(std::string_view text)
{
    while (!text.empty() && text.back() == '/')
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

// Never fails: " Claude_Code " is trimmed and folded to the Anthropic provider, and an unknown or
// blank name becomes the OpenAI-compatible one.
std::string normalize_provider(std::string_view provider)
{
    const std::string folded = ascii_lower(trim_white_space(provider));
    if (folded == "anthropic" || folded == "claude" || folded == "claude_code" || folded == "claude-code")
        return kProviderAnthropic;
    return kProviderOpenAiCompatible;
}

// Accepts an object read by name or an array read by position. In an object, provider and model
// must be present, baseUrl may be absent or null, and apiKey may be absent but not null. Other
// members are ignored, and the fields are checked in order, so the first bad one is reported.
AiProfile ai_profile_from_value(const nlohmann::json& value)
{
    AiProfile profile;
    if (value.is_object()) {
        const auto provider = value.find("provider");
        if (provider == value.end())
            throw AiProfileReadError("missing field `provider`");
        profile.provider = required_text(*provider, "provider");
        if (const auto base_url = value.find("baseUrl"); base_url != value.end())
            profile.base_url = optional_text(*base_url, "baseUrl");
        const auto model = value.find("model");
        if (model == value.end())
            throw AiProfileReadError("missing field `model`");
        profile.model = required_text(*model, "model");
        if (const auto api_key = value.find("apiKey"); api_key != value.end())
            profile.api_key = required_text(*api_key, "apiKey");
        return profile;
    }
    if (value.is_array()) {
        // The order is provider, baseUrl, model, apiKey. Only the last may be left off, so a
        // profile without a base URL still needs null in the second place.
        if (value.size() < 3 || value.size() > 4)
            throw AiProfileReadError("invalid length " + std::to_string(value.size()) +
                                     ", expected an array of 3 or 4 elements");
        profile.provider = required_text(value[0], "provider");
        profile.base_url = optional_text(value[1], "baseUrl");
        profile.model = required_text(value[2], "model");
        if (value.size() == 4)
            profile.api_key = required_text(value[3], "apiKey");
        return profile;
    }
    throw AiProfileReadError("invalid type: expected an AiProfile object or array");
}

AiProfile parse_ai_profile(std::string_view text)
{
    nlohmann::json value;
    try {
        value = lenient_json::parse_strict(text);
    } catch (const AppError& error) {
        // Rethrown as the read error so that callers have one type to catch;
        // profile_from_stored_text catches no other.
        throw AiProfileReadError(error.detail());
    }
    return ai_profile_from_value(value);
}

std::string stored_profile_text(const AiProfile& profile)
{
    nlohmann::ordered_json stored;
    stored["provider"] = profile.provider;
    // An absent base URL is written as null, which optional_text reads back as absent.
    stored["baseUrl"] = profile.base_url ? nlohmann::ordered_json(*profile.base_url) : nullptr;
    stored["model"] = profile.model;
    stored["apiKey"] = profile.api_key;
    return stored.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<AiProfile> profile_from_stored_text(std::string_view text)
{
    const std::string_view trimmed = trim_white_space(text);
    if (trimmed.empty())
        return std::nullopt;
    AiProfile profile;
    try {
        profile = parse_ai_profile(trimmed);
    } catch (const AiProfileReadError&) {
        return std::nullopt;
    }
    // The parser keeps the provider as written, so an alias in the stored text is folded here
    // before anyone compares it.
    profile.provider = normalize_provider(profile.provider);
    // A profile without a usable model or key counts as none at all. The trimming serves the test
    // only; the returned values keep their spaces.
    if (trim_white_space(profile.model).empty() || trim_white_space(profile.api_key).empty())
        return std::nullopt;
    return profile;
}

std::optional<AiProfile> load_ai_profile(AppState& state)
{
    std::optional<std::string> stored;
    try {
        stored = get_config_value(state, kAiProfileKey);
    } catch (const std::exception&) {
        // A failed read (a database error, a poisoned lock) means "not configured" to every
        // caller; the store has already said what it needed to say.
        return std::nullopt;
    }
    return stored ? profile_from_stored_text(*stored) : std::nullopt;
}

// The same four members are present with or without a profile, so a reader need not test for
// missing ones.
nlohmann::ordered_json ai_config_status(const std::optional<AiProfile>& profile)
{
    nlohmann::ordered_json status;
    status["configured"] = profile.has_value();
    status["provider"] = profile ? profile->provider : kProviderOpenAiCompatible;
    status["baseUrl"] = profile && profile->base_url ? nlohmann::ordered_json(*profile->base_url) : nullptr;
    status["model"] = profile ? profile->model : "";
    return status;
}

// The caller supplies the error, which is thrown as a copy when there is no profile.
AiProfile require_ai_profile(const std::optional<AiProfile>& profile, const AppError& error)
{
    if (!profile)
        throw error;
    return *profile;
}

AiProfile clean_profile_input(const AiProfile& input)
{
    AiProfile profile;
    profile.provider = normalize_provider(input.provider);
    profile.model = std::string(trim_white_space(input.model));
    profile.api_key = std::string(trim_white_space(input.api_key));
    // The model is checked first, so input with both fields blank reports the model.
    if (profile.model.empty())
        throw AppError::invalid_input("模型名不能为空");
    if (profile.api_key.empty())
        throw AppError::invalid_input("API Key 不能为空");
    if (input.base_url) {
        // Spaces go before slashes, because a trailing space would hide the slash in front of it:
        // " host/v1// " becomes "host/v1". Input of slashes alone leaves nothing, and the base URL
        // stays unset.
        std::string base_url = strip_trailing_slashes(trim_white_space(*input.base_url));
        if (!base_url.empty())
            profile.base_url = std::move(base_url);
    }
    return profile;
}

// This layout is not the stored one: the fields sit under "data" and the URL member is spelled
// "baseURL", so parse_ai_profile would refuse it for a missing provider.
std::string export_document(const AiProfile& profile)
{
    // nlohmann::json keeps object members sorted by their bytes, which is the order the
    // document promises.
    nlohmann::json data;
    data["apiKey"] = profile.api_key;
    data["baseURL"] = profile.base_url ? nlohmann::json(*profile.base_url) : nullptr;
    data["model"] = profile.model;
    data["name"] = "看台 Terrace";
    data["provider"] = profile.provider;
    nlohmann::json document;
    document["data"] = std::move(data);
    document["kind"] = "ai.profile";
    document["v"] = 1;
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::ordered_json get_ai_config(AppState& state)
{
    return ai_config_status(load_ai_profile(state));
}

nlohmann::ordered_json save_ai_config(AppState& state, const AiProfile& input)
{
    // Cleaning throws before anything is written, so refused input leaves the saved profile as it
    // was.
    const AiProfile profile = clean_profile_input(input);
    set_config_value(state, kAiProfileKey, stored_profile_text(profile));
    return ai_config_status(profile);
}

void clear_ai_config(AppState& state)
{
    // Writes to the key that save_ai_config uses, so provider, base URL, model and API key are all
    // replaced together.
    set_config_value(state, kAiProfileKey, "");
}

std::string export_ai_config(AppState& state)
{
    // Exports the profile as loaded from the store, not unsaved input, and throws when none is
    // usable.
    return export_document(require_ai_profile(load_ai_profile(state), AppError::ai_not_configured()));
}

} // namespace terrace
