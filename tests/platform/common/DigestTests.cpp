// SHA-256 (the processor's instructions and the portable rounds), and the two digests of a stream
// computed beside its producer, against the standard's vectors and the system's own provider.
#include "common/Md5.h"
#include "common/Sha256.h"
#include "common/StreamDigests.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <wincrypt.h>

#include <string>

namespace {

std::string Hex(const BYTE* p, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i)
    {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

std::string Bytes(size_t n)
{
    std::string s(n, '\0');
    unsigned x = 12345;
    for (size_t i = 0; i < n; ++i)
    {
        x = x * 1103515245u + 12345u;
        s[i] = char(x >> 16);
    }
    return s;
}

std::string SystemDigest(ALG_ID algorithm, const std::string& bytes)
{
    HCRYPTPROV prov = 0;
    HCRYPTHASH hash = 0;
    std::string out;
    if (CryptAcquireContextW(&prov, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
        CryptCreateHash(prov, algorithm, 0, 0, &hash) &&
        CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()), 0))
    {
        BYTE value[64];
        DWORD size = sizeof(value);
        if (CryptGetHashParam(hash, HP_HASHVAL, value, &size, 0))
            out = Hex(value, size);
    }
    if (hash)
        CryptDestroyHash(hash);
    if (prov)
        CryptReleaseContext(prov, 0);
    return out;
}

std::string Sha256Of(const std::string& bytes, bool portable, size_t piece)
{
    tagSha256Context c;
    Sha256Init(&c, portable);
    for (size_t at = 0; at < bytes.size(); at += piece)
        Sha256Update(&c, bytes.data() + at, std::min(piece, bytes.size() - at));
    BYTE out[32];
    Sha256Final(out, &c);
    return Hex(out, 32);
}

}  // namespace

// Both ways of computing the rounds, fed whole or in odd pieces, give the standard's digests.
TEST(Sha256Test, StandardVectorsBothWays)
{
    const std::string million(1000000, 'a');
    const struct
    {
        std::string input;
        const char* digest;
    } vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& v : vectors)
        for (bool portable : {false, true})
            for (size_t piece : {size_t(1000000), size_t(1), size_t(63), size_t(65)})
                EXPECT_EQ(v.digest, Sha256Of(v.input, portable, piece))
                    << v.input.size() << " bytes, portable " << portable << ", pieces of " << piece;
    // Every length around the padding boundary, against the system's provider.
    const std::string data = Bytes(300);
    for (size_t n = 0; n <= 200; ++n)
    {
        const std::string part = data.substr(0, n);
        const std::string expected = SystemDigest(CALG_SHA_256, part);
        ASSERT_EQ(expected, Sha256Of(part, false, 7)) << n;
        ASSERT_EQ(expected, Sha256Of(part, true, 7)) << n;
    }
}

// The stream's digests equal the one-shot ones for streams shorter than one block (no threads), of
// whole blocks, and longer than the ring (the producer waits for the hashers), whatever the pieces.
TEST(StreamDigestsTest, EqualToTheDigestsOfTheWholeStream)
{
    const size_t block = CStreamDigests::kBlockBytes;
    const std::string data = Bytes(block * (CStreamDigests::kBlocks + 2) + 12345);
    CStreamDigests digests; // one object for several streams in turn
    for (size_t n : {size_t(0), size_t(1), block - 1, block, block + 1, data.size()})
    {
        for (size_t piece : {size_t(4096), size_t(777777), block})
        {
            const std::string part = data.substr(0, n);
            for (size_t at = 0; at < n; at += piece)
                digests.Add(part.data() + at, std::min(piece, n - at));
            EXPECT_EQ(n, digests.Length());
            BYTE md5[16], sha256[32];
            digests.Finish(md5, sha256);
            EXPECT_EQ(SystemDigest(CALG_MD5, part), Hex(md5, 16)) << n << " bytes in pieces of " << piece;
            EXPECT_EQ(SystemDigest(CALG_SHA_256, part), Hex(sha256, 32)) << n << " bytes in pieces of " << piece;
        }
    }
}

// A file's two digests from one read; a file that is not there has none.
TEST(StreamDigestsTest, OfAFile)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"stream_digests_" + std::to_wstring(GetCurrentProcessId());
    const std::string data = Bytes(3 * CStreamDigests::kBlockBytes + 5);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, data.data(), DWORD(data.size()), &written, nullptr);
    CloseHandle(file);
    BYTE md5[16], sha256[32];
    ASSERT_TRUE(CStreamDigests::OfFile(path.c_str(), md5, sha256));
    EXPECT_EQ(SystemDigest(CALG_MD5, data), Hex(md5, 16));
    EXPECT_EQ(SystemDigest(CALG_SHA_256, data), Hex(sha256, 32));
    DeleteFileW(path.c_str());
    EXPECT_FALSE(CStreamDigests::OfFile(path.c_str(), md5, sha256));
}
