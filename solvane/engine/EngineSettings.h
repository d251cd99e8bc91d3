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
#pragma once

#include "EngineMfc.h"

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

    static const wchar_t kDefaultQueryServer[];
    static const wchar_t kDefaultTrustedKey[];
    static const char kDefaultQueryKey[17];
    static const BYTE kDefaultPluginListKey[16];
    static const wchar_t kDefaultPortalUrl[];
    static const wchar_t kDefaultSetupInPlaceDigests[];

private:
    static CString ReadValue(LPCWSTR name);
};
