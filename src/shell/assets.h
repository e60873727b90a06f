#pragma once
// The page's files, embedded brotli-compressed at build time, and how a request path finds one.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace terrace {

struct EmbeddedAsset {
    std::string_view path;        // begins with "/"
    const unsigned char* data;    // brotli stream
    std::size_t size;
    std::size_t original_size;
};

// Generated from the page's build output (tools/embed_assets).
extern const EmbeddedAsset kEmbeddedAssets[];
extern const std::size_t kEmbeddedAssetCount;

struct ServedAsset {
    std::string path;             // the table entry that answered
    std::string content_type;
    std::string bytes;            // decompressed
};

// Exact path first, then the path with ".html", then with "/index.html", then the page itself,
// so every route of the page is answered with the page. Decompresses afresh on every call.
ServedAsset serve_asset(std::string_view path);

std::string content_type_for(std::string_view path);

// Decompresses one brotli stream; nothing when the stream is corrupt.
std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size, std::size_t expected_size);

} // namespace terrace
