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

TEST_F(MinisignTest, AcceptsOnlyAWholeSignatureByTheTrustedKey)
{
    struct Case {
        const char* signature;
        bool tamper_data;
        const char* expected;  // the trusted comment, or the start of the refusal text
        bool valid;
    };
    const Case cases[] = {
        {"package.ed.minisig", false, "terrace 0.2.0", true},
        {"package.legacy.minisig", false, "terrace 0.2.0 legacy", true},
        {"package.ed.minisig", true, "更新包签名校验失败", false},
        {"package.legacy.minisig", true, "更新包签名校验失败", false},
        {"package.wrong.minisig", false, "更新包签名校验失败", false},
        {"package.other-key.minisig", false, "更新包不是由受信任的密钥签名的", false},
        {"package.tampered-comment.minisig", false, "更新包签名的可信注释校验失败", false},
    };
    const MinisignPublicKey key = parse_minisign_public_key(s_packages->base64("trusted.pub"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signature) + (c.tamper_data ? " (data changed)" : ""));
        std::string data = s_packages->read("package");
        if (c.tamper_data)
            data[data.size() / 2] ^= 0x01;
        const std::string signature = s_packages->read(c.signature);
        if (c.valid) {
            EXPECT_EQ(verify_minisign(data, signature, key), c.expected);
        } else {
            try {
                verify_minisign(data, signature, key);
                ADD_FAILURE() << "accepted";
            } catch (const SignatureError& error) {
                EXPECT_EQ(std::string(error.what()), c.expected);
            }
        }
    }
}

TEST_F(MinisignTest, RefusesMalformedSignatureFiles)
{
    const MinisignPublicKey key = parse_minisign_public_key(s_packages->base64("trusted.pub"));
    const std::string data = s_packages->read("package");
    const std::string good = s_packages->read("package.ed.minisig");
    std::string unknown_algorithm = good;
    // "RUT..." is the base64 of "ED" + key id; "RWT" would be "Ed"; "RXT" is neither.
    unknown_algorithm[unknown_algorithm.find("\nRU") + 2] = 'X';
    for (const std::string& signature :
         {std::string(), good.substr(0, good.size() / 2), std::string("untrusted comment: x\n!!!!\ntrusted comment: y\nAAAA\n"),
          good + "extra line\n", unknown_algorithm}) {
        SCOPED_TRACE(signature);
        EXPECT_THROW(verify_minisign(data, signature, key), SignatureError);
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
