// The rules that turn a path of the file system into a real path without leaving its root's folder.
#pragma once

#include <windows.h>

#include <string>

class CJvPathRules {
public:
    // Splits "Name:rest". True when the text before the first colon has the form of a root name (two or
    // more of letters, digits, '_', '-', '.'); name gets it with the colon, *pRest points after it.
    static bool SplitRoot(LPCWSTR path, std::wstring& name, LPCWSTR* pRest);
    // A root name as given ("RootUpdate" or "RootUpdate:") in its stored form, with the colon. False
    // when it is not a valid root name.
    static bool NormalizeRootName(LPCWSTR root, std::wstring& name);

    // rest below folder (which ends in a backslash). E_ACCESSDENIED for a refused component.
    static HRESULT JoinUnder(const std::wstring& folder, LPCWSTR rest, std::wstring& out);
    // rest as an operating-system path, made absolute. E_ACCESSDENIED for device names, streams,
    // device namespaces and drive-relative forms.
    static HRESULT CheckOsPath(LPCWSTR rest, std::wstring& out);

    // One component: true when it may be used (not "..", no ':', no reserved characters, no trailing
    // dot or blank, not a device name). "." and "" are the caller's to drop.
    static bool IsSafeComponent(LPCWSTR comp, size_t len, bool allowDotDot);
    static bool IsDeviceName(LPCWSTR comp, size_t len);

    static bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }
};
