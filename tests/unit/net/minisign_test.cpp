#include <gtest/gtest.h>

#include "net/minisign.h"
#include "signed_packages.h"

namespace terrace {
namespace {

using testing::SignedPackages;

class MinisignTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_packages = new SignedPackages(); }
    static void TearDownTestSuite()
    {
        delete s_packages;
        s_packages = nullptr;
    }
    static SignedPackages* s_packages;
};

SignedPackages* MinisignTest::s_packages = nullptr;

// Reads the signature, then verifies the digest of `data` fed in uneven pieces, as a download
// would; returns the trusted comment.
std::string verify_in_pieces(std::string_view data, const std::string& signature_file, const MinisignPublicKey& key)
{
    const MinisignSignature signature = read_minisign_signature(signature_file, key);
    MinisignPrehash hash;
    for (std::size_t at = 0, piece = 1; at < data.size(); at += piece, piece = piece * 3 + 1)
        hash.update(data.substr(at, piece));
    verify_minisign_digest(signature, hash.finish(), key);
    return signature.trusted_comment;
}

TEST_F(MinisignTest, AcceptsOnlyAWholePrehashedSignatureByTheTrustedKey)
{
    struct Case {
        const char* signature;
        bool tamper_data;
        const char* expected;  // the start of the trusted comment, or the refusal text
        bool valid;
    };
    const Case cases[] = {
        {"package.ed.minisig", false, "timestamp:", true},
        {"package.ed.minisig", true, "更新包签名校验失败", false},
        {"package.wrong.minisig", false, "更新包签名校验失败", false},
        {"package.other-key.minisig", false, "更新包不是由受信任的密钥签名的", false},
        {"package.tampered-comment.minisig", false, "更新包签名的可信注释校验失败", false},
        // A legacy signature would need the whole package in memory to be checked.
        {"package.legacy.minisig", false, "更新包使用旧式（未预哈希）的 minisign 签名，不受支持", false},
    };
    const MinisignPublicKey key = parse_minisign_public_key(s_packages->base64("trusted.pub"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signature) + (c.tamper_data ? " (data changed)" : ""));
        std::string data = s_packages->read("package");
        if (c.tamper_data)
            data[data.size() / 2] ^= 0x01;
        const std::string signature = s_packages->read(c.signature);
        if (c.valid) {
            const std::string comment = verify_in_pieces(data, signature, key);
            EXPECT_EQ(comment.rfind(c.expected, 0), 0u) << comment;
            EXPECT_EQ(trusted_comment_values(comment, "version"), std::vector<std::string_view>{"0.2.0"});
        } else {
            try {
                verify_in_pieces(data, signature, key);
                ADD_FAILURE() << "accepted";
            } catch (const SignatureError& error) {
                EXPECT_EQ(std::string(error.what()), c.expected);
            }
        }
    }
}

TEST_F(MinisignTest, RefusesASignatureBeforeTheDataWhenItsKeyOrCommentIsWrong)
{
    // Everything but the digest is checked by reading the signature alone.
    const MinisignPublicKey key = parse_minisign_public_key(s_packages->base64("trusted.pub"));
    EXPECT_NO_THROW(read_minisign_signature(s_packages->read("package.wrong.minisig"), key));
    for (const char* name : {"package.other-key.minisig", "package.tampered-comment.minisig", "package.legacy.minisig"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(read_minisign_signature(s_packages->read(name), key), SignatureError);
    }
}

TEST(TrustedComment, ReadsTabSeparatedFieldsByName)
{
    struct Case {
        const char* comment;
        std::vector<std::string_view> versions;
    };
    const Case cases[] = {
        {"timestamp:1766200000\tfile:terrace\tversion:1.2.0", {"1.2.0"}},
        {"version:1.2.0", {"1.2.0"}},
        {"timestamp:1766200000\tfile:terrace\thashed", {}},
        {"timestamp:1766200000\tfile:terrace", {}},
        {"", {}},
        {"version:", {""}},
        {"version:1.2.0\tversion:0.1.0", {"1.2.0", "0.1.0"}},
        {"file:version:1.2.0", {}},                 // the name is what comes before the first colon
        {"terrace version:1.2.0", {}},              // fields are separated by tabs, not blanks
        {" version:1.2.0", {}},
        {"version :1.2.0", {}},
        {"Version:1.2.0", {}},
        {"version:1.2.0 \tfile:x", {"1.2.0 "}},     // a value is taken as written
        {"file:terrace\t\tversion:0.3.0\t", {"0.3.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(trusted_comment_values(c.comment, "version"), c.versions);
    }
}

TEST_F(MinisignTest, RefusesMalformedSignatureFiles)
{
    const MinisignPublicKey key = parse_minisign_public_key(s_packages->base64("trusted.pub"));
    const std::string good = s_packages->read("package.ed.minisig");
    std::string unknown_algorithm = good;
    // "RUT..." is the base64 of "ED" + key id; "RWT" would be "Ed"; "RXT" is neither.
    unknown_algorithm[unknown_algorithm.find("\nRU") + 2] = 'X';
    for (const std::string& signature :
         {std::string(), good.substr(0, good.size() / 2), std::string("untrusted comment: x\n!!!!\ntrusted comment: y\nAAAA\n"),
          good + "extra line\n", unknown_algorithm}) {
        SCOPED_TRACE(signature);
        EXPECT_THROW(read_minisign_signature(signature, key), SignatureError);
    }
}

TEST_F(MinisignTest, ReadsThePublicKeySettingAndRefusesOtherTexts)
{
    const std::string setting = s_packages->base64("trusted.pub");
    // 152 characters, or a few less when minisign writes a key id with leading zeros short.
    EXPECT_TRUE(setting.size() >= 148 && setting.size() <= 152) << setting.size();
    EXPECT_NO_THROW(parse_minisign_public_key(setting));
    const std::string key_line = s_packages->read("trusted.pub").substr(s_packages->read("trusted.pub").find('\n') + 1);
    for (const std::string& text : {std::string(), std::string("not base64"), key_line, setting.substr(0, 120)}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parse_minisign_public_key(text), SignatureError);
    }
}

} // namespace
} // namespace terrace
