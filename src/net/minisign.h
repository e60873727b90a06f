#pragma once
// Verification of minisign signatures (Ed25519 through libsodium): the pre-hashed "ED" form
// (BLAKE2b-512 of the data) and the legacy "Ed" form (the data itself). A signature counts only
// when its key id is the trusted key's, the signature over the data verifies and the global
// signature over the signature and its trusted comment verifies. Pure functions, any thread.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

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

// Reads a public key given as the base64 text of a whole minisign public key file (its comment
// line and its key line), the form in which the build and the manifest carry it. Throws
// SignatureError when the text is not such a key.
MinisignPublicKey parse_minisign_public_key(std::string_view file_base64);

// Verifies `data` against `signature_file` (the text of a .minisig file) and returns the trusted
// comment. Throws SignatureError for anything but a valid signature by `key`.
std::string verify_minisign(std::string_view data, std::string_view signature_file, const MinisignPublicKey& key);

// Decodes standard base64 (with padding, no white space); throws SignatureError otherwise.
std::string decode_base64(std::string_view text);

} // namespace terrace
