/*
 * Checks the digest and encoding functions against published test vectors. Digests and decoded
 * data are raw bytes held in strings, so zero bytes and high bytes must pass through unharmed, and
 * the tests turn them into hex to compare them. The last test ties the parts together: the service
 * signature must equal the Base64 text of the HMAC without its padding.
 */
#include "engine/platform/digest.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

std::string ToHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a byte such as 0xb0 in a signed char would be negative, and the
    // shift would then index before the table.
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0x0f];
    }
    return out;
}

TEST(DigestTest, Md5KnownVectors) {
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(Md5Hex("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
    // One zero byte, given with its length, must be hashed as data and not taken for the end of
    // the text.
    EXPECT_EQ(Md5Hex(std::string("\0", 1)), "93b885adfe0da089cdf634904fd59f71");
}

TEST(DigestTest, HmacSha256KnownVectors) {
    // RFC 4231, test case 2.
    const std::string mac = HmacSha256("Jefe", "what do ya want for nothing?");
    // The result is the raw 32 bytes, not 64 hex digits.
    EXPECT_EQ(mac.size(), 32u);
    EXPECT_EQ(ToHex(mac), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // RFC 4231, test case 1: a 20-byte key of 0x0b.
    EXPECT_EQ(ToHex(HmacSha256(std::string(20, '\x0b'), "Hi There")),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    // RFC 4231, test case 6: a key longer than the block is hashed first.
    EXPECT_EQ(ToHex(HmacSha256(std::string(131, '\xaa'),
                               "Test Using Larger Than Block-Size Key - Hash Key First")),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    // Empty key and message.
    EXPECT_EQ(ToHex(HmacSha256("", "")),
              "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(DigestTest, Base64EncodeKnownVectors) {
    // RFC 4648, section 10.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    // Three bytes make four characters; one byte left over needs two equals signs and two bytes
    // need one. Each pair is checked in both directions.
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(plain), encoded) << plain;
        auto decoded = Base64Decode(encoded);
        ASSERT_TRUE(decoded.has_value()) << encoded;
        EXPECT_EQ(*decoded, plain);
    }
    // The 24 bits split into 62, 63, 62, 63, which are + and / in the standard alphabet; the URL
    // alphabet would give - and _ instead.
    EXPECT_EQ(Base64Encode(std::string("\xfb\xff\xbf", 3)), "+/+/");
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
    // 256 bytes become 344 characters in one line, with no breaks as in mail encoding.
    EXPECT_EQ(Base64Encode(all).find('\n'), std::string::npos);
}

TEST(DigestTest, Base64DecodeAcceptsMissingPaddingAndRejectsTheRest) {
    EXPECT_EQ(Base64Decode("Zg"), "f");
    EXPECT_EQ(Base64Decode("Zm8"), "fo");
    EXPECT_EQ(Base64Decode("+/+/"), std::string("\xfb\xff\xbf", 3));
    // Padding may be left out whole but not in part, as "Zg=" shows. A single character carries 6
    // bits, too few for a byte; spaces, line breaks, the URL alphabet and text after the padding
    // are refused too.
    const char* bad[] = {"Z",     "Zg=",   "Zg===", "Z===", "Zm9v\n",  " Zm9v",
                         "Zm 9v", "Zm9v!", "Zm-_",  "=Zm9", "Zg==Zg=="};
    for (const char* text : bad) EXPECT_FALSE(Base64Decode(text).has_value()) << text;
}

TEST(DigestTest, TheServiceSignatureIsUnpaddedBase64OfTheHmac) {
    const std::string sig = SignatureHmacBase64NoPad("Jefe", "what do ya want for nothing?");
    // 32 bytes are ten groups of three and two left over: 40 + 3 characters and one equals sign,
    // which is dropped.
    EXPECT_EQ(sig.size(), 43u);
    EXPECT_EQ(sig, "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM");
    EXPECT_EQ(sig + "=", Base64Encode(HmacSha256("Jefe", "what do ya want for nothing?")));
    EXPECT_EQ(SignatureHmacBase64NoPad("", "").size(), 43u);
    EXPECT_EQ(
        SignatureHmacBase64NoPad("key", "https://example.com/v1/abtests/com.torusrun.game").size(),
        43u);
}

}  // namespace
}  // namespace eng
