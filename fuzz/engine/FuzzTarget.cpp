/*
 * Holds the registry of targets and turns raw input bytes into the wide text or lines that targets
 * work on.
 */
#include "FuzzTarget.h"

#include <windows.h>

std::vector<FuzzTargetInfo>& FuzzTargets()
{
    // Built on the first call, so registrars that run during static initialization of other source
    // files find it ready.
    static std::vector<FuzzTargetInfo> targets;
    return targets;
}

std::vector<std::wstring> FuzzLines(const uint8_t* data, size_t size)
{
    const std::wstring text = FuzzText(data, size);
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // Going through c_str() drops whatever follows the first NUL of the line.
        lines.push_back(line.c_str());
        if (end == std::wstring::npos)
            return lines;
        start = end + 1;
    }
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
