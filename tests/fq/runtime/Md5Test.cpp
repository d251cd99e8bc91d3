/*
 * Checks MD5Digest against two references: fixed digests for known strings, and the Windows
 * CryptoAPI for generated data. Md5Of and SystemMd5 both return lower-case hex through Hex, so the
 * results compare as text and a mismatch prints readably. The generated inputs aim at the padding
 * limits and at unaligned data.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <string>
#include <vector>

#include "runtime/FqMd5.h"

namespace {

// The high half of each byte comes first, so 0xd4 becomes "d4" and 16 bytes give 32 characters.
std::string Hex(const unsigned char digest[16])
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

std::string Md5Of(const void *data, size_t length)
{
    unsigned char digest[16];
    MD5Digest(digest, data, length);
    return Hex(digest);
}

// The system's own MD5, as an independent reference.
std::string SystemMd5(const void *data, size_t length)
{
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    unsigned char digest[16] = {};
    DWORD size = sizeof(digest);
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        return "no provider";
    // The results of the calls from here on are not tested one by one; the digest starts as zeros,
    // so a failed step shows up as a mismatch in the caller.
    CryptCreateHash(provider, CALG_MD5, 0, 0, &hash);
    CryptHashData(hash, static_cast<const BYTE *>(data), (DWORD)length, 0);
    CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0);
    CryptDestroyHash(hash);
    CryptReleaseContext(provider, 0);
    return Hex(digest);
}

} // namespace

TEST(Md5, Rfc1321TestSuite)
{
    const struct {
        const char *input;
        const char *digest;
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
    for (const auto &c : cases)
        EXPECT_EQ(c.digest, Md5Of(c.input, strlen(c.input))) << '"' << c.input << '"';
}

TEST(Md5, EmptyInputMayBeNull) { EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", Md5Of(nullptr, 0)); }

TEST(Md5, BlockAndLengthFieldBoundariesMatchSystemMd5)
{
    std::vector<unsigned char> data(300);
    // The bytes run 3, 10, 17 and so on. As 7 is odd, the pattern repeats only after 256 bytes, so
    // neighbouring 64-byte blocks differ and mixing them up changes the digest.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (unsigned char)(i * 7 + 3);
    // MD5 appends one byte and an 8-byte length, then fills up to 64. 55 bytes just fit (55 + 1 +
    // 8 = 64), while 56 need a second block; 119 and 120 are the same pair one block later.
    for (size_t length : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 300u})
        EXPECT_EQ(SystemMd5(data.data(), length), Md5Of(data.data(), length)) << length << " bytes";
}

TEST(Md5, UnalignedInputGivesTheSameDigest)
{
    std::vector<unsigned char> buffer(200);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = (unsigned char)(i ^ 0x5A);
    const size_t length = 150;
    // The same 150 bytes are copied to the start of their own allocation, while the other input
    // begins one byte into its buffer. Only the address differs between the two calls.
    std::vector<unsigned char> aligned(buffer.begin() + 1, buffer.begin() + 1 + length);
    EXPECT_EQ(Md5Of(aligned.data(), length), Md5Of(buffer.data() + 1, length));
    EXPECT_EQ(SystemMd5(aligned.data(), length), Md5Of(buffer.data() + 1, length));
}
