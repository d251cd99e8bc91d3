/*
 * Checks MD5 and the TEA block and stream ciphers against fixed vectors, length rules and damaged
 * input. Hex and FromHex translate between bytes and the lower-case text of the vectors. The
 * stream tests rely on a cipher text being the plain text plus 10 bytes and a filler that brings
 * the sum to a multiple of 8. Output buffers are larger than needed and filled with a marker byte
 * where a test has to see that nothing was written too far.
 */
#include "common/Md5.h"
#include "Tea.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

std::string Hex(const BYTE* data, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i)
    {
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

// Reads two digits at a time and stops at the end of the text; a single digit left over is
// dropped. The second character is looked at after the first was found to be non-zero, so the loop
// does not read past the terminator.
std::vector<BYTE> FromHex(const char* hex)
{
    std::vector<BYTE> out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        out.push_back(BYTE(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

struct Md5Vector
{
    const char* text;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Md5Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

}  // namespace

TEST(Md5, Rfc1321VectorsWholeAndInPieces)
{
    for (const Md5Vector& v : kRfc1321)
    {
        const unsigned len = unsigned(strlen(v.text));
        BYTE digest[16];
        MD5Digest(v.text, len, digest);
        EXPECT_EQ(v.digest, Hex(digest, 16)) << v.text;

        // MD5 works on blocks of 64 bytes and needs 9 of them for its padding, so 55 and 56 lie on
        // either side of the point where an extra block is needed, and 63 to 65 surround a full
        // block.
        for (unsigned piece : {1u, 3u, 7u, 55u, 56u, 63u, 64u, 65u})
        {
            tagMD5Context ctx;
            MD5Init(&ctx);
            // The last piece is cut to what is left: 80 characters in pieces of 63 give 63 and
            // then 17. For the empty text the loop does not run at all.
            for (unsigned pos = 0; pos < len; pos += piece)
                MD5Update(&ctx, v.text + pos, len - pos < piece ? len - pos : piece);
            MD5Update(&ctx, v.text, 0);  // a zero length changes nothing
            MD5Final(digest, &ctx);
            EXPECT_EQ(v.digest, Hex(digest, 16)) << v.text << " in pieces of " << piece;
        }
    }
}

// One million bytes are exactly 15625 blocks of 64, so the padding falls into a block of its own.
TEST(Md5, LongInputAcrossManyBlocks)
{
    // One million 'a' (the extra vector published with the RFC errata and FIPS test suites).
    std::string text(1000000, 'a');
    BYTE digest[16];
    MD5Digest(text.data(), unsigned(text.size()), digest);
    EXPECT_EQ("7707d6ae4e027c70eea2a935c2296f21", Hex(digest, 16));
}

TEST(Tea, BlockVectorsOfSixteenRounds)
{
    struct
    {
        const char* key;
        const char* plain;
        const char* cipher;
    } const cases[] = {
        {"00000000000000000000000000000000", "0000000000000000", "a889f798182d8083"},
        {"000102030405060708090a0b0c0d0e0f", "0001020304050607", "6328a50896bde3c8"},
    };
    for (const auto& c : cases)
    {
        std::vector<BYTE> key = FromHex(c.key), plain = FromHex(c.plain);
        BYTE out[8];
        TeaEncryptBlock(plain.data(), key.data(), out);
        EXPECT_EQ(c.cipher, Hex(out, 8));
        // In place decryption gives the plain block back.
        TeaDecryptBlock(out, key.data(), out);
        EXPECT_EQ(c.plain, Hex(out, 8));
    }
}

TEST(TeaStream, CipherLengths)
{
    const BYTE key[16] = {1, 2, 3};
    struct
    {
        int plain;
        int cipher;
        // The filler rounds plain + 10 up to a multiple of 8: a plain length of 7 gives 17, takes
        // 7 filler bytes and ends at 24, while 6 gives 16 and needs none.
        int filler;
    } const cases[] = {{0, 16, 6}, {6, 16, 0}, {7, 24, 7}, {14, 24, 0}, {15, 32, 7}, {22, 32, 0}, {40, 56, 6}};
    for (const auto& c : cases)
    {
        // The filler is at most 7 bytes, so plain + 17 is the most a cipher text can take. The
        // marker 0xEE shows a write beyond the reported length.
        std::vector<BYTE> data(c.plain, 0x5A), out(c.plain + 17, 0xEE);
        int outLength = -1;
        TeaStreamEncrypt(data.data(), c.plain, key, out.data(), &outLength);
        EXPECT_EQ(c.cipher, outLength) << c.plain;
        EXPECT_EQ(c.cipher, TeaStreamCipherLength(c.plain));
        // The head byte carries the filler count in its low three bits.
        BYTE head[8];
        TeaDecryptBlock(out.data(), key, head);
        EXPECT_EQ(c.filler, head[0] & 7) << c.plain;
        // Nothing is written past the cipher text.
        for (int i = outLength; i < c.plain + 17; ++i)
            EXPECT_EQ(0xEE, out[i]);
    }
}

TEST(TeaStream, RoundTripEveryLengthAndKey)
{
    const BYTE keys[3][16] = {
        {0},
        {0x5c, 0x0e, 0x93, 0xa1, 0xd7, 0xb2, 0x4f, 0x68, 0xe9, 0x1a, 0x03, 0xc7, 0xb5, 0xd2, 0x8f, 0x46},
        {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
    };
    for (const auto& key : keys)
        for (int n = 0; n <= 40; ++n)
        {
            std::vector<BYTE> data(n);
            for (int i = 0; i < n; ++i)
                data[i] = BYTE(i * 37 + n);
            std::vector<BYTE> cipher(n + 17);
            int length = 0;
            TeaStreamEncrypt(data.data(), n, key, cipher.data(), &length);

            // One byte more than the plain text, so that its marker 0xCC reveals a write past the
            // end. The capacity passed in is exactly n, which has to be enough.
            std::vector<BYTE> plain(n + 1, 0xCC);
            int capacity = n;
            ASSERT_TRUE(TeaStreamDecrypt(cipher.data(), length, key, plain.data(), &capacity)) << n;
            EXPECT_EQ(n, capacity);
            EXPECT_TRUE(std::equal(data.begin(), data.end(), plain.begin())) << n;
            EXPECT_EQ(0xCC, plain[n]);
        }
}

// Key and data are the same in both calls, so the difference has to come from the filler. The
// length depends on the plain length alone and stays equal.
TEST(TeaStream, FillerVariesBetweenCalls)
{
    const BYTE key[16] = {9};
    const BYTE data[4] = {1, 2, 3, 4};
    BYTE a[21], b[21];
    int la = 0, lb = 0;
    TeaStreamEncrypt(data, 4, key, a, &la);
    TeaStreamEncrypt(data, 4, key, b, &lb);
    ASSERT_EQ(la, lb);
    EXPECT_NE(0, memcmp(a, b, la));
}

TEST(TeaStream, DamagedOrShortCipherFails)
{
    const BYTE key[16] = {7, 7, 7};
    std::vector<BYTE> data(20, 0x31), cipher(37);
    int length = 0;
    TeaStreamEncrypt(data.data(), 20, key, cipher.data(), &length);
    // 20 bytes plus 10 make 30, and 2 filler bytes bring that to 32.
    ASSERT_EQ(32, length);

    // Any flipped bit of the last block breaks the trailing zero check.
    int accepted = 0;
    for (int bit = 0; bit < 64; ++bit)
    {
        std::vector<BYTE> damaged = cipher;
        // Walks through the last 8 bytes bit by bit: bit 13, for example, is mask 0x20 in byte 25
        // of the 32.
        damaged[length - 8 + bit / 8] ^= BYTE(1 << (bit % 8));
        std::vector<BYTE> plain(64);
        int capacity = 64;
        if (TeaStreamDecrypt(damaged.data(), length, key, plain.data(), &capacity))
            ++accepted;
    }
    EXPECT_EQ(0, accepted);

    // Wrong key.
    BYTE otherKey[16] = {8};
    std::vector<BYTE> plain(64);
    int capacity = 64;
    EXPECT_FALSE(TeaStreamDecrypt(cipher.data(), length, otherKey, plain.data(), &capacity));

    // Lengths that cannot be cipher text fail at once.
    for (int bad : {0, 8, 15, 17, 31, 33})
    {
        // The capacity is both input and output, so it is set again before each call. A refused
        // length has to leave it at 64.
        capacity = 64;
        EXPECT_FALSE(TeaStreamDecrypt(cipher.data(), bad, key, plain.data(), &capacity)) << bad;
        EXPECT_EQ(64, capacity);
    }
    // A cut cipher text (multiple of 8, but the trailer is missing) fails.
    capacity = 64;
    EXPECT_FALSE(TeaStreamDecrypt(cipher.data(), 24, key, plain.data(), &capacity));
}

TEST(TeaStream, CapacityOneShortFailsWithoutWriting)
{
    const BYTE key[16] = {3, 1, 4, 1, 5, 9, 2, 6};
    std::vector<BYTE> data(13, 0x42), cipher(30);
    int length = 0;
    TeaStreamEncrypt(data.data(), 13, key, cipher.data(), &length);

    std::vector<BYTE> out(32, 0xAB);
    // One byte less than the 13 of the plain text. The capacity has to be checked before any
    // output is written, which the untouched 0xAB bytes show; with 13 the same cipher text is
    // accepted.
    int capacity = 12;
    EXPECT_FALSE(TeaStreamDecrypt(cipher.data(), length, key, out.data(), &capacity));
    for (BYTE b : out)
        EXPECT_EQ(0xAB, b);

    capacity = 13;
    EXPECT_TRUE(TeaStreamDecrypt(cipher.data(), length, key, out.data(), &capacity));
    EXPECT_EQ(13, capacity);
    EXPECT_EQ(0xAB, out[13]);
}
