#include "FuzzTarget.h"

#include <windows.h>

std::vector<FuzzTargetInfo>& FuzzTargets()
{
    static std::vector<FuzzTargetInfo> targets;
    return targets;
}

std::wstring FuzzText(const uint8_t* data, size_t size)
{
    if (!size)
        return std::wstring();
    const char* text = reinterpret_cast<const char*>(data);
    int n = MultiByteToWideChar(CP_UTF8, 0, text, int(size), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    if (n)
        MultiByteToWideChar(CP_UTF8, 0, text, int(size), &out[0], n);
    return out;
}
