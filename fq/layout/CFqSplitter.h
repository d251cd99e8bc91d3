// The splitters: a thin control between two sibling panes inside a common parent. Dragging it with the
// left button moves the border between the panes within minimum pane sizes. While the drag lasts the
// parent is hidden behind a window element showing a still picture of it, on which the splitter's
// future place is an inverted rectangle (so nothing in the parent repaints per move); on release the
// two panes and the splitter get their new rectangles at once, and every drag, finished or cancelled,
// ends with event 0. A drag that has begun ends at the release or at Escape (cancelled): the picture
// window is transparent to the system's hit test, so it appearing under the pointer is no leave, and a
// leave while the button is still down (the pointer went out of the window) goes on with the drag. The
// vertical splitter moves along x (left and right panes), the horizontal one along y (upper and lower
// panes).
#pragma once

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "runtime/CFqRefSink.h"
#include "FqWin.h"

// Fired at the end of every drag, with no argument bag.
const int kFqSplitterDragEnd = 0;

class CFqSplitter : public CFqControl {
public:
    explicit CFqSplitter(int vertical);
    ~CFqSplitter();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;

    HRESULT put_firstCtrl(BSTR name);
    HRESULT put_secondCtrl(BSTR name);
    HRESULT put_firstMin(int value);
    HRESULT put_secondMin(int value);
    // The two sides under the vertical splitter's names (left, right) and the horizontal one's (upper, below).
    HRESULT put_leftCtrl(BSTR name) { return put_firstCtrl(name); }
    HRESULT put_rightCtrl(BSTR name) { return put_secondCtrl(name); }
    HRESULT put_leftCtrlMinWidth(int value) { return put_firstMin(value); }
    HRESULT put_rightCtrlMinWidth(int value) { return put_secondMin(value); }
    HRESULT put_upperCtrl(BSTR name) { return put_firstCtrl(name); }
    HRESULT put_belowCtrl(BSTR name) { return put_secondCtrl(name); }
    HRESULT put_upperCtrlMinHeight(int value) { return put_firstMin(value); }
    HRESULT put_belowCtrlMinHeight(int value) { return put_secondMin(value); }

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    bool IsDragging() const { return m_dragging; }
    // The limits of the pointer along the axis for the current drag (screen coordinates).
    int Clamp(int v);
    // The last feedback rectangle (screen coordinates).
    RECT GetTrackRect() const { return m_track; }
    // The window element that shows the parent's picture during a drag (borrowed), or null when the
    // splitter's parent has no parent.
    IFqWin *GetDragWindow() const { return m_dragWin; }

private:
    // Hooked on the picture window (its hit test answers "transparent") and, during a drag, on the
    // splitter's top frame, where every key passes (Escape cancels). Borrows the splitter, which
    // unbinds it before it goes.
    class DragHook : public CFqDispatchSink<IFqMsgHook, &IID_IFqMsgHook> {
    public:
        explicit DragHook(CFqSplitter *owner) : m_owner(owner) {}
        void Unbind() { m_owner = nullptr; }
        STDMETHOD(HandleHookedMsg)(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                   BOOL *continueRoute, BOOL *passOn) override;
        STDMETHOD(PreviewHookedMsg)(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                    BOOL *continueRoute, BOOL *passOn) override;

    private:
        CFqSplitter *m_owner;
    };

    enum TrackMode { kFirst, kMove, kErase };
    // Ends the drag without resizing.
    void CancelDrag();
    // The key hook on the top frame, while a drag lasts.
    void HookKeys(bool hook);
    void BeginDrag(POINT p);
    void TrackTo(POINT p, TrackMode mode);
    void FinishDrag(POINT p);
    void EndDrag();
    void CreateDragWindow();
    void ShowDragWindow(IFqFrame *parent);
    // Inverts the rectangle (drag window coordinates) where the region allows: the symmetric difference
    // of the old and the new feedback for a move.
    void InvertFeedback(const RECT &next, TrackMode mode);
    bool ResolvePane(CJvBSTR &name, atl::CComPtr<IFqFrame> &pane);
    atl::CComPtr<IFqFrame> Parent();
    int Near(const RECT &r) const { return m_vertical ? r.left : r.top; }
    int Far(const RECT &r) const { return m_vertical ? r.right : r.bottom; }
    void SetAxis(RECT &r, int nearEdge, int farEdge) const;

    atl::CComPtr<DragHook> m_hook;
    atl::CComPtr<IFqMsgHookSupporter> m_keyHost; // the top frame hooked for Escape during a drag
    RECT m_track;
    RECT m_trackLocal; // m_track in the drag window's coordinates, as last inverted
    atl::CComPtr<IFqWin> m_dragWin;
    atl::CComPtr<IFqFrame> m_first, m_second;
    CJvBSTR m_firstName, m_secondName;
    int m_firstMin, m_secondMin;
    int m_vertical;
    bool m_dragging;
    int m_grabNear, m_grabFar;
};
