#include "WindowDrive.h"

#include <stdio.h>

#include "fq/FqEventIds.h"

namespace {

// Each step of the input gives the window's thread time to take the previous one in.
const DWORD kStepMs = 60;
const int kMoveSteps = 4;
const DWORD kCloseWaitMs = 2000;

// What the input thread does at the point.
enum DriveKind {
    kClick,   // a press and a release
    kDrag,    // a press, moves by (dx, dy) and a release
    kHover,   // the pointer only moves there
    kPress,   // the pointer moves there and the button goes down (and stays down)
    kRelease, // the button comes up
};

struct Drive {
    POINT from;
    int dx, dy;
    DriveKind kind;
    const wchar_t *typed = nullptr; // typed after a click, a key press per character
};

void Button(DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

// The input comes from a thread of its own: the window's thread is inside the system's move loop while
// the caption is dragged.
DWORD WINAPI DriveThread(void *param)
{
    const Drive &drive = *static_cast<const Drive *>(param);
    if (drive.kind != kRelease) {
        SetCursorPos(drive.from.x, drive.from.y);
        Sleep(kStepMs);
    }
    if (drive.kind == kHover)
        return 0;
    if (drive.kind != kRelease) {
        Button(MOUSEEVENTF_LEFTDOWN);
        Sleep(kStepMs);
    }
    if (drive.kind == kPress)
        return 0;
    if (drive.kind == kDrag) {
        for (int i = 1; i <= kMoveSteps; ++i) {
            SetCursorPos(drive.from.x + drive.dx * i / kMoveSteps, drive.from.y + drive.dy * i / kMoveSteps);
            Sleep(kStepMs);
        }
    }
    Button(MOUSEEVENTF_LEFTUP);
    Sleep(kStepMs);
    for (const wchar_t *ch = drive.typed; ch && *ch; ++ch) {
        INPUT key[2] = {};
        for (INPUT &k : key) {
            k.type = INPUT_KEYBOARD;
            k.ki.wScan = *ch;
            k.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        key[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        SendInput(2, key, sizeof(INPUT));
        Sleep(kStepMs);
    }
    return 0;
}

// Runs the message loop until the thread ends (TRUE) or ms passed (FALSE).
BOOL PumpUntilDone(HANDLE thread, DWORD ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD spent = GetTickCount() - start;
        if (spent >= ms)
            return FALSE;
        DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, ms - spent, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0)
            return TRUE;
        if (woke != WAIT_OBJECT_0 + 1)
            return FALSE;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

BOOL RunDrive(const Drive &drive)
{
    HANDLE thread = CreateThread(nullptr, 0, &DriveThread, const_cast<Drive *>(&drive), 0, nullptr);
    if (!thread)
        return FALSE;
    BOOL done = PumpUntilDone(thread, 10000);
    if (!done)
        WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return done;
}

atl::CComPtr<IFqEventSupporter> EventsOf(IUnknown *element)
{
    atl::CComPtr<IFqEventSupporter> events;
    events.QueryFrom(element);
    return events;
}

} // namespace

STDMETHODIMP CloseListener::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IFqEventListener) {
        *out = static_cast<IFqEventListener *>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CloseListener::OnEvent(int id, IFqEventSupporter *sender, IJvData *)
{
    if (id == FQEVT_WINCLOSING) {
        closing = true;
        printf(" close event %d (closing)", id);
    } else if (id == FQEVT_WINCLOSE) {
        closed = true;
        printf(" close event %d (closed)", id);
    } else if (id == FQEVT_COMMAND && sender == m_buttonEvents && m_popup) {
        clicked = true;
        printf(" close button");
        m_popup->Destroy(); // a WM_CLOSE: the close events follow
    }
    return S_OK;
}

void CloseListener::Attach(IFqPopupWin *popup, IFqElement *closeButton)
{
    m_popup = popup;
    m_popupEvents = EventsOf(popup);
    if (m_popupEvents) {
        m_popupEvents->AddEventListener(FQEVT_WINCLOSING, this);
        m_popupEvents->AddEventListener(FQEVT_WINCLOSE, this);
    }
    m_buttonEvents = EventsOf(closeButton);
    if (m_buttonEvents)
        m_buttonEvents->AddEventListener(FQEVT_COMMAND, this);
}

void CloseListener::Detach()
{
    if (m_popupEvents)
        m_popupEvents->DelAllEventListener(this);
    if (m_buttonEvents)
        m_buttonEvents->DelAllEventListener(this);
    m_popupEvents = nullptr;
    m_buttonEvents = nullptr;
    m_popup = nullptr;
}

BOOL DragCaption(HWND hwnd, POINT from, int dx, int dy)
{
    RECT before = {}, after = {};
    GetWindowRect(hwnd, &before);
    if (!RunDrive(Drive{from, dx, dy, kDrag}))
        return FALSE;
    GetWindowRect(hwnd, &after);
    printf(" dragged (%ld,%ld)->(%ld,%ld)", before.left, before.top, after.left, after.top);
    return after.left == before.left + dx && after.top == before.top + dy;
}

BOOL ClickAt(POINT at) { return RunDrive(Drive{at, 0, 0, kClick}); }

BOOL HoverAt(POINT at) { return RunDrive(Drive{at, 0, 0, kHover}); }

BOOL PressAt(POINT at) { return RunDrive(Drive{at, 0, 0, kPress}); }

BOOL ReleaseLeftButton() { return RunDrive(Drive{POINT{0, 0}, 0, 0, kRelease}); }

BOOL ClickAndType(POINT at, const wchar_t *text) { return RunDrive(Drive{at, 0, 0, kClick, text}); }

STDMETHODIMP ClickReporter::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IFqEventListener) {
        *out = static_cast<IFqEventListener *>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP ClickReporter::OnEvent(int id, IFqEventSupporter *, IJvData *)
{
    if (id == FQEVT_COMMAND) {
        ++clicks;
        printf(" clicked:%ls", m_name);
    }
    return S_OK;
}

void ClickReporter::Attach(IFqElement *button, const wchar_t *name)
{
    m_name = name;
    m_events = EventsOf(button);
    if (m_events)
        m_events->AddEventListener(FQEVT_COMMAND, this);
}

void ClickReporter::Detach()
{
    if (m_events)
        m_events->DelEventListener(FQEVT_COMMAND, this);
    m_events = nullptr;
}

BOOL ClickUntilGone(HWND hwnd, POINT at)
{
    if (!RunDrive(Drive{at, 0, 0, kClick}))
        return FALSE;
    const DWORD start = GetTickCount();
    while (IsWindow(hwnd) && GetTickCount() - start < kCloseWaitMs) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kStepMs, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return !IsWindow(hwnd);
}
