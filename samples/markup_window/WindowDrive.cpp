/*
 * Plays mouse and keyboard gestures as real input while the calling thread goes on pumping its
 * messages. Functions such as ClickAt and PressKey fill a Drive, RunDrive hands it to a new
 * thread, and PumpUntilDone dispatches messages until that thread ends, so the listeners can be
 * called before the gesture function returns. A TRUE from ClickAt or PressKey says that the
 * gesture was played out, not that the window reacted to it. The remaining functions turn frame
 * names into screen points and window pixels into pictures.
 */
#include "WindowDrive.h"

#include <stdio.h>

#include "atl/ComBSTR.h"
#include "fq/FqEventIds.h"
#include "fq/FqMetadataApi.h"
#include "PngFile.h"
#include "SampleWindow.h"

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
    kRightClick, // a press and a release of the right button
    kKey,        // a virtual key pressed and released where the focus is
};

// One gesture, read by the input thread through a pointer to the caller's object, which must
// therefore live until the thread has ended. The point is in screen coordinates; kKey and kRelease
// ignore it.
struct Drive {
    POINT from;
    int dx, dy;
    DriveKind kind;
    const wchar_t *typed = nullptr; // typed after a click, a key press per character
    WORD key = 0;                   // the virtual key of kKey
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
    // The kinds share one path and leave it early: kHover after the move, kPress after the button
    // went down. kRelease skips the move and the press, so a kPress followed later by a kRelease
    // makes one whole click or drag.
    const Drive &drive = *static_cast<const Drive *>(param);
    if (drive.kind == kKey) {
        INPUT key[2] = {};
        for (INPUT &k : key) {
            k.type = INPUT_KEYBOARD;
            k.ki.wVk = drive.key;
        }
        key[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(1, &key[0], sizeof(INPUT));
        Sleep(kStepMs);
        SendInput(1, &key[1], sizeof(INPUT));
        Sleep(kStepMs);
        return 0;
    }
    if (drive.kind != kRelease) {
        SetCursorPos(drive.from.x, drive.from.y);
        Sleep(kStepMs);
    }
    if (drive.kind == kHover)
        return 0;
    if (drive.kind == kRightClick) {
        Button(MOUSEEVENTF_RIGHTDOWN);
        Sleep(kStepMs);
        Button(MOUSEEVENTF_RIGHTUP);
        Sleep(kStepMs);
        return 0;
    }
    if (drive.kind != kRelease) {
        Button(MOUSEEVENTF_LEFTDOWN);
        Sleep(kStepMs);
    }
    if (drive.kind == kPress)
        return 0;
    if (drive.kind == kDrag) {
        for (int i = 1; i <= kMoveSteps; ++i) {
            // Multiplying before dividing makes the last step land exactly on the target: dx = 50
            // gives offsets 12, 25, 37 and 50, where adding 50 / 4 four times would stop at 48.
            SetCursorPos(drive.from.x + drive.dx * i / kMoveSteps, drive.from.y + drive.dy * i / kMoveSteps);
            Sleep(kStepMs);
        }
    }
    Button(MOUSEEVENTF_LEFTUP);
    // The window's thread is still pumping during this pause, which gives it time to handle the
    // release before the thread's end stops the pump.
    Sleep(kStepMs);
    for (const wchar_t *ch = drive.typed; ch && *ch; ++ch) {
        INPUT key[2] = {};
        for (INPUT &k : key) {
            k.type = INPUT_KEYBOARD;
            // With KEYEVENTF_UNICODE the scan code field carries a UTF-16 unit and the virtual key
            // stays 0, so the text does not depend on the keyboard layout.
            k.ki.wScan = *ch;
            k.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        // Added with |= because the key-up must keep KEYEVENTF_UNICODE as well.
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
        // Unsigned subtraction stays right when the tick count wraps past zero. The limit is
        // tested only between rounds: a dispatched message that enters a modal loop, such as a
        // caption drag, holds this function until that loop ends.
        DWORD spent = GetTickCount() - start;
        if (spent >= ms)
            return FALSE;
        DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, ms - spent, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0)
            return TRUE;
        // WAIT_OBJECT_0 + 1 means messages are waiting, since one handle is passed; other results
        // are a timeout or a failed wait.
        if (woke != WAIT_OBJECT_0 + 1)
            return FALSE;
        MSG msg;
        // The queue is emptied each time, because the wait does not wake again for messages that
        // an earlier peek has already seen.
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
    // The thread still reads drive, which sits on the caller's stack, so even after the time limit
    // this must not return before the thread has ended.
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

// Registers this object with both sources without dropping earlier registrations, so call Detach
// before attaching again. Detach must also come before the object goes out of scope, as its
// reference counting does not keep it alive.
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
    // A window at (100,80) dragged by (30,20) must end at exactly (130,100); one that was stopped
    // or snapped on the way gives FALSE.
    return after.left == before.left + dx && after.top == before.top + dy;
}

BOOL ClickAt(POINT at) { return RunDrive(Drive{at, 0, 0, kClick}); }

BOOL RightClickAt(POINT at) { return RunDrive(Drive{at, 0, 0, kRightClick}); }

BOOL HoverAt(POINT at) { return RunDrive(Drive{at, 0, 0, kHover}); }

BOOL PressAt(POINT at) { return RunDrive(Drive{at, 0, 0, kPress}); }

BOOL ReleaseLeftButton() { return RunDrive(Drive{POINT{0, 0}, 0, 0, kRelease}); }

BOOL PressKey(WORD key) { return RunDrive(Drive{POINT{0, 0}, 0, 0, kKey, nullptr, key}); }

BOOL ClickAndType(POINT at, const wchar_t *text) { return RunDrive(Drive{at, 0, 0, kClick, text}); }

STDMETHODIMP EventReporter::OnEvent(int id, IFqEventSupporter *, IJvData *args)
{
    if (id != m_eventId)
        return S_OK;
    if (m_field) {
        wchar_t *value = nullptr;
        if (!args || FAILED(Util::Metadata::Get(args, m_field, &value)) || !value)
            return S_OK;
        // Copied first, because the string is freed on the next line. An empty value thus clears
        // last but leaves count as it was.
        last = value;
        Util::Metadata::FreeData(value);
        if (last.empty()) // not one of those the host listens for
            return S_OK;
    } else {
        last = m_name;
    }
    ++count;
    printf(" %ls:%ls", m_label, last.c_str());
    return S_OK;
}

void EventReporter::Attach(IUnknown *element, int eventId, const wchar_t *label, const wchar_t *name,
                           const wchar_t *field)
{
    // Must come before the fields are overwritten: Detach removes the old registration by the old
    // m_eventId. The label, name and field are kept as bare pointers, so their strings must
    // outlive the listening.
    Detach();
    m_eventId = eventId;
    m_label = label;
    m_name = name;
    m_field = field;
    m_events = EventsOf(element);
    if (m_events)
        m_events->AddEventListener(eventId, this);
}

void EventReporter::Detach()
{
    if (m_events)
        m_events->DelEventListener(m_eventId, this);
    m_events = nullptr;
}

BOOL ClickUntilGone(HWND hwnd, POINT at)
{
    if (!RunDrive(Drive{at, 0, 0, kClick}))
        return FALSE;
    const DWORD start = GetTickCount();
    // The window may outlast the click itself, so pumping goes on for up to kCloseWaitMs. Waking
    // at least every kStepMs lets IsWindow be asked again even when no message comes.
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

BOOL FrameRect(IFqElement *root, const wchar_t *name, RECT *rect)
{
    atl::CComPtr<IFqElement> found;
    atl::CComPtr<IFqFrame> frame;
    if (!root || FAILED(root->FindElementByName(atl::CComBSTR(name), &found)) || !found ||
        FAILED(frame.QueryFrom(found)))
        return FALSE;
    return SUCCEEDED(frame->GetWindowRect(rect));
}

BOOL FrameCentreOnScreen(IFqElement *root, HWND hwnd, const wchar_t *name, POINT *point)
{
    RECT r = {};
    if (!FrameRect(root, name, &r))
        return FALSE;
    *point = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return ClientToScreen(hwnd, point);
}

std::vector<DWORD> Capture(HWND hwnd, int *width, int *height)
{
    RECT client = {};
    GetClientRect(hwnd, &client);
    *width = client.right;
    *height = client.bottom;
    // At least one element is allocated, so data() is usable; an empty vector is kept to mean
    // failure. The size is still reported then.
    std::vector<DWORD> pixels(static_cast<size_t>(*width > 0 ? *width : 1) * (*height > 0 ? *height : 1));
    if (*width <= 0 || *height <= 0 || !CaptureClient(hwnd, *width, *height, pixels.data()))
        pixels.clear();
    return pixels;
}

BOOL SaveWithPopup(HWND window, HWND popup, const wchar_t *file)
{
    HWND parts[] = {window, popup}; // the popup lies over the window
    RECT screen[2] = {}, all = {};
    std::vector<DWORD> pixels[2];
    int widths[2] = {}, heights[2] = {};
    for (int i = 0; i < 2; ++i) {
        POINT origin = {0, 0};
        pixels[i] = Capture(parts[i], &widths[i], &heights[i]);
        if (pixels[i].empty() || !ClientToScreen(parts[i], &origin))
            return FALSE;
        screen[i] = RECT{origin.x, origin.y, origin.x + widths[i], origin.y + heights[i]};
        // UnionRect ignores an empty rectangle, so the first round yields the window's own
        // rectangle and not one stretched to (0,0).
        UnionRect(&all, &all, &screen[i]);
    }
    const int width = all.right - all.left, height = all.bottom - all.top;
    std::vector<DWORD> picture(static_cast<size_t>(width) * height, 0xFF000000); // black where neither lies
    // The popup is copied second and so covers the window. With a 400x300 window at (100,100) and
    // a 100x100 popup at (450,350), the picture is 450x350 and the popup's first pixel goes to row
    // 250, column 350.
    for (int i = 0; i < 2; ++i)
        for (int y = 0; y < heights[i]; ++y)
            for (int x = 0; x < widths[i]; ++x)
                picture[(screen[i].top - all.top + y) * width + screen[i].left - all.left + x] =
                    pixels[i][y * widths[i] + x];
    return WritePng(file, width, height, picture.data());
}
