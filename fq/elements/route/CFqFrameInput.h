// The input rules of one window frame tree, shared by the message route (native window messages) and
// the message dispatcher (frame messages handed in by a host): which frame gets a pointer, key or
// drop message (the frame under the pointer, the capture, hover, pressed or drop frame, the focus
// frame), and the messages no single input carries (enter and leave, clicks and double clicks, press
// tracking and frame drags, the OLE drag start, drop enter and leave per frame, focus moves, shortcuts
// and the Enter default action). One set of rules, so that the two paths cannot drift.
//
// Everything runs on the window's thread and may re-enter through nested loops (modal popups,
// DoDragDrop): fields are re-read after every dispatch and each frame is held while it is sent to.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "atl/ComPtr.h"
#include "FqControl.h"
#include "FqFrame.h"

class CFqFrameInput {
public:
    CFqFrameInput();
    virtual ~CFqFrameInput();
    CFqFrameInput(const CFqFrameInput &) = delete;
    CFqFrameInput &operator=(const CFqFrameInput &) = delete;

    // Sends to the target when it is still a valid element; otherwise forgets it and answers E_FAIL.
    HRESULT DispatchTo(IFqElement *target, tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL noRoute);
    // Empties every field that holds the frame (a frame may be hover, capture and pressed at once).
    void Forget(IFqElement *frame);
    // No frame drag or press tracking under way, no press time.
    void EndGesture();
    // The window's focus frame, else the root as a control; nothing written when *out already holds
    // one or the root has no focus interface.
    void GetKeyboardTarget(IFqControl **out);

    // Read-only views of the state, for diagnostics and tests (borrowed: no references added).
    IFqFrame *RootFrame() const { return m_root; }
    IFqElement *HoverFrame() const { return m_hover; }
    IFqElement *CaptureFrame() const { return m_capture; }
    IFqElement *PressedFrame() const { return m_pressed; }
    IFqElement *LastClickFrame() const { return m_lastClick; }
    IFqElement *RightPressedFrame() const { return m_rightPressed; }
    IFqElement *LastRightClickFrame() const { return m_lastRightClick; }
    IFqElement *DropFrame() const { return m_drop; }
    IDataObject *DragData() const { return m_dragData; }
    DWORD PressTime() const { return m_pressTime; }
    bool Tracking() const { return m_tracking != 0; }
    bool FrameDrag() const { return m_frameDrag != 0; }

    // The pointer's time source; tests replace it to walk the click and drag time rules.
    typedef DWORD (*TickSource)();
    static void SetTickSource(TickSource source);

protected:
    // The rules. Each needs a root; the HRESULT is that of the send that answers the input (the route
    // reports S_OK whatever it is, the dispatcher hands it on). Points are screen coordinates.
    HRESULT InputMouseMove(int x, int y, UINT keyState, BOOL *handled, LRESULT *result);
    // The hover and then the capture frame hear the leave and are let go. A given record goes to them
    // only when its second payload word is 0; without one each gets a fresh leave record.
    HRESULT InputMouseLeave(tagBaseArg *given, BOOL *handled, LRESULT *result);
    HRESULT InputButtonDown(bool right, BOOL doubleClick, int x, int y, UINT keyState, BOOL *handled,
                            LRESULT *result);
    HRESULT InputButtonUp(bool right, int x, int y, UINT keyState, BOOL *handled, LRESULT *result);
    HRESULT InputMouseWheel(int x, int y, short delta, UINT keyState, BOOL *handled);
    HRESULT InputSetCursor(UINT hitTest, int x, int y, BOOL *handled, LRESULT *result);
    HRESULT InputKeyDown(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags, BOOL *handled);
    HRESULT InputSysKeyDown(UINT virtualKey, BOOL down, UINT repeat, UINT keyFlags, BOOL *handled);
    // The root's shortcut table has a control for the key.
    bool HasShortcut(WORD key);
    // There is a root and it is still a valid element.
    bool RootIsLive();
    // A top-level window frame that moved takes its native window rectangle (in its parent window's
    // client coordinates when it is a child window).
    void InputWindowMoved(IFqFrame *frame);
    // Deactivation ends any press without a release: nothing may stay captured or pressed.
    void InputDeactivated();
    HRESULT InputDragEnter(IDataObject *data, DWORD keyState, int x, int y, DWORD *effect);
    HRESULT InputDragOver(DWORD keyState, int x, int y, DWORD *effect);
    HRESULT InputDragLeave();
    HRESULT InputDrop(IDataObject *data, DWORD keyState, int x, int y, DWORD *effect);
    // The capture is released and the pointer frames let go; the root and the drop state stay.
    void ClearPointerFrames();
    // The hover frame hears a leave, then every frame and the drag data are let go, the root too.
    void ReleaseAllFrames();

    atl::CComPtr<IFqFrame> m_root;

private:
    atl::CComPtr<IFqElement> FrameUnder(int x, int y); // or null
    void UpdateHover(IFqElement *under, int x, int y, UINT keyState);
    bool RunOleDragStart(int x, int y, UINT keyState);
    bool RunFrameDragStart(UINT keyState, BOOL *handled, LRESULT *result, HRESULT *hr);
    HRESULT RunTrackStart(int x, int y, UINT keyState, BOOL *handled, LRESULT *result);
    void ClickToFocusBefore(IFqElement *pressed, IFqControl **control, IFqControl **previous);
    void ClickToFocusAfter(IFqControl *control, IFqControl *previous);
    void SendDropLeave();
    // The button rules both buttons share, on the left or the right button's fields. NotePress holds
    // the frame as capture and pressed and moves the press point. SendClick sends the click or, within
    // the double-click time and distance of the last click on the same frame, the double click.
    void NotePress(IFqElement *under, int x, int y, bool right);
    void SendClick(IFqElement *under, DWORD now, int x, int y, UINT keyState, bool right);

    static DWORD Now();

    atl::CComPtr<IFqElement> m_hover;
    atl::CComPtr<IFqElement> m_capture;
    atl::CComPtr<IFqElement> m_pressed;
    int m_pressX, m_pressY;
    DWORD m_pressTime;
    int m_prevPressX, m_prevPressY;
    atl::CComPtr<IFqElement> m_lastClick;
    DWORD m_lastClickTime;
    atl::CComPtr<IFqElement> m_rightPressed;
    int m_rightPressX, m_rightPressY;
    int m_prevRightPressX, m_prevRightPressY;
    atl::CComPtr<IFqElement> m_lastRightClick;
    DWORD m_lastRightClickTime;
    BYTE m_tracking;
    BYTE m_frameDrag;
    atl::CComPtr<IDataObject> m_dragData;
    atl::CComPtr<IFqElement> m_drop;
};
