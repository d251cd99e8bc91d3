// What Fq and Velkin agree on: the named calls (one table, below), Velkin's client id on the call
// channel, the container's class id, the three named mutexes and the layout of script arguments.
//
// The mutexes live in the session's namespace ("Local\"), so processes of another session neither see
// nor squat them. A test for existence opens the mutex by name and never creates it; a mutex that
// exists but cannot be opened (another user's) counts as existing.
#pragma once

#include <windows.h>

#include <stddef.h>
#include <wchar.h>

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

// The named calls. Each side names a call by its id and takes its name and argument count from
// kVelkinCalls: a sender's argument array must have the table's count and the call must go to the
// other side (both checked when it builds), and a receiver's rows name ids, never texts.
enum class VelkinSide { Fq, Velkin, Both };

enum VelkinCall : int {
    // Fq to Velkin's container.
    kCallCreateObj,
    kCallActive,
    kCallGetObject,
    kCallSetHost,
    kCallGetControlWin,
    kCallResize,
    kCallClose,
    kCallSubClassIEWnd,
    kCallUnsubclassWindow,
    // Fq to Velkin's browser.
    kCallSetWebBrowserEvents,
    kCallNavigate2,
    kCallQueryStatusWB,
    kCallExecWB,
    kCallShowBrowserBar,
    kCallGetReadyState,
    kCallGetOffline,
    kCallPutOffline,
    kCallGetSilent,
    kCallPutSilent,
    kCallGetRegisterAsBrowser,
    kCallPutRegisterAsBrowser,
    kCallGetRegisterAsDropTarget,
    kCallPutRegisterAsDropTarget,
    kCallGetTheaterMode,
    kCallPutTheaterMode,
    kCallGetAddressBar,
    kCallPutAddressBar,
    kCallGetResizable,
    kCallPutResizable,
    kCallStop,
    kCallQuit,
    kCallTranslateAccelerator,
    kCallGetDocument,
    // Fq to Velkin's document.
    kCallExecCommondTarget,
    kCallPutCookie,
    kCallCallJavaScript,
    // Velkin to Fq's callbacks: browser events, the page window, the host.
    kCallBeforeNavigate2,
    kCallNavigateError,
    kCallDocumentComplete,
    kCallNavigateComplete2,
    kCallDownloadBegin,
    kCallDownloadComplete, // understood by Fq, never sent by Velkin
    kCallNewWindow3,
    kCallOnWndMsg,
    kCallOnScriptError,
    kCallCheckPermitActiveX,
    // The channel's own, to any object whose peer let go of it; program code never sends it.
    kCallRelease,
    kVelkinCallCount
};

struct VelkinCallSpec {
    VelkinCall call;
    const wchar_t* name;
    int count;
    VelkinSide receiver;
};

constexpr VelkinCallSpec kVelkinCalls[kVelkinCallCount] = {
    {kCallCreateObj, L"CreateObj", 6, VelkinSide::Velkin},
    {kCallActive, L"Active", 0, VelkinSide::Velkin},
    {kCallGetObject, L"GetObject", 2, VelkinSide::Velkin},
    {kCallSetHost, L"SetHost", 1, VelkinSide::Velkin},
    {kCallGetControlWin, L"GetControlWin", 1, VelkinSide::Velkin},
    {kCallResize, L"Resize", 4, VelkinSide::Velkin},
    {kCallClose, L"Close", 0, VelkinSide::Velkin},
    {kCallSubClassIEWnd, L"SubClassIEWnd", 1, VelkinSide::Velkin},
    {kCallUnsubclassWindow, L"UnsubclassWindow", 0, VelkinSide::Velkin},
    {kCallSetWebBrowserEvents, L"SetWebBrowserEvents", 1, VelkinSide::Velkin},
    {kCallNavigate2, L"Navigate2", 5, VelkinSide::Velkin},
    {kCallQueryStatusWB, L"QueryStatusWB", 2, VelkinSide::Velkin},
    {kCallExecWB, L"ExecWB", 4, VelkinSide::Velkin},
    {kCallShowBrowserBar, L"ShowBrowserBar", 3, VelkinSide::Velkin},
    {kCallGetReadyState, L"get_ReadyState", 1, VelkinSide::Velkin},
    {kCallGetOffline, L"get_Offline", 1, VelkinSide::Velkin},
    {kCallPutOffline, L"put_Offline", 1, VelkinSide::Velkin},
    {kCallGetSilent, L"get_Silent", 1, VelkinSide::Velkin},
    {kCallPutSilent, L"put_Silent", 1, VelkinSide::Velkin},
    {kCallGetRegisterAsBrowser, L"get_RegisterAsBrowser", 1, VelkinSide::Velkin},
    {kCallPutRegisterAsBrowser, L"put_RegisterAsBrowser", 1, VelkinSide::Velkin},
    {kCallGetRegisterAsDropTarget, L"get_RegisterAsDropTarget", 1, VelkinSide::Velkin},
    {kCallPutRegisterAsDropTarget, L"put_RegisterAsDropTarget", 1, VelkinSide::Velkin},
    {kCallGetTheaterMode, L"get_TheaterMode", 1, VelkinSide::Velkin},
    {kCallPutTheaterMode, L"put_TheaterMode", 1, VelkinSide::Velkin},
    {kCallGetAddressBar, L"get_AddressBar", 1, VelkinSide::Velkin},
    {kCallPutAddressBar, L"put_AddressBar", 1, VelkinSide::Velkin},
    {kCallGetResizable, L"get_Resizable", 1, VelkinSide::Velkin},
    {kCallPutResizable, L"put_Resizable", 1, VelkinSide::Velkin},
    {kCallStop, L"Stop", 0, VelkinSide::Velkin},
    {kCallQuit, L"Quit", 0, VelkinSide::Velkin},
    {kCallTranslateAccelerator, L"TranslateAccelerator", 3, VelkinSide::Velkin},
    {kCallGetDocument, L"get_Document", 1, VelkinSide::Velkin},
    {kCallExecCommondTarget, L"ExecCommondTarget", 5, VelkinSide::Velkin},
    {kCallPutCookie, L"put_cookie", 1, VelkinSide::Velkin},
    {kCallCallJavaScript, L"CallJavaScript", 4, VelkinSide::Velkin},
    {kCallBeforeNavigate2, L"BeforeNavigate2", 6, VelkinSide::Fq},
    {kCallNavigateError, L"NavigateError", 5, VelkinSide::Fq},
    {kCallDocumentComplete, L"DocumentComplete", 2, VelkinSide::Fq},
    {kCallNavigateComplete2, L"NavigateComplete2", 2, VelkinSide::Fq},
    {kCallDownloadBegin, L"DownloadBegin", 0, VelkinSide::Fq},
    {kCallDownloadComplete, L"DownloadComplete", 0, VelkinSide::Fq},
    {kCallNewWindow3, L"NewWindow3", 5, VelkinSide::Fq},
    {kCallOnWndMsg, L"OnWndMsg", 4, VelkinSide::Fq},
    {kCallOnScriptError, L"OnScriptError", 0, VelkinSide::Fq},
    {kCallCheckPermitActiveX, L"CheckPermitActiveX", 2, VelkinSide::Fq},
    {kCallRelease, L"Release", 0, VelkinSide::Both},
};

constexpr bool VelkinCallsInOrder()
{
    for (int i = 0; i < kVelkinCallCount; ++i)
        if (kVelkinCalls[i].call != i) return false;
    return true;
}
static_assert(VelkinCallsInOrder(), "kVelkinCalls is in the order of VelkinCall");
static_assert(kVelkinCallCount <= 64, "a set of calls fits a 64-bit mask");

constexpr unsigned long long VelkinCallBit(VelkinCall call) { return 1ull << unsigned(call); }

// The calls the receiving side serves (Release included on both sides).
constexpr unsigned long long VelkinCallsReceivedBy(VelkinSide side)
{
    unsigned long long mask = 0;
    for (const VelkinCallSpec& c : kVelkinCalls)
        if (c.receiver == side || c.receiver == VelkinSide::Both) mask |= VelkinCallBit(c.call);
    return mask;
}

// The browser's seven flag properties, by the property's name, with their getter and setter calls.
struct VelkinFlagCalls {
    const wchar_t* property;
    VelkinCall get;
    VelkinCall put;
};
constexpr VelkinFlagCalls kVelkinFlags[] = {
    {L"Offline", kCallGetOffline, kCallPutOffline},
    {L"Silent", kCallGetSilent, kCallPutSilent},
    {L"RegisterAsBrowser", kCallGetRegisterAsBrowser, kCallPutRegisterAsBrowser},
    {L"RegisterAsDropTarget", kCallGetRegisterAsDropTarget, kCallPutRegisterAsDropTarget},
    {L"TheaterMode", kCallGetTheaterMode, kCallPutTheaterMode},
    {L"AddressBar", kCallGetAddressBar, kCallPutAddressBar},
    {L"Resizable", kCallGetResizable, kCallPutResizable},
};
constexpr bool VelkinFlagsTakeOneValue()
{
    for (const VelkinFlagCalls& f : kVelkinFlags)
        if (kVelkinCalls[f.get].count != 1 || kVelkinCalls[f.put].count != 1 ||
            kVelkinCalls[f.get].receiver != VelkinSide::Velkin || kVelkinCalls[f.put].receiver != VelkinSide::Velkin)
            return false;
    return true;
}
static_assert(VelkinFlagsTakeOneValue(), "a flag call carries one value to Velkin");

constexpr unsigned long long VelkinFlagCallsMask()
{
    unsigned long long mask = 0;
    for (const VelkinFlagCalls& f : kVelkinFlags) mask |= VelkinCallBit(f.get) | VelkinCallBit(f.put);
    return mask;
}

// Sending: the call's name and count from the table, the array checked against them.
template <VelkinSide To, VelkinCall C, class Sender, size_t N>
HRESULT VelkinSend(Sender& sender, VARIANT (&args)[N])
{
    static_assert(kVelkinCalls[C].receiver == To, "the call goes to the other side");
    static_assert(kVelkinCalls[C].count == int(N), "the argument array has the call's count");
    return sender.Send(kVelkinCalls[C].name, int(N), args);
}
template <VelkinSide To, VelkinCall C, class Sender>
HRESULT VelkinSend(Sender& sender, VARIANT& arg)
{
    static_assert(kVelkinCalls[C].receiver == To, "the call goes to the other side");
    static_assert(kVelkinCalls[C].count == 1, "the call takes one argument");
    return sender.Send(kVelkinCalls[C].name, 1, &arg);
}
template <VelkinSide To, VelkinCall C, class Sender>
HRESULT VelkinSend(Sender& sender)
{
    static_assert(kVelkinCalls[C].receiver == To, "the call goes to the other side");
    static_assert(kVelkinCalls[C].count == 0, "the call takes no argument");
    return sender.Send(kVelkinCalls[C].name, 0, nullptr);
}
// Fq's side.
template <VelkinCall C, class Sender, class... Args>
HRESULT SendToVelkin(Sender& sender, Args&... args)
{
    return VelkinSend<VelkinSide::Velkin, C>(sender, args...);
}
// Velkin's side.
template <VelkinCall C, class Sender, class... Args>
HRESULT SendToFq(Sender& sender, Args&... args)
{
    return VelkinSend<VelkinSide::Fq, C>(sender, args...);
}

// Receiving: one row per call a receiver serves.
template <class T>
struct VelkinCallRow {
    VelkinCall call;
    HRESULT (T::*handler)(VARIANT* args);
};

// Whether every row is a call the side receives (a receiver's rows are checked when it builds).
template <class T, size_t N>
constexpr bool VelkinRowsReceivedBy(const VelkinCallRow<T> (&rows)[N], VelkinSide side)
{
    for (const VelkinCallRow<T>& row : rows)
        if ((VelkinCallsReceivedBy(side) & VelkinCallBit(row.call)) == 0) return false;
    return true;
}

template <class T, size_t N>
constexpr unsigned long long VelkinRowsMask(const VelkinCallRow<T> (&rows)[N])
{
    unsigned long long mask = 0;
    for (const VelkinCallRow<T>& row : rows) mask |= VelkinCallBit(row.call);
    return mask;
}

// The row whose call has that exact name (case matters); null when none.
template <class T, size_t N>
const VelkinCallRow<T>* VelkinFindCall(const VelkinCallRow<T> (&rows)[N], const wchar_t* name)
{
    if (!name) return nullptr;
    for (const VelkinCallRow<T>& row : rows)
        if (wcscmp(kVelkinCalls[row.call].name, name) == 0) return &row;
    return nullptr;
}

// Exact name, then the table's count (and the array when the count is not 0); E_FAIL for anything
// else, without effect.
template <class T, size_t N>
HRESULT VelkinServeCall(T* self, const VelkinCallRow<T> (&rows)[N], const wchar_t* name, int count, VARIANT* args)
{
    const VelkinCallRow<T>* row = VelkinFindCall(rows, name);
    if (!row) return E_FAIL;
    if (count != kVelkinCalls[row->call].count || (count > 0 && !args)) return E_FAIL;
    return (self->*row->handler)(args);
}
