#pragma once
// Verification of minisign signatures (Ed25519 through libsodium) in the pre-hashed "ED" form:
// the signature is over the BLAKE2b-512 digest of the data, so the data can be hashed piece by
// piece as it arrives and never has to be held whole. A signature counts only when its key id is
// the trusted key's, the global signature over the signature and its trusted comment verifies,
// and the signature over the data's digest verifies. The legacy "Ed" form (a signature over the
// data itself) cannot be checked without the whole data in memory and is refused. Pure
// functions, any thread; one MinisignPrehash is used by one thread at a time.

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace terrace {

// A refused key or signature; what() is a display text for the user.
class SignatureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

// A signature file whose key id and trusted comment have been checked: what is left to verify
// is the digest of the data.
struct MinisignSignature {
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
};

using MinisignDigest = std::array<std::uint8_t, 64>;

// Reads a public key given as the base64 text of a whole minisign public key file (its comment
// line and its key line), the form in which the build and the manifest carry it. Throws
// SignatureError when the text is not such a key.
MinisignPublicKey parse_minisign_public_key(std::string_view file_base64);

// Reads `signature_file` (the text of a .minisig file) and checks everything that does not need
// the data: its form, that it is pre-hashed, that `key` made it, and that its trusted comment
// is the one signed with it. Throws SignatureError otherwise.
MinisignSignature read_minisign_signature(std::string_view signature_file, const MinisignPublicKey& key);

// The BLAKE2b-512 digest of data given in pieces.
class MinisignPrehash {
public:
    MinisignPrehash();
    ~MinisignPrehash();
    MinisignPrehash(MinisignPrehash&&) noexcept;
    MinisignPrehash& operator=(MinisignPrehash&&) noexcept;

    void update(std::string_view bytes);
    // The digest of everything given so far; call once.
    MinisignDigest finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Verifies that `signature` signs the data whose digest is `digest`. Throws SignatureError.
void verify_minisign_digest(const MinisignSignature& signature, const MinisignDigest& digest,
                            const MinisignPublicKey& key);

// The values of the fields named `name` in a trusted comment written in minisign's style:
// fields separated by tabs, each "name:value" (e.g. "timestamp:1766200000\tfile:terrace\t
// version:1.2.0"). A field without a colon has no name and matches nothing.
std::vector<std::string_view> trusted_comment_values(std::string_view comment, std::string_view name);

// Decodes standard base64 (with padding, no white space); throws SignatureError otherwise.
std::string decode_base64(std::string_view text);

} // namespace terrace
