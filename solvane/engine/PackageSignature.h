// Detached signatures of downloaded programs and packages: RSA (2048 bits or more), PKCS#1 v1.5 over
// SHA-256, verified with the system's CryptoAPI against the public keys named by the "TrustedKey"
// setting (EngineSettings.h). The server sends the signature as one more answer field, in base64 or
// hex: "UPDATE_SIGNATURE" for the self update, "PACKAGE_SIGNATURE" in a package section.
//
// What is signed is this canonical text (ASCII, every line ending in one "\n", no other blanks), which
// binds the file to what it claims to be:
//
//   solvane-package-signature-v1
//   subject:<the package GUID as the server sends it, or "self" for the update client>
//   version:<decimal version: "UPDATE_VERSION", or "PACKAGE_VERSION">
//   patch:<decimal patch number; 0 for the update client>
//   kb:<decimal KB number; 0 for the update client>
//   sha256:<64 lower-case hex digits of the SHA-256 of the downloaded file>
//
// A signer makes it with, for example, `openssl dgst -sha256 -sign key.pem message.txt`.
#pragma once

#include "EngineMfc.h"

struct tagUPDATEPKGINFO;

struct tagSIGNEDSUBJECT
{
    CString subject;  // package GUID or "self"
    DWORD version;
    WORD patch;
    DWORD kb;
};

// Answers of CPackageSignature::CheckFile.
enum
{
    SIGCHECK_VERIFIED = 0,
    SIGCHECK_UNSIGNED_ALLOWED = 1,  // no signature, and the setting lets the MD5 check stand alone
    SIGCHECK_REFUSED = 2,
};

class CPackageSignature
{
public:
    static const char kMessageHeader[];
    static const wchar_t kSelfSubject[];
    static constexpr DWORD kMinKeyBits = 2048;
    static constexpr int kSha256Bytes = 32;
    // Longer signature texts are refused before decoding (16384-bit keys and below fit).
    static constexpr int kMaxSignatureChars = 4096;

    static CStringA BuildMessage(const tagSIGNEDSUBJECT& subject, const BYTE sha256[kSha256Bytes]);
    static BOOL ComputeFileSha256(const CString& path, BYTE out[kSha256Bytes]);
    // Hex (two digits per byte) or base64; FALSE for anything else or an empty text.
    static BOOL DecodeSignature(const CString& text, CByteArray& signature);
    // A DER or PEM ("-----BEGIN PUBLIC KEY-----") SubjectPublicKeyInfo file, as DER.
    static BOOL LoadPublicKey(const CString& path, CByteArray& der);
    // TRUE when the signature of message verifies with the RSA key (of kMinKeyBits or more).
    static BOOL VerifyMessage(const CStringA& message, const CByteArray& signature, const CByteArray& keyDer);

    // The whole check of a downloaded file against the trusted keys and the signature policy; reason
    // gets the text of the log line (why it was refused, or the warning of an allowed unsigned file).
    static int CheckFile(const CString& path, const tagSIGNEDSUBJECT& subject, const CString& signatureText,
                         CString& reason);
    // The same for a file whose SHA-256 is already known (computed while it was downloaded or read
    // for another check); path only names it in reason.
    static int CheckDigest(const CString& path, const BYTE sha256[kSha256Bytes], const tagSIGNEDSUBJECT& subject,
                           const CString& signatureText, CString& reason);
    // The same for a downloaded package file of a package record (its GUID, version, patch and KB
    // numbers, and its "PACKAGE_SIGNATURE"). Every package file is checked so before it is unpacked.
    static int CheckPackageFile(const CString& path, const tagUPDATEPKGINFO& pkg, CString& reason);
    static int CheckPackageDigest(const CString& path, const BYTE sha256[kSha256Bytes], const tagUPDATEPKGINFO& pkg,
                                  CString& reason);
};
