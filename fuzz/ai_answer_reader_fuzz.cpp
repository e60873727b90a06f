// The AI answer readers of both protocols: the status and body check, then the answer text as
// each protocol finds it. A refusal is an AppError; anything else escaping, or a sanitizer
// report, is a fault.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ai/ai_client.h"
#include "base/app_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the status, so error bodies (quoted, cut to 300 characters) are read
    // too; the rest is the body.
    if (size == 0)
        return 0;
    const long status = data[0] < 0xF0 ? 200 : 400 + (data[0] & 0x0F) * 10;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const auto answer = terrace::read_ai_response(status, body);
        for (const auto protocol : {terrace::AiProtocol::Anthropic, terrace::AiProtocol::OpenAiCompatible}) {
            try {
                const auto text = terrace::answer_text(protocol, answer);
                terrace::truncate_chars(text, terrace::kAiReplyPreviewChars);
            } catch (const terrace::AppError&) {
            }
        }
    } catch (const terrace::AppError&) {
    }
    return 0;
}
