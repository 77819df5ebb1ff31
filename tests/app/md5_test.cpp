#include "common/MD5.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MD5Test, Rfc1321TestSuite) {
    struct Case {
        const char* in;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(MD5::encrypt(std::string(c.in)), c.digest) << c.in;
}

TEST(MD5Test, PaddingBoundariesAroundOneBlock) {
    // 55, 56 and 64 bytes: the length field fits, does not fit, and a full block before padding.
    EXPECT_EQ(MD5::encrypt(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    EXPECT_EQ(MD5::encrypt(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(MD5::encrypt(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
}

TEST(MD5Test, NonAsciiTextIsHashedAsUtf8) {
    // "é" is C3 A9; "€" is E2 82 AC; U+1F600 is one four-byte sequence F0 9F 98 80.
    // Expected digests computed independently from the UTF-8 bytes.
    EXPECT_EQ(MD5::encrypt(std::string("\xC3\xA9")), "66ddcd97cfdeabb2f6fb8a999b4bc76f");
    EXPECT_EQ(MD5::encrypt(std::u16string(u"é")), "66ddcd97cfdeabb2f6fb8a999b4bc76f");
    EXPECT_EQ(MD5::utf8_of(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(MD5::encrypt(std::u16string(u"\U0001F600")), "2a02eac39d716a70ecf37579185927b6");
    EXPECT_EQ(MD5::encrypt(std::u16string(u"€")), "bca53fde466a76b7bee3e18997e94a7a");
    EXPECT_EQ(MD5::utf8_of(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
