#include "net/update_manifest.h"

#include "base/app_error.h"
#include "net/lenient_json.h"
#include "net/minisign.h"

namespace terrace {

namespace {

[[noreturn]] void malformed(const std::string& what) { throw AppError::custom("更新清单格式无效：" + what); }

std::optional<std::string> optional_text(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        malformed(std::string("“") + key + "”应为文本");
    return found->get<std::string>();
}

std::string required_text(const nlohmann::json& object, const char* key)
{
    auto text = optional_text(object, key);
    if (!text || text->empty())
        malformed(std::string("缺少“") + key + "”");
    return *text;
}

// A real manifest has a handful of members and one platform; release notes of a few pages are the
// longest text in it.
constexpr lenient_json::Bounds kManifestBounds{.max_items = 256, .max_text_chars = 64 * 1024};

nlohmann::json parse_manifest(std::string_view body)
{
    lenient_json::Fault fault = lenient_json::Fault::Syntax;
    try {
        return lenient_json::parse_strict(body, kManifestBounds, &fault);
    } catch (const AppError& error) {
        // A repeated key, a nesting too deep or a list or text too long is named with its place; a
        // syntax error is not
        // worth the parser's English text.
        if (fault == lenient_json::Fault::Syntax)
            malformed("不是 JSON 文档");
        malformed(error.detail());
    }
}

} // namespace

UpdateManifest read_update_manifest(std::string_view body)
{
    nlohmann::json document = parse_manifest(body);
    if (!document.is_object())
        malformed("应为 JSON 对象");

    UpdateManifest manifest;
    manifest.version = required_text(document, "version");
    manifest.notes = optional_text(document, "notes");
    manifest.pub_date = optional_text(document, "pub_date");
    const auto version = parse_semver(manifest.version);
    if (!version)
        throw AppError::custom("更新清单中的版本“" + manifest.version + "”不是有效的语义化版本号");
    manifest.semver = *version;
    const auto platforms = document.find("platforms");
    if (platforms != document.end())
        manifest.platforms = std::move(*platforms);
    return manifest;
}

std::optional<PlatformPackage> platform_package(const UpdateManifest& manifest)
{
    if (!manifest.platforms.is_object())
        malformed("缺少“platforms”");
    const auto platform = manifest.platforms.find(kPlatformKey);
    if (platform == manifest.platforms.end() || platform->is_null())
        return std::nullopt;
    if (!platform->is_object())
        malformed(std::string("“") + kPlatformKey + "”应为对象");
    PlatformPackage package;
    package.url = required_text(*platform, "url");
    try {
        package.signature = decode_base64(required_text(*platform, "signature"));
    } catch (const SignatureError&) {
        malformed("签名不是有效的 base64 文本");
    }
    return package;
}

} // namespace terrace
