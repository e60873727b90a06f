#include "ai/ai_client.h"

#include <memory>

#include <curl/curl.h>

#include "ai/error_body.h"
#include "base/app_error.h"
#include "base/endpoints.h"
#include "net/http_client.h"
#include "net/lenient_json.h"
#include "match/text_fold.h"

namespace terrace {

namespace {

constexpr std::string_view kChatCompletions = "/chat/completions";

std::string strip_trailing_slashes(std::string_view text)
{
    while (!text.empty() && text.back() == '/')
        text.remove_suffix(1);
    return std::string(text);
}

AppError request_failure(std::string_view reason)
{
    return AppError::custom("请求 AI 接口失败: " + std::string(reason));
}

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;
using CurlText = std::unique_ptr<char, decltype(&curl_free)>;

std::optional<std::string> url_part(const UrlHandle& handle, CURLUPart part)
{
    char* raw = nullptr;
    if (curl_url_get(handle.get(), part, &raw, 0) != CURLUE_OK)
        return std::nullopt;
    const CurlText owned(raw, &curl_free);
    return std::string(owned.get());
}

// The URL exactly as the HTTP client will read it, refused unless it speaks http or https.
// Without this check a base URL such as file:///etc/passwd would be read from the disk and its
// first characters quoted back to the page in the error text. A URL without a scheme is sent
// over https, so that a key is never sent in the clear by accident.
std::string checked_url(const std::string& url)
{
    const UrlHandle handle(curl_url(), &curl_url_cleanup);
    if (!handle)
        throw request_failure("out of memory");
    if (const CURLUcode code = curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_DEFAULT_SCHEME);
        code != CURLUE_OK)
        throw request_failure(std::string("接口地址无效: ") + curl_url_strerror(code));
    const auto scheme = url_part(handle, CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https")
        throw request_failure("接口地址只能使用 http 或 https");
    const auto full = url_part(handle, CURLUPART_URL);
    if (!full)
        throw request_failure("接口地址无效");
    return *full;
}

nlohmann::json message(const char* role, std::string_view content)
{
    return {{"content", content}, {"role", role}};
}

// The status with its reason phrase; a code without a standard phrase is marked as such.
std::string status_with_reason(long status)
{
    std::string text = http_status_text(status);
    if (text == std::to_string(status))
        text += " <unknown status code>";
    return text;
}

AppError empty_answer()
{
    return AppError::custom("AI 接口返回内容为空或格式异常");
}

const nlohmann::json* member(const nlohmann::json& object, const char* name)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

const nlohmann::json* first_element(const nlohmann::json* array)
{
    if (!array || !array->is_array() || array->empty())
        return nullptr;
    return &array->front();
}

} // namespace

std::string profile_value_or_default(const std::optional<std::string>& base_url, std::string_view fallback)
{
    std::string value = base_url ? strip_trailing_slashes(*base_url) : std::string();
    return value.empty() ? std::string(fallback) : value;
}

AiProtocol ai_protocol(const AiProfile& profile)
{
    return normalize_provider(profile.provider) == kProviderAnthropic ? AiProtocol::Anthropic
                                                                       : AiProtocol::OpenAiCompatible;
}

std::string chat_url(const AiProfile& profile)
{
    if (ai_protocol(profile) == AiProtocol::Anthropic)
        return profile_value_or_default(profile.base_url, endpoints::anthropic_url()) + "/v1/messages";

    const std::string base = strip_trailing_slashes(profile_value_or_default(profile.base_url, endpoints::openai_url()));
    if (base.ends_with(kChatCompletions))
        return base;
    const std::size_t scheme_end = base.find("://");
    const std::string_view after_scheme =
        scheme_end == std::string::npos ? std::string_view(base) : std::string_view(base).substr(scheme_end + 3);
    if (after_scheme.find('/') != std::string_view::npos)
        return base + std::string(kChatCompletions);
    return base + "/v1" + std::string(kChatCompletions);
}

AiChatRequest build_chat_request(const AiProfile& profile, std::string_view prompt, std::uint32_t max_tokens)
{
    // A key is trimmed at its ends only; a line break or control character inside it would end
    // the header early and start one of the sender's choosing, so such a key is never sent.
    const std::string key(trim_white_space(profile.api_key));
    if (!is_safe_header_value(key))
        throw request_failure("API Key 含有控制字符或换行，不能作为请求头发送");

    AiChatRequest request;
    request.protocol = ai_protocol(profile);
    request.url = checked_url(chat_url(profile));

    // nlohmann::json keeps members sorted by their bytes, the order both services are sent.
    nlohmann::json body;
    body["max_tokens"] = max_tokens;
    body["model"] = profile.model;
    if (request.protocol == AiProtocol::Anthropic) {
        body["messages"] = nlohmann::json::array({message("user", prompt)});
        body["system"] = kAiSystemPrompt;
        request.headers = {{"x-api-key", key}, {"anthropic-version", "2023-06-01"}, {"content-type", "application/json"}};
    } else {
        body["messages"] = nlohmann::json::array({message("system", kAiSystemPrompt), message("user", prompt)});
        request.headers = {{"Authorization", "Bearer " + key}, {"content-type", "application/json"}};
    }
    request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return request;
}

nlohmann::json read_ai_response(long status, std::string_view body, std::string_view content_type)
{
    if (status < 200 || status > 299) {
        const std::string quoted = error_body_excerpt(body, content_type);
        throw AppError::custom("AI 接口返回 " + status_with_reason(status) + "（请检查 API Key / 模型名 / 接口地址）：" + quoted);
    }
    // The service's body is outside input: nesting beyond the readers' limit is refused while
    // parsing, like any other malformed body.
    return lenient_json::parse_bounded(body);
}

std::string answer_text(AiProtocol protocol, const nlohmann::json& answer)
{
    const nlohmann::json* text = nullptr;
    if (protocol == AiProtocol::Anthropic) {
        if (const auto* block = first_element(member(answer, "content")))
            text = member(*block, "text");
    } else if (const auto* choice = first_element(member(answer, "choices"))) {
        if (const auto* message = member(*choice, "message"))
            text = member(*message, "content");
    }
    if (!text || !text->is_string())
        throw empty_answer();
    const std::string trimmed(trim_white_space(text->get_ref<const std::string&>()));
    if (trimmed.empty())
        throw empty_answer();
    if (lenient_json::utf8_length(trimmed) > kAiMaxAnswerChars)
        throw AppError::custom("AI 接口返回的回答超过 " + std::to_string(kAiMaxAnswerChars) + " 个字符，已拒绝");
    return trimmed;
}

std::string send_ai_chat(const AiProfile& profile, std::string_view prompt, std::uint32_t max_tokens,
                         std::chrono::milliseconds timeout)
{
    const AiChatRequest chat = build_chat_request(profile, prompt, max_tokens);
    HttpRequest request;
    request.method = "POST";
    request.url = chat.url;
    for (const auto& [name, value] : chat.headers)
        request.headers.push_back({name, value});
    request.body = chat.body;
    request.timeout = timeout;
    request.max_body_bytes = kAiMaxBodyBytes;

    const HttpResponse response = http_send(request);
    if (!response.head_received())
        throw request_failure(response.error);
    if (!response.error.empty())
        throw AppError::custom("读取 AI 响应失败: " + response.error);
    return answer_text(chat.protocol, read_ai_response(response.status, response.body, response.content_type));
}

nlohmann::ordered_json test_ai_config(AppState& state, const AiProfile& input, std::chrono::milliseconds timeout)
{
    AiProfile tested = input;
    tested.provider = normalize_provider(input.provider);
    if (trim_white_space(tested.api_key).empty()) {
        if (const auto saved = load_ai_profile(state))
            tested.api_key = saved->api_key;
    }
    if (trim_white_space(tested.model).empty())
        throw AppError::invalid_input("模型名不能为空");
    if (trim_white_space(tested.api_key).empty())
        throw AppError::invalid_input("API Key 不能为空");

    const std::string answer = send_ai_chat(tested, kAiTestPrompt, kAiTestMaxTokens, timeout);
    nlohmann::ordered_json result;
    result["model"] = tested.model;
    result["replyPreview"] = truncate_chars(answer, kAiReplyPreviewChars);
    return result;
}

std::string truncate_chars(std::string_view text, std::size_t count)
{
    // Continuation bytes (10xxxxxx) never start a character; the text is valid UTF-8 here.
    std::size_t offset = 0;
    for (std::size_t taken = 0; taken < count && offset < text.size(); ++taken) {
        ++offset;
        while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
            ++offset;
    }
    return std::string(text.substr(0, offset));
}

} // namespace terrace
