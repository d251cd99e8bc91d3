// The proxy setting in force (Util::NetworkEnv), as a plain value the downloads copy when they start.
#pragma once

#include <windows.h>

#include <string>

struct CProxyConfig
{
    BYTE type = 0; // JVPROXY_*
    std::wstring address;
    WORD port = 0;
    std::wstring user;
    std::wstring password;

    static CProxyConfig Current();
    static void SetCurrent(const CProxyConfig& config);
};
