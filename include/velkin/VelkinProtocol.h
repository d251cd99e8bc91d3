// What Fq and Velkin agree on besides the named calls themselves: Velkin's client id on the call
// channel, the container's class id, the three named mutexes and the layout of script arguments.
//
// The mutexes live in the session's namespace ("Local\"), so processes of another session neither see
// nor squat them. A test for existence opens the mutex by name and never creates it; a mutex that
// exists but cannot be opened (another user's) counts as existing.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "mirrane/JvOPCall.h"

#define VELKIN_CLIENT_ID JV_OPCALL_HOST_CLIENT_ID
// The container's class id, as UtilOPCall::JvCreateObject takes it.
#define VELKIN_CONTAINER_CLASS_TEXT L"AF99C64C-5550-4157-A3B8-DCE8ED429E60"
// A client is alive (held by every out-of-process browser element).
#define VELKIN_CLIENT_ALIVE_MUTEX L"Local\\539EF437-26DA-422B-A844-BA6712C9AA56"
// Velkin runs (held by Velkin for its whole run).
#define VELKIN_HOST_INSTANCE_MUTEX L"Local\\8C8040F2-45CC-4007-9E14-B81304C178AC"
// Velkin accepts connections.
#define VELKIN_HOST_READY_MUTEX L"Local\\20A74D22-29D9-4BC5-9DDC-DF8838612537"
// The program file, in the folder of the client's program file.
#define VELKIN_PROGRAM_FILE L"Velkin.exe"

// {AF99C64C-5550-4157-A3B8-DCE8ED429E60}
static const CLSID CLSID_VelkinContainer = {0xAF99C64C, 0x5550, 0x4157, {0xA3, 0xB8, 0xDC, 0xE8, 0xED, 0x42, 0x9E, 0x60}};

enum VelkinMutexState { kVelkinMutexAbsent, kVelkinMutexPresent, kVelkinMutexUnknown };

// Whether the named mutex exists, without creating it.
inline VelkinMutexState VelkinMutexExists(LPCWSTR name)
{
    HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (h) {
        CloseHandle(h);
        return kVelkinMutexPresent;
    }
    DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND) return kVelkinMutexAbsent;
    return err == ERROR_ACCESS_DENIED ? kVelkinMutexPresent : kVelkinMutexUnknown;
}

// The arguments text of "CallJavaScript": each argument as its length in UTF-16 units (eight hex
// digits) followed by its text, so an argument may hold any character, line feeds included.
inline std::wstring VelkinJoinScriptArgs(const std::vector<std::wstring>& args)
{
    std::wstring text;
    for (const std::wstring& a : args) {
        wchar_t head[9];
        _snwprintf(head, 9, L"%08X", unsigned(a.size()));
        text.append(head, 8);
        text += a;
    }
    return text;
}

// The count arguments of such a text; false (nothing kept) when it does not hold exactly that many.
inline bool VelkinSplitScriptArgs(const wchar_t* text, size_t length, size_t count, std::vector<std::wstring>* out)
{
    out->clear();
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        if (length - at < 8) return out->clear(), false;
        size_t n = 0;
        for (size_t d = 0; d < 8; ++d) {
            wchar_t c = text[at + d];
            int v = (c >= L'0' && c <= L'9') ? c - L'0' : (c >= L'A' && c <= L'F') ? c - L'A' + 10 : -1;
            if (v < 0) return out->clear(), false;
            n = n * 16 + size_t(v);
        }
        at += 8;
        if (n > length - at) return out->clear(), false;
        out->emplace_back(text + at, n);
        at += n;
    }
    if (at != length) return out->clear(), false;
    return true;
}
