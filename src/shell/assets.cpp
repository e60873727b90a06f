/*
 * Answers a request path from the embedded table. serve_asset tries several forms of the path
 * through find_asset, decompresses the entry it finds and takes the content type from that entry's
 * path.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

namespace terrace {

namespace {

const EmbeddedAsset* find_asset(std::string_view path)
{
    for (std::size_t i = 0; i < kEmbeddedAssetCount; ++i)
        if (kEmbeddedAssets[i].path == path)
            return &kEmbeddedAssets[i];
    return nullptr;
}

bool ends_with(std::string_view text, std::string_view suffix)
{
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

std::string content_type_for(std::string_view path)
{
    if (ends_with(path, ".html"))
        return "text/html";
    if (ends_with(path, ".js") || ends_with(path, ".mjs"))
        return "text/javascript";
    if (ends_with(path, ".css"))
        return "text/css";
    if (ends_with(path, ".svg"))
        return "image/svg+xml";
    if (ends_with(path, ".png"))
        return "image/png";
    if (ends_with(path, ".ttf") || ends_with(path, ".otf") || ends_with(path, ".woff") || ends_with(path, ".woff2"))
        return "application/font-sfnt";
    if (ends_with(path, ".json"))
        return "application/json";
    if (ends_with(path, ".ico"))
        return "image/x-icon";
    return "application/octet-stream";
}

std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size, std::size_t expected_size)
{
    // The decoder cannot grow this buffer: a stream that unpacks to more than expected_size fails
    // and gives nothing. A shorter result is cut to the bytes written.
    std::string out(expected_size, '\0');
    std::size_t out_size = out.size();
    if (BrotliDecoderDecompress(size, data, &out_size, reinterpret_cast<uint8_t*>(out.data()))
        != BROTLI_DECODER_RESULT_SUCCESS)
        return std::nullopt;
    out.resize(out_size);
    return out;
}

ServedAsset serve_asset(std::string_view path)
{
    const std::string requested(path.empty() ? "/" : path);
    const EmbeddedAsset* asset = find_asset(requested);
    if (!asset)
        asset = find_asset(requested + ".html");
    if (!asset) {
        // Dropping one trailing slash makes "/news/" look up "/news/index.html" rather than
        // "/news//index.html"; "/" becomes empty and so finds "/index.html".
        std::string nested = requested;
        if (!nested.empty() && nested.back() == '/')
            nested.pop_back();
        asset = find_asset(nested + "/index.html");
    }
    if (!asset)
        asset = find_asset("/index.html");
    if (!asset)
        return {"/index.html", "text/html", {}};
    auto bytes = brotli_decompress(asset->data, asset->size, asset->original_size);
    // The type follows the entry, not the request: "/about" answered by "/about.html" is sent as
    // text/html. A stream that does not decompress gives an empty body.
    return {std::string(asset->path), content_type_for(asset->path), bytes.value_or(std::string())};
}

} // namespace terrace
