// The frame implementation: the rectangular element that every control, panel and window derives
// from. Children are kept in non-increasing "zOrder" (painted first to last, hit-tested last to
// first); the frame rectangle is in the parent's coordinates, the window rectangle in the client
// coordinates of the hosting native window.
//
// The virtual table continues CFqElement's in the declaration order below; derived classes append to
// it. Calls a frame makes on itself go through its own IFqFrame (GetSelfFrame) so that overrides of a
// COM class count.
#pragma once

#include <vector>

#include "atl/ComPtr.h"
#include "jv/JvString.h"

#include "elements/base/CFqElement.h"
#include "elements/base/CFqMsgHookSupporter.h"
#include "elements/kit/FqAttributeReader.h"
#include "fq/FqAnchor.h"
#include "fq/FqFrameMsg.h"
#include "FqDraw.h"
#include "FqFrame.h"

// Relayout reasons handed on to the parent's OnChildLayoutChanged.
enum FQ_RELAYOUT_REASON {
    FQRELAYOUT_LOCATION = 0,
    FQRELAYOUT_SIZE = 1,
    FQRELAYOUT_ANCHOR = 2,
    FQRELAYOUT_MARGIN = 3,
    FQRELAYOUT_DRAGSIZE = 4,
    FQRELAYOUT_PARENT = 5,
};

class CFqFrame : public CFqElement {
public:
    CFqFrame();
    ~CFqFrame();

    // Element overrides.
    HRESULT Uninit() override;
    HRESULT Lock() override;
    HRESULT Unlock() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;
    HRESULT RemoveAttached(IFqElement *element) override;

    // Appended slots, in order.
    virtual HRESULT get_rect(RECT *rect);
    virtual HRESULT put_rect(RECT rect);
    virtual HRESULT get_margin(RECT *margin);
    virtual HRESULT put_margin(RECT margin);
    virtual HRESULT get_padding(RECT *padding);
    virtual HRESULT put_padding(RECT padding);
    virtual HRESULT put_paddingDraw(IFqDraw *draw);
    virtual HRESULT get_paddingDraw(IFqDraw **draw);
    virtual HRESULT put_size(SIZE size);
    virtual HRESULT get_size(SIZE *size);
    virtual HRESULT put_maxAutoSize(SIZE size);
    virtual HRESULT get_maxAutoSize(SIZE *size);
    virtual HRESULT put_location(POINT location);
    virtual HRESULT get_location(POINT *location);
    virtual HRESULT put_anchor(BSTR anchor);
    virtual HRESULT get_anchor(BSTR *anchor);
    virtual HRESULT get_hidden(BOOL *hidden);
    virtual HRESULT put_hidden(BOOL hidden);
    virtual HRESULT get_oleDrag(BOOL *value);
    virtual HRESULT put_oleDrag(BOOL value);
    virtual HRESULT get_dragSizing(BOOL *value);
    virtual HRESULT put_dragSizing(BOOL value);
    virtual HRESULT get_oleDrop(BOOL *value);
    virtual HRESULT put_oleDrop(BOOL value);
    virtual HRESULT get_dragMove(BOOL *value);
    virtual HRESULT put_dragMove(BOOL value);
    virtual HRESULT get_autoWidth(BOOL *value);
    virtual HRESULT put_autoWidth(BOOL value);
    virtual HRESULT get_autoHeight(BOOL *value);
    virtual HRESULT put_autoHeight(BOOL value);
    virtual HRESULT get_zOrder(int *z);
    virtual HRESULT put_zOrder(int z);
    virtual HRESULT get_sizeAsParent(BOOL *value);
    virtual HRESULT put_sizeAsParent(BOOL value);
    virtual HRESULT get_reportId(BSTR *id);
    virtual HRESULT put_reportId(BSTR id);
    virtual HRESULT get_colorizeBackground(BOOL *value);
    virtual HRESULT put_colorizeBackground(BOOL value);
    virtual HRESULT get_doubleClick(BOOL *value);
    virtual HRESULT put_doubleClick(BOOL value);
    virtual HRESULT get_opaque(BOOL *value);
    virtual HRESULT put_opaque(BOOL value);
    virtual HRESULT get_alpha(BYTE *alpha);
    virtual HRESULT put_alpha(BYTE alpha);
    virtual HRESULT put_background(IFqDraw *draw);
    virtual HRESULT get_background(IFqDraw **draw);
    virtual HRESULT put_enable(BOOL enable);
    virtual HRESULT get_enable(BOOL *enable);
    virtual HRESULT IsEnabled(BOOL *enabled);
    virtual HRESULT put_client(BOOL client);
    virtual HRESULT get_client(BOOL *client);
    virtual HRESULT put_toolTip(BSTR text);
    virtual HRESULT get_toolTip(BSTR *text);
    virtual HRESULT put_toolTipInitialTime(UINT ms);
    virtual HRESULT get_toolTipInitialTime(UINT *ms);
    virtual HRESULT put_toolTipAutoPopTime(UINT ms);
    virtual HRESULT get_toolTipAutoPopTime(UINT *ms);
    virtual HRESULT GetNotifyWindowRect(BOOL *notify);
    virtual HRESULT SetNotifyWindowRect(BOOL notify);
    virtual HRESULT get_fillPaddingDraw(BOOL *value);
    virtual HRESULT put_fillPaddingDraw(BOOL value);
    virtual HRESULT get_ncHitTest(int *code);
    virtual HRESULT put_ncHitTest(int code);
    virtual HRESULT GetWindowRect(RECT *rect);
    virtual HRESULT GetScreenRect(RECT *rect);
    virtual HRESULT IsVisible(BOOL *visible);
    virtual HRESULT GetHwnd(HWND *hwnd);
    virtual HRESULT GetWinHwnd(HWND *hwnd);
    virtual HRESULT GetHwnd2(HWND *hwnd);
    virtual HRESULT SetMarkFlag(BOOL mark);
    virtual HRESULT GetMarkFlag(BOOL *mark);
    virtual HRESULT put_transparent(BOOL value);
    virtual HRESULT get_transparent(BOOL *value);
    virtual HRESULT SetAuxFlag(BOOL value);
    virtual HRESULT GetAuxFlag(BOOL *value);
    virtual HRESULT put_clipChild(int value);
    virtual HRESULT get_clipChild(int *value);
    virtual HRESULT SuspendLayout(BOOL suspend);
    virtual HRESULT IsLayoutSuspended(BOOL *suspended);
    virtual HRESULT SetParent(IFqFrame *parent);
    virtual HRESULT put_shown(int shown);
    virtual HRESULT get_shown(int *shown);
    virtual HRESULT put_parentEnable(BOOL enable);
    virtual HRESULT get_parentEnable(BOOL *enable);
    virtual HRESULT SetRect(RECT rect);
    virtual HRESULT LayoutChild(IFqFrame *child);
    virtual HRESULT GetLayoutInfo(tagFqLayoutInfo *info);
    virtual HRESULT OnChildLayoutChanged(IFqFrame *child, int reason);
    virtual HRESULT Relayout(int reason);
    virtual HRESULT CalcAnchoredSize(int width, int height, SIZE *size);
    virtual HRESULT SetShowState(UINT command);
    virtual HRESULT InsertChild(IFqFrame *child, IJvData *attachParam);
    virtual HRESULT RemoveChild(IFqFrame *child);
    virtual HRESULT UpdateWindowRect();
    virtual HRESULT ReservedFrameOperation(void *, void *, void *, void *, void *, void *, void *, void *);
    virtual RECT GetRectInternal();
    virtual void SetRectInternal(RECT rect);
    virtual RECT GetWindowRectInternal();
    virtual void SetWindowRectInternal(RECT rect);
    virtual RECT GetClientRect();
    virtual RECT GetLocalRect();
    virtual RECT GetPaddingRect();
    virtual void StorePadding(int left, int top, int right, int bottom);
    // Measures the content for the hints (-1: unconstrained); the plain frame ignores the hints and
    // answers the bounds of its shown children.
    virtual HRESULT CalcSize(int widthHint, int heightHint, SIZE *size);

    // Not virtual.
    HRESULT Invalidate(const RECT *rect);
    HRESULT GetRootFrame(IFqFrame **root);
    HRESULT GetChild(int index, IFqFrame **child);
    HRESULT GetChildCount(int *count);
    HRESULT GetParent(IFqFrame **parent);
    HRESULT PlaceInRect(RECT container);
    HRESULT UpdateAutoSize();
    HRESULT InvalidateAutoSize();
    HRESULT RefreshAutoSize();
    HRESULT put_drawCacheFlag(BOOL cached);
    HRESULT get_drawCacheFlag(BOOL *cached);
    HRESULT put_cursor(BSTR name);
    HRESULT SetCursorByName(BSTR name) { return put_cursor(name); }
    // Through the COM Detach, so that a coclass that keeps a script proxy lets go of it.
    HRESULT Destroy();
    HRESULT get_clientRect(RECT *rect);
    HRESULT get_localRect(RECT *rect);
    HRESULT GetRect(RECT *rect) { return get_rect(rect); }
    HRESULT ReservedFrameQuery(LONG_PTR) { return E_NOTIMPL; }
    HRESULT RectToScreen(RECT *rect);
    // The padded measuring behind IFqCalcSizeSupporter::CalcSize of the COM object.
    HRESULT CalcSizeWithPadding(int widthHint, int heightHint, SIZE *size);
    // Tool tips: show (TRUE) creates the shared tip window for this frame, FALSE removes it when this
    // frame owns it.
    void UpdateToolTip(BOOL show);
    void RelayToolTipMouse();
    // The frame's own two steps of a route.
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);
    HRESULT PreviewFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                            BOOL *continueRoute);
    // The messages this frame's own preview step acts on; it leaves every other one as it found it.
    static bool PreviewActsOn(const tagBaseArg *record) { return record && record->dwMsgId == FQMSG_LBUTTONDOWN; }
    // The coclass's IFqFrameMsgHandler forwarder (borrowed), and whether its preview step is this
    // class's PreviewFrameMsg above, not one of a derived class.
    void NoteHandlerFace(IFqFrameMsgHandler *face, bool framePreview)
    {
        m_handlerFace = face;
        m_framePreview = framePreview;
    }
    // True when a preview step through handler would leave record, the flags and the result alone.
    bool PreviewLeavesAlone(IFqFrameMsgHandler *handler, const tagBaseArg *record) const
    {
        return handler && handler == m_handlerFace && m_framePreview && !PreviewActsOn(record);
    }

    // The children whose window rectangles meet area (window coordinates), in list order, without
    // asking them: borrowed pointers. Children of foreign implementations are always listed.
    void GetChildrenMeeting(const RECT &area, std::vector<IFqFrame *> &children) const;

    CFqMsgHookSupporter &HookSupporter() { return m_hooks; }
    // The parent link as GetParent answers it, borrowed, and the parent's implementation when it is one
    // of ours answering for that same object (null otherwise), found once per parent.
    IFqFrame *ParentLink() const { return m_parent; }
    CFqFrame *ParentImpl();
    // Whether this implementation is the one its own IFqFrame answers (asked once).
    bool AnswersForSelf();
    HCURSOR GetCursorHandle() const { return m_cursor; }
    BOOL GetAutoSizePending() const { return m_autoSizePending; }

    // Pending auto-sizes: settled on the pre-paint notice.
    static void ProcessPendingAutoSizes();
    static size_t GetPendingAutoSizeCount();

    // Counts every change of what the window painting collects from frames (children and their order,
    // rectangles, visibility, alpha, clipping, backgrounds, draw-cache flags): a paint pass that saw
    // the same count before and after its pre-paint notices may paint the list it collected for them.
    static unsigned long PaintTreeGeneration();
    static void TouchPaintTree();

protected:
    // The erase-background step of the paint pass; returns 0.
    LRESULT EraseBackground(tagBaseArg *record);
    // Updates the window rectangles of the frames below, stopping at window frames.
    void WalkWindowRects();
    void OnSetCursor(tagBaseArg *record, BOOL *handled);
    void OnDragSizing(tagBaseArg *record);
    void OnDragMove(tagBaseArg *record);
    // Breadth-first hand-down of the visibility (enable = FALSE) or enable state (enable = TRUE).
    void PropagateState(bool enable);
    void LeavePendingSet();
    void DropToolTipText();
    BOOL HasCalcSizeSupporter();
    // GetHwnd and GetWinHwnd: the handle the query answers for the nearest window frame above, else the
    // topmost frame's answer. The window frame is kept (see m_windowFrame), so the answer costs one call
    // whatever the depth.
    // A frame without a parent answers the last handle a window frame gave it (cache), so a frame on
    // its way out still names the window it was in.
    HRESULT FindWindowHandle(HRESULT (STDMETHODCALLTYPE IFqFrame::*query)(HWND *), HWND &cache, HWND *hwnd);
    // The frame whose answer is this frame's: the nearest window frame above, else the topmost frame
    // (null at the top, or for a chain without end). The kept one while it is current; else found by a
    // walk up and kept for every frame of ours on the way.
    atl::CComPtr<IFqFrame> AnsweringFrame(bool *isWindow);
    void ReleaseChildren();
    // Places the child after the children of equal or higher zOrder (as they were placed); takes no
    // reference.
    void InsertByZOrder(IFqFrame *child);
    // Client corners of the hosting window to screen coordinates.
    RECT WindowToScreen(RECT rect);
    // Self calls through the own IFqFrame (this frame when there is none).
    HRESULT RelayoutSelf(int reason);
    void InvalidateSelf(IFqFrame *self);
    // The area a removed child covered (local coordinates): removals before the next paint
    // invalidate the bounds of what they uncovered, once for a run that stays inside them.
    void InvalidateRemoved(IFqFrame *self, HWND hwnd, const RECT &covered);
    // Repaints the window rectangle in the hosting window, if there is one.
    void InvalidateWindowRect(IFqFrame *self);
    // The sizing zone under a screen point (see FqFrameSizingZone).
    int SizingZoneAt(LONG x, LONG y, const wchar_t **cursorName);
    HRESULT PutAutoSize(BYTE &flag, BOOL value);

    CFqMsgHookSupporter m_hooks;
    atl::CComPtr<IFqFrame> m_parent;
    FqKeyedRefList<IFqFrame> m_children; // non-increasing zOrder
    BYTE m_hidden;
    BYTE m_shown;
    BYTE m_enable;
    BYTE m_parentEnable;
    BYTE m_oleDrag;
    BYTE m_oleDrop;
    BYTE m_dragMove;
    BYTE m_fillPaddingDraw;
    BYTE m_dragSizing;
    BYTE m_transparent;
    BYTE m_auxFlag;
    int m_clipChild;
    BYTE m_layoutSuspended;
    int m_ncHitTest;
    BYTE m_doubleClick;
    // The answering frame (see AnsweringFrame), borrowed (the parent links up to it hold it) and valid
    // while m_windowFrameStamp is the generation of parent links. Any frame's change of parent starts a
    // new generation, so a frame kept from before a move is never used.
    IFqFrame *m_windowFrame;
    unsigned long long m_windowFrameStamp;
    bool m_windowFrameIsWindow; // the kept frame is a window frame (not the topmost frame)
    bool m_parentImplKnown; // m_parentImpl answers for m_parent; every parent change clears it
    CFqFrame *m_parentImpl;
    signed char m_answersForSelf; // -1 not asked yet
    IFqFrameMsgHandler *m_handlerFace = nullptr;
    bool m_framePreview = false;
    // A frame below has kept an answer found through this frame: a change of this frame's parent must
    // make every kept answer stale. Until then it makes only this frame's own one stale.
    bool m_answersBelow;
    void ParentLinkChanged();
    HWND m_hwndCache;    // the last answers of window frames to GetHwnd
    HWND m_winHwndCache; // and to GetWinHwnd
    CFqFrameAnchorHelper m_anchor;
    RECT m_rect;
    POINT m_location;
    SIZE m_size;
    SIZE m_maxAutoSize;
    int m_zOrder;
    HCURSOR m_cursor;
    atl::CComPtr<IFqDraw> m_background;
    BYTE m_notifyWindowRect;
    CJvBSTR m_reportId;
    UINT m_toolTipInitialTime;
    UINT m_toolTipAutoPopTime;
    BYTE m_layoutGuard;
    BYTE m_client;
    BYTE m_colorizeBackground;
    RECT m_windowRect;
    BYTE m_autoSizePending;
    BYTE m_autoSizeBusy;
    BYTE m_autoWidth;
    BYTE m_autoHeight;
    RECT m_padding;
    RECT m_margin;
    atl::CComPtr<IFqDraw> m_paddingDraw;
    BYTE m_opaque;
    BYTE m_alpha;
    BYTE m_markFlag;
    BYTE m_drawCacheFlag;
    // What removals invalidated (window coordinates) in which window and before which paint pass.
    RECT m_removedArea;
    HWND m_removedHwnd;
    unsigned long m_removedPass;
};

// The size the anchor arithmetic uses for a frame: the stored size, or the padded measure of its
// auto dimensions while an auto-size is pending.
class CFqFrameCalcSizeSupporter : public VCalcSizeSupporter {
public:
    explicit CFqFrameCalcSizeSupporter(IFqFrame *frame);
    ~CFqFrameCalcSizeSupporter();
    SIZE CalcSize(int widthHint, int heightHint) override;

private:
    atl::CComPtr<IFqFrame> m_frame;
};

// The implementation behind a frame COM object, or null when the object is not one of ours.
CFqFrame *FqFrameImpl(IUnknown *frame);
// Util::Fq::DispatchFrameMsg to the frame of impl (its own IFqFrame), without asking for the
// implementation again.
HRESULT FqDispatchOwnFrameMsg(CFqFrame *impl, tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL noRoute);
// The notices of Util::MsgEvt (size, location, lock) that a frame sends about itself, the same way.
LRESULT FqSendOwnSizeChange(CFqFrame *impl, SIZE oldSize, SIZE newSize);
LRESULT FqSendOwnLocationChange(CFqFrame *impl, POINT oldPoint, POINT newPoint);
LRESULT FqSendOwnLock(CFqFrame *impl, int lock);
// Every frame-message route running on this thread takes references to the frames it borrows: called
// before a parent link of ours changes (see FqFrameDispatch.cpp).
void FqHoldRouteFrames();

// Whether the object (may be null) answers the interface.
bool FqSupports(IUnknown *object, REFGUID iid);
// Moves current to its parent; false, leaving current as it is, at the top.
bool FqFrameStepUp(atl::CComPtr<IFqFrame> &current);
// Upward walks give up after this many steps: no real tree is that deep, only a parent cycle.
const int kFqMaxFrameDepth = 1 << 17;
// True (and logged) when an upward walk has taken more than kFqMaxFrameDepth steps.
bool FqFrameWalkTooDeep(int steps, LPCWSTR where);
// "bEditVisible" of the frame's own item data (absent counts as 1), and of it and every ancestor: the
// edit mode neither paints nor reaches a frame below a 0.
BOOL FqFrameOwnEditVisible(IFqFrame *frame);
BOOL FqFrameEditVisible(IFqFrame *frame);
// Paint passes begun so far (window painting counts them): a frame's invalidations made before the
// current count are painted.
unsigned long FqPaintPassCount();
void FqCountPaintPass();

// The frame that owns the shared tooltip window now, or null; that window, or null.
CFqFrame *FqToolTipOwner();
HWND FqToolTipWindow();
// A cursor of the cursor manager by name, a system cursor standing in when there is none.
HCURSOR FqNamedCursor(LPCWSTR name);

// Live and ever-constructed frame counters.
float FqFrameLiveCount();
float FqFrameTotalCount();
