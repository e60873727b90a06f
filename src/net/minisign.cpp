/*
 * Checks a signed download in two stages, so the data itself can be streamed. The public key is
 * decoded first; the signature text is then parsed against it, which settles the format, the key
 * id and the trusted comment before any data is needed. Meanwhile the data goes piece by piece
 * through a BLAKE2b state, and the finished digest is checked last against the signature kept from
 * the parse. The functions share nothing but libsodium's one-time initialisation, and each failed
 * check throws SignatureError.
 */
#include "net/minisign.h"

#include <cstring>
#include <mutex>
#include <tuple>
#include <vector>

#include <sodium.h>

namespace terrace {

namespace {

// Both layouts are a 2-byte algorithm mark, an 8-byte key id and the payload, so the id is read at
// offset 2 and the payload at offset 10.
constexpr std::size_t kKeyBytes = 2 + 8 + 32;
constexpr std::size_t kSignatureBytes = 2 + 8 + 64;
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";

void init_sodium_once()
{
    // If the initialisation throws, the flag stays unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw SignatureError("无法初始化签名校验库");
    });
}

// The lines of a small text file, without their line ends ("\n" or "\r\n").
std::vector<std::string_view> lines_of(std::string_view text)
{
    // The views point into `text`, which must outlive them. A final line end adds no empty line:
    // "a\nb\n" gives two lines, so the callers' exact line counts hold with or without it.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

} // namespace

std::string decode_base64(std::string_view text)
{
    init_sodium_once();
    // Room for every full group of four characters plus a partial one: 56 characters reserve 45
    // bytes, and a 42-byte key then shrinks the string to 42.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at the first foreign character and still reports
    // success, so the decode counts only if `end` reached the end of the text.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        throw SignatureError("base64 编码无效");
    bytes.resize(length);
    return bytes;
}

MinisignPublicKey parse_minisign_public_key(std::string_view file_base64)
{
    const std::string file = decode_base64(file_base64);
    const auto lines = lines_of(file);
    if (lines.size() != 2 || !starts_with(lines[0], kUntrustedPrefix))
        throw SignatureError("更新公钥格式无效");
    const std::string raw = decode_base64(lines[1]);
    // The size is checked first because the copies below read at fixed offsets.
    if (raw.size() != kKeyBytes || raw.compare(0, 2, "Ed") != 0)
        throw SignatureError("更新公钥格式无效");
    MinisignPublicKey key;
    std::memcpy(key.key_id.data(), raw.data() + 2, 8);
    std::memcpy(key.key.data(), raw.data() + 10, 32);
    return key;
}

MinisignSignature read_minisign_signature(std::string_view signature_file, const MinisignPublicKey& key)
{
    init_sodium_once();
    const auto lines = lines_of(signature_file);
    if (lines.size() != 4 || !starts_with(lines[0], kUntrustedPrefix) || !starts_with(lines[2], kTrustedPrefix))
        throw SignatureError("更新包签名格式无效");

    std::string raw;
    std::string global;
    // Replaces the general base64 message with one about the signature. Libsodium is already
    // initialised above, so a failure there is not relabelled.
    try {
        raw = decode_base64(lines[1]);
        global = decode_base64(lines[3]);
    } catch (const SignatureError&) {
        throw SignatureError("更新包签名格式无效");
    }
    if (raw.size() != kSignatureBytes || global.size() != crypto_sign_BYTES)
        throw SignatureError("更新包签名格式无效");

    const std::string_view algorithm(raw.data(), 2);
    if (algorithm == "Ed")
        throw SignatureError("更新包使用旧式（未预哈希）的 minisign 签名，不受支持");
    if (algorithm != "ED")
        throw SignatureError("更新包签名算法不受支持");
    // The id only tells which key is claimed; the proof comes from the Ed25519 checks made with
    // `key.key`.
    if (std::memcmp(raw.data() + 2, key.key_id.data(), 8) != 0)
        throw SignatureError("更新包不是由受信任的密钥签名的");

    MinisignSignature signature;
    std::memcpy(signature.signature.data(), raw.data() + 10, signature.signature.size());
    // The global signature binds the trusted comment to this very signature.
    const std::string_view comment = lines[2].substr(kTrustedPrefix.size());
    // The signed message is the 64 raw signature bytes followed by the comment without its prefix
    // or line end: a 20-byte comment gives 84 bytes.
    std::string signed_comment(raw.data() + 10, 64);
    signed_comment.append(comment);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global.data()),
                                    reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                    signed_comment.size(), key.key.data()) != 0)
        throw SignatureError("更新包签名的可信注释校验失败");
    signature.trusted_comment = std::string(comment);
    return signature;
}

struct MinisignPrehash::State {
    crypto_generichash_state hash;
};

MinisignPrehash::MinisignPrehash() : m_state(std::make_unique<State>())
{
    init_sodium_once();
    crypto_generichash_init(&m_state->hash, nullptr, 0, crypto_generichash_BYTES_MAX);
}

// Defaulted here because unique_ptr needs the complete State to destroy it. A moved-from object
// holds no state and must not be updated or finished.
MinisignPrehash::~MinisignPrehash() = default;
MinisignPrehash::MinisignPrehash(MinisignPrehash&&) noexcept = default;
MinisignPrehash& MinisignPrehash::operator=(MinisignPrehash&&) noexcept = default;

void MinisignPrehash::update(std::string_view bytes)
{
    crypto_generichash_update(&m_state->hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

MinisignDigest MinisignPrehash::finish()
{
    MinisignDigest digest{};
    static_assert(std::tuple_size_v<MinisignDigest> == crypto_generichash_BYTES_MAX);
    // The length must equal the one given at initialisation, 64 bytes.
    crypto_generichash_final(&m_state->hash, digest.data(), digest.size());
    return digest;
}

void verify_minisign_digest(const MinisignSignature& signature, const MinisignDigest& digest,
                            const MinisignPublicKey& key)
{
    // The signed message here is the 64-byte digest itself. The key id is not compared again, so
    // pass the key the signature was read with.
    init_sodium_once();
    if (crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data()) != 0)
        throw SignatureError("更新包签名校验失败");
}

std::vector<std::string_view> trusted_comment_values(std::string_view comment, std::string_view name)
{
    std::vector<std::string_view> values;
    while (true) {
        const std::size_t end = comment.find('\t');
        const std::string_view field = comment.substr(0, end);
        const std::size_t colon = field.find(':');
        // Only the first colon splits, so "file:a:b" yields "a:b" for "file". Repeated names are
        // all returned in order, as views into the caller's comment.
        if (colon != std::string_view::npos && field.substr(0, colon) == name)
            values.push_back(field.substr(colon + 1));
        if (end == std::string_view::npos)
            return values;
        comment.remove_prefix(end + 1);
    }
}

} // namespace terrace
