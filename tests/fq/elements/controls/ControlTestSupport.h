// Shared helpers of the control tests: new controls, a window stand-in that keeps the focus and
// default frames and a shortcut table, and recorders for events and frame messages.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"

#include "elements/controls/CFqCoControl.h"
#include "FqShortcut.h"
#include "FqWin.h"
#include "TestDispatchObject.h"

using atl::CComPtr;

// A new plain control (one reference) with the given rectangle.
IFqControl *NewControl(RECT rect = {0, 0, 10, 10});
CFqControl *ControlImpl(IFqControl *control);

// The root of a test tree: a control that answers IFqWin (its shortcut operations go to a real
// shortcut table, the rest answer E_NOTIMPL) and IFqWinFocus (stores the focus and default frames and
// tells the focus frames with FQMSG_FOCUSCHANGE). Owns no native window.
IFqWin *NewTestWindow(RECT rect = {0, 0, 200, 200});
// The window's focus frame (with a reference) or null.
IFqControl *FocusOf(IFqWin *window);

// Every event it hears, with the bag's "nX" and "nY" when present.
struct HeardEvent {
    int id;
    IJvData *bag; // no reference; compared for identity only
    int x, y;
    bool hasPoint;
    BOOL focus;
};

class EventRecorder : public TestStackDispatch<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *sender, IJvData *args) override;

    // Listens to every event of the control.
    void Listen(IUnknown *control);
    std::vector<int> Ids() const;

    std::vector<HeardEvent> heard;

private:
};

// Records the id and first payload word of every message handled at its frame.
class MsgRecorder : public TestStackDispatch<IFqMsgHook, &IID_IFqMsgHook> {
public:
    STDMETHOD(HandleHookedMsg)(IFqFrame *target, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *) override;
    STDMETHOD(PreviewHookedMsg)(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *, BOOL *) override { return S_OK; }

    struct Seen {
        IFqFrame *target;
        DWORD id;
        DWORD value;
    };
    std::vector<Seen> seen;

private:
};

// Sends a frame message of one 24-byte record with a value to the frame through the full route.
HRESULT SendValueMsg(IFqFrame *frame, DWORD id, DWORD value);
// Sends a mouse record with the point.
HRESULT SendMouseMsg(IFqFrame *frame, DWORD id, int x, int y);
