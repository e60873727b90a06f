// The update manifest reader: the strict bounded parse and the manifest's fields, then this
// platform's package, its signature read as a minisign signature file (against a key of zeros,
// whose id an input can match, so the trusted comment's check is reached too), and the version
// fields of a trusted comment. A refusal is an AppError or a SignatureError; anything else
// escaping, or a sanitizer report, is a fault.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/app_error.h"
#include "net/minisign.h"
#include "net/update_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const terrace::MinisignPublicKey key{};
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        const auto manifest = terrace::read_update_manifest(body);
        if (const auto package = terrace::platform_package(manifest)) {
            try {
                const auto signature = terrace::read_minisign_signature(package->signature, key);
                terrace::trusted_comment_values(signature.trusted_comment, "version");
            } catch (const terrace::SignatureError&) {
            }
        }
    } catch (const terrace::AppError&) {
    }
    terrace::trusted_comment_values(body, "version");
    return 0;
}
