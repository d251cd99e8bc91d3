// Settings of the deliverable that were once built into the program: the update query server, the
// key of the query token and the key of the plug-in list. They are read from "Solvane.ini" beside the
// program (section "Update"); a missing or malformed value gives the built-in default.
//
//   [Update]
//   QueryServer=host or host:port       default update.oskarn.example (port 443)
//   QueryKey=16 characters               default the shipped query key
//   PluginListKey=32 hex digits          default 5c0e93a1d7b24f68e91a03c7b5d28f46
//   PortalUrl=http(s) address            default http://www.oskarn.example/ (the connection test)
//   SetupInPlaceDigests=32 hex digits, comma-separated
//                                        packages whose setup gets the client executable's own folder
//   TrustedKey=key files, comma-separated default SolvaneUpdateKey.der
//                                        public keys (DER or PEM SubjectPublicKeyInfo, RSA 2048 bits or
//                                        more) that downloaded programs must be signed with; a bare
//                                        name is a file beside the program
//   RequireSignature=0 or 1              default 1; 0 lets a server that does not sign fall back to
//                                        the MD5 check alone (logged as a warning on every run)
// Bounds of what the server sends (a missing, malformed or zero value gives the default):
//   MinTransferRate=bytes per second     default 4096: a transfer of n bytes must end within
//   TransferGraceMs=milliseconds         default 60000   TransferGraceMs + n / MinTransferRate
//   MaxLicenceBytes=bytes                default 1048576: the longest licence text taken
//   MaxAnswerBytes=bytes                 default 16777216: the longest query answer taken
//   MaxSelfUpdateBytes=bytes             default 268435456: the longest update client package taken
//   UnpackRatio=factor                   default 32, and
//   UnpackAllowanceBytes=bytes           default 67108864: a package of n declared bytes may unpack
//                                        to at most n * UnpackRatio + UnpackAllowanceBytes bytes
#pragma once

#include "EngineMfc.h"

class CJvHttpDownload;

class CEngineSettings
{
public:
    static CString GetSettingsFile();
    // Another file (tests; an empty path returns to the default file).
    static void SetSettingsFile(const CString& path);

    static CString GetQueryServer();
    static void GetQueryKey(BYTE key[16]);
    static void GetPluginListKey(BYTE key[16]);
    static CString GetPortalUrl();
    // The 16-byte digests, appended to digests (16 bytes each); malformed entries are skipped.
    static void GetSetupInPlaceDigests(CByteArray& digests);

    // Full paths of the trusted public key files.
    static void GetTrustedKeyFiles(CStringList& paths);
    static BOOL IsSignatureRequired();

    static DWORD GetMinTransferRate();
    static DWORD GetTransferGraceMs();
    static ULONGLONG GetMaxLicenceBytes();
    static ULONGLONG GetMaxAnswerBytes();
    static ULONGLONG GetMaxSelfUpdateBytes();
    // The most that a package file of packageBytes may unpack to.
    static ULONGLONG GetUnpackBound(ULONGLONG packageBytes);
    // A body limit of maxBodyBytes and the minimum rate, for the downloads download starts next.
    static void ApplyTransferBounds(CJvHttpDownload& download, ULONGLONG maxBodyBytes);

    static constexpr DWORD kDefaultMinTransferRate = 4096;
    static constexpr DWORD kDefaultTransferGraceMs = 60000;
    static constexpr ULONGLONG kDefaultMaxLicenceBytes = 1024 * 1024;
    static constexpr ULONGLONG kDefaultMaxAnswerBytes = 16 * 1024 * 1024;
    static constexpr ULONGLONG kDefaultMaxSelfUpdateBytes = 256 * 1024 * 1024;
    static constexpr DWORD kDefaultUnpackRatio = 32;
    static constexpr ULONGLONG kDefaultUnpackAllowanceBytes = 64 * 1024 * 1024;

    static const wchar_t kDefaultQueryServer[];
    static const wchar_t kDefaultTrustedKey[];
    static const char kDefaultQueryKey[17];
    static const BYTE kDefaultPluginListKey[16];
    static const wchar_t kDefaultPortalUrl[];
    static const wchar_t kDefaultSetupInPlaceDigests[];

private:
    static CString ReadValue(LPCWSTR name);
    // A positive decimal value, or fallback.
    static ULONGLONG ReadNumber(LPCWSTR name, ULONGLONG fallback);
};
