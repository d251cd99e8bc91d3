/*
 * Decides whether a downloaded file may be used, by checking a detached RSA signature over a short
 * text that holds the file's SHA-256 and its identity. CheckPackageFile and CheckFile hash the
 * file themselves and end in CheckDigest; CheckPackageDigest joins there with a hash the caller
 * already has. CheckDigest decodes the signature text, rebuilds the signed message and tries the
 * configured key files in turn until one verifies. Nothing is kept between calls: the key files
 * are read again for each check.
 */
#include "PackageSignature.h"

#include "EngineSettings.h"
#include "FileUtil.h"
#include "UpdatePkgInfo.h"

#include "common/Sha256.h"

#include <wincrypt.h>

#include <vector>

namespace {

const DWORD kReadBlock = 1024 * 1024;
const DWORD kMaxKeyFileBytes = 16 * 1024;

// Owns a CryptoAPI provider handle for one verification. CRYPT_VERIFYCONTEXT opens no stored key
// container, which is enough for hashing and for public keys. A failed acquire leaves 0, so
// callers must test Get.
class CCryptProvider
{
public:
    CCryptProvider() : m_prov(0)
    {
        if (!CryptAcquireContextW(&m_prov, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
            m_prov = 0;
    }
    ~CCryptProvider()
    {
        if (m_prov)
            CryptReleaseContext(m_prov, 0);
    }
    HCRYPTPROV Get() const { return m_prov; }

private:
    HCRYPTPROV m_prov;
};

// Owns a SHA-256 hash object, 0 on failure. It has to be destroyed before its provider is
// released; VerifyMessage ensures this by declaring it in an inner block.
class CCryptHash
{
public:
    explicit CCryptHash(HCRYPTPROV prov) : m_hash(0)
    {
        if (!prov || !CryptCreateHash(prov, CALG_SHA_256, 0, 0, &m_hash))
            m_hash = 0;
    }
    ~CCryptHash()
    {
        if (m_hash)
            CryptDestroyHash(m_hash);
    }
    HCRYPTHASH Get() const { return m_hash; }

private:
    HCRYPTHASH m_hash;
};

// Chooses the encoding for DecodeSignature: text of even length made wholly of hex digits is taken
// as hex and not tried as base64, so "ABCD" gives the two bytes AB CD.
BOOL IsHexText(const CString& text)
{
    if (text.IsEmpty() || text.GetLength() % 2)
        return FALSE;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        if (!iswxdigit(text[i]))
            return FALSE;
    }
    return TRUE;
}

BOOL ReadSmallFile(const CString& path, CByteArray& bytes)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    const DWORD size = GetFileSize(file, nullptr);
    // Empty and oversized files are refused before memory is set aside for them; INVALID_FILE_SIZE
    // is how GetFileSize reports failure.
    BOOL ok = size != INVALID_FILE_SIZE && size > 0 && size <= kMaxKeyFileBytes;
    if (ok)
    {
        bytes.SetSize(size);
        DWORD read = 0;
        ok = ReadFile(file, bytes.GetData(), size, &read, nullptr) && read == size;
    }
    CloseHandle(file);
    return ok;
}

}  // namespace

const char CPackageSignature::kMessageHeader[] = "solvane-package-signature-v1";
const wchar_t CPackageSignature::kSelfSubject[] = L"self";

// Builds the text the signature covers. It must equal the signer's text byte for byte: one
// different blank, digit case or line end and the signature no longer verifies. Version 7, patch 2
// and KB 0 give the lines version:7, patch:2 and kb:0.
CStringA CPackageSignature::BuildMessage(const tagSIGNEDSUBJECT& s, const BYTE sha256[kSha256Bytes])
{
    wchar_t hex[2 * kSha256Bytes + 1] = {};
    BytesToHex(sha256, kSha256Bytes, hex);
    CString digest(hex);
    // The case of the digits is part of the signed bytes, so it is fixed here whatever BytesToHex
    // writes.
    digest.MakeLower();
    CString text;
    text.Format(L"%hs\nsubject:%ls\nversion:%lu\npatch:%u\nkb:%lu\nsha256:%ls\n", kMessageHeader,
                s.subject.GetString(), s.version, unsigned(s.patch), s.kb, digest.GetString());
    CStringA message;
    // This call only measures. The length is passed explicitly, so no terminating zero gets into
    // the signed bytes.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
    if (bytes > 0)
    {
        char* buffer = message.GetBuffer(bytes);
        WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), buffer, bytes, nullptr, nullptr);
        message.ReleaseBuffer(bytes);
    }
    return message;
}

// After a failed read, out still gets the hash of the part read before it, so use it only when
// TRUE comes back.
BOOL CPackageSignature::ComputeFileSha256(const CString& path, BYTE out[kSha256Bytes])
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    // On the heap, because 1 MB would use up a default thread stack.
    std::vector<BYTE> block(kReadBlock);
    tagSha256Context context;
    Sha256Init(&context);
    BOOL ok = TRUE;
    for (;;)
    {
        DWORD read = 0;
        if (!ReadFile(file, block.data(), kReadBlock, &read, nullptr))
        {
            ok = FALSE;
            break;
        }
        if (read == 0)
            break;
        Sha256Update(&context, block.data(), read);
    }
    CloseHandle(file);
    Sha256Final(out, &context);
    return ok;
}

// Tries hex, then base64, on the trimmed text. A 2048-bit signature has 256 bytes, which is 512
// hex digits or 344 base64 characters.
BOOL CPackageSignature::DecodeSignature(const CString& raw, CByteArray& signature)
{
    CString text = raw;
    text.Trim();
    signature.RemoveAll();
    if (text.IsEmpty() || text.GetLength() > kMaxSignatureChars)
        return FALSE;
    if (IsHexText(text))
    {
        signature.SetSize(text.GetLength() / 2);
        return HexToBytes(text.GetString(), unsigned(text.GetLength()), signature.GetData());
    }
    // The call without a buffer asks for the room needed. The second call gives the real byte
    // count, and the array is cut to it because VerifyMessage compares its size with the key
    // length.
    const int room = Base64Decode(text, nullptr, 0);
    if (room <= 0)
        return FALSE;
    signature.SetSize(room);
    const int n = Base64Decode(text, signature.GetData(), room);
    if (n <= 0)
    {
        signature.RemoveAll();
        return FALSE;
    }
    signature.SetSize(n);
    return TRUE;
}

// Content without the PEM marker is passed on unchanged as DER; whether it really is a key shows
// only when VerifyMessage decodes it.
BOOL CPackageSignature::LoadPublicKey(const CString& path, CByteArray& der)
{
    CByteArray bytes;
    if (!ReadSmallFile(path, bytes))
        return FALSE;
    static const char kPemHeader[] = "-----BEGIN";
    // The size test keeps memcmp inside the array. Ten characters are compared, without the
    // literal's terminating zero.
    if (bytes.GetSize() > INT_PTR(sizeof(kPemHeader)) && memcmp(bytes.GetData(), kPemHeader, sizeof(kPemHeader) - 1) == 0)
    {
        DWORD size = 0;
        const char* text = reinterpret_cast<const char*>(bytes.GetData());
        if (!CryptStringToBinaryA(text, DWORD(bytes.GetSize()), CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr,
                                  nullptr) ||
            size == 0)
            return FALSE;
        der.SetSize(size);
        // The comma expression cuts the array to the decoded size and makes the result TRUE.
        return CryptStringToBinaryA(text, DWORD(bytes.GetSize()), CRYPT_STRING_BASE64HEADER, der.GetData(), &size,
                                    nullptr, nullptr) &&
               (der.SetSize(size), TRUE);
    }
    der.Copy(bytes);
    return TRUE;
}

// Checks against one key. A bad key, a wrong length and a mismatch all give FALSE, so the caller
// can simply go on to the next key.
BOOL CPackageSignature::VerifyMessage(const CStringA& message, const CByteArray& signature, const CByteArray& keyDer)
{
    if (signature.IsEmpty() || keyDer.IsEmpty())
        return FALSE;
    CCryptProvider prov;
    if (!prov.Get())
        return FALSE;
    CERT_PUBLIC_KEY_INFO* info = nullptr;
    DWORD infoSize = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, keyDer.GetData(), DWORD(keyDer.GetSize()),
                             CRYPT_DECODE_ALLOC_FLAG, nullptr, &info, &infoSize) ||
        !info)
        return FALSE;
    HCRYPTKEY key = 0;
    const BOOL rsa = info->Algorithm.pszObjId && strcmp(info->Algorithm.pszObjId, szOID_RSA_RSA) == 0;
    const BOOL imported = rsa && CryptImportPublicKeyInfo(prov.Get(), X509_ASN_ENCODING, info, &key);
    // The decoder allocated info because of CRYPT_DECODE_ALLOC_FLAG. Freeing it before the result
    // is tested covers both outcomes.
    LocalFree(info);
    if (!imported)
        return FALSE;
    DWORD bits = 0;
    DWORD bitsSize = sizeof(bits);
    // The signature must be as long as the modulus: 2048 / 8 = 256 bytes for a 2048-bit key.
    BOOL ok = CryptGetKeyParam(key, KP_KEYLEN, reinterpret_cast<BYTE*>(&bits), &bitsSize, 0) && bits >= kMinKeyBits &&
              DWORD(signature.GetSize()) == bits / 8;
    if (ok)
    {
        CCryptHash hash(prov.Get());
        // CryptoAPI takes the signature little-endian.
        std::vector<BYTE> reversed(signature.GetData(), signature.GetData() + signature.GetSize());
        // The size cannot be 0 here, as an empty signature was turned away at the start, so size -
        // 1 does not wrap.
        for (size_t i = 0, j = reversed.size() - 1; i < j; ++i, --j)
            std::swap(reversed[i], reversed[j]);
        ok = hash.Get() &&
             CryptHashData(hash.Get(), reinterpret_cast<const BYTE*>(message.GetString()), DWORD(message.GetLength()),
                           0) &&
             CryptVerifySignatureW(hash.Get(), reversed.data(), DWORD(reversed.size()), key, nullptr, 0);
    }
    CryptDestroyKey(key);
    return ok;
}

namespace {

// What the signature policy says of a file without a signature; SIGCHECK_VERIFIED when it has one.
int CheckUnsigned(const CString& path, const CString& signatureText, CString& reason)
{
    CString trimmed = signatureText;
    trimmed.Trim();
    // Text of blanks alone counts as unsigned. SIGCHECK_VERIFIED means here only that there is a
    // text to check, not that it verifies.
    if (!trimmed.IsEmpty())
        return SIGCHECK_VERIFIED;
    if (CEngineSettings::IsSignatureRequired())
    {
        reason.Format(L"%ls is not signed; it is not unpacked or run", path.GetString());
        return SIGCHECK_REFUSED;
    }
    reason.Format(L"warning: %ls is not signed and RequireSignature=0 lets the MD5 check stand alone", path.GetString());
    return SIGCHECK_UNSIGNED_ALLOWED;
}

// Binds the check to the record's own identity: a signature made for one GUID or version fails for
// another, even over the same file.
tagSIGNEDSUBJECT SubjectOf(const tagUPDATEPKGINFO& pkg)
{
    tagSIGNEDSUBJECT subject;
    subject.subject = pkg.strPACKAGE_GUID;
    subject.version = pkg.dwPACKAGE_VERSION;
    subject.patch = pkg.wPACKAGE_WPATCHNUM;
    subject.kb = pkg.dwPACKAGE_KBNUM;
    return subject;
}

}  // namespace

// Asks the unsigned policy first, so a file without a signature is answered without being hashed.
// CheckDigest asks again because it can be called directly.
int CPackageSignature::CheckFile(const CString& path, const tagSIGNEDSUBJECT& subject, const CString& signatureText,
                                 CString& reason)
{
    const int unsignedVerdict = CheckUnsigned(path, signatureText, reason);
    if (unsignedVerdict != SIGCHECK_VERIFIED)
        return unsignedVerdict;
    BYTE digest[kSha256Bytes];
    if (!ComputeFileSha256(path, digest))
    {
        reason.Format(L"%ls cannot be read to check its signature", path.GetString());
        return SIGCHECK_REFUSED;
    }
    return CheckDigest(path, digest, subject, signatureText, reason);
}

// Writes reason when it refuses the file or lets it through unsigned; after SIGCHECK_VERIFIED the
// text is left as it was.
int CPackageSignature::CheckDigest(const CString& path, const BYTE sha256[kSha256Bytes],
                                   const tagSIGNEDSUBJECT& subject, const CString& signatureText, CString& reason)
{
    const int unsignedVerdict = CheckUnsigned(path, signatureText, reason);
    if (unsignedVerdict != SIGCHECK_VERIFIED)
        return unsignedVerdict;
    CString trimmed = signatureText;
    trimmed.Trim();
    CByteArray signature;
    if (!DecodeSignature(trimmed, signature))
    {
        reason.Format(L"the signature of %ls is neither hex nor base64", path.GetString());
        return SIGCHECK_REFUSED;
    }
    const CStringA message = BuildMessage(subject, sha256);
    CStringList keys;
    CEngineSettings::GetTrustedKeyFiles(keys);
    int usableKeys = 0;
    for (POSITION pos = keys.GetHeadPosition(); pos;)
    {
        CByteArray der;
        // GetNext has already moved pos, so skipping an unreadable key file goes on with the next
        // one.
        if (!LoadPublicKey(keys.GetNext(pos), der))
            continue;
        // Counts key files that could be loaded, even if their content turns out to be no RSA key.
        // The count only picks the log text below; both cases refuse.
        ++usableKeys;
        if (VerifyMessage(message, signature, der))
            return SIGCHECK_VERIFIED;
    }
    if (usableKeys == 0)
        reason.Format(L"no trusted public key could be read to check %ls", path.GetString());
    else
        reason.Format(L"the signature of %ls does not verify for %ls version %lu with any trusted key",
                      path.GetString(), subject.subject.GetString(), subject.version);
    return SIGCHECK_REFUSED;
}

int CPackageSignature::CheckPackageFile(const CString& path, const tagUPDATEPKGINFO& pkg, CString& reason)
{
    return CheckFile(path, SubjectOf(pkg), pkg.strPACKAGE_SIGNATURE, reason);
}

// Nothing here opens the file, so the caller must make sure that sha256 belongs to the file it
// goes on to use.
int CPackageSignature::CheckPackageDigest(const CString& path, const BYTE sha256[kSha256Bytes],
                                          const tagUPDATEPKGINFO& pkg, CString& reason)
{
    return CheckDigest(path, sha256, SubjectOf(pkg), pkg.strPACKAGE_SIGNATURE, reason);
}
