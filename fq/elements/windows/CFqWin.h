// The window element: a control that owns one native window of the class "JvFqbase" (or takes over
// a window made elsewhere), the window's message route, its focus and default frames and its
// shortcut table. The virtual table continues CFqControl's with the operations below, in order.
#pragma once

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "CFqWinMsgReceiver.h"
#include "FqMessageRoute.h"
#include "FqShortcut.h"
#include "FqWin.h"

class CFqWin : public CFqControl {
public:
    CFqWin();
    ~CFqWin();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT GetHwnd(HWND *hwnd) override;
    HRESULT GetWinHwnd(HWND *hwnd) override;
    HRESULT SetShowState(UINT command) override;
    HRESULT UpdateWindowRect() override;
    void SetRectInternal(RECT rect) override;

    // Appended slots, in order.
    virtual HRESULT SetWindowText(BSTR text);
    virtual HRESULT SetIcon(WPARAM kind, HICON icon);
    virtual HRESULT SetWindowRect(RECT rect);
    virtual HRESULT get_ownerDraw(BOOL *value);
    virtual HRESULT put_ownerDraw(BOOL value);
    virtual HRESULT IsOwnWindow(BOOL *own);
    virtual HRESULT get_border(int *left, int *top, int *right, int *bottom);
    virtual HRESULT put_border(int left, int top, int right, int bottom);
    virtual HRESULT get_minSize(int *cx, int *cy);
    virtual HRESULT put_minSize(int cx, int cy);
    virtual HRESULT put_fixSize(BOOL value);
    virtual HRESULT get_fixSize(BOOL *value);
    virtual HRESULT get_fixPosition(BOOL *value);
    virtual HRESULT put_fixPosition(BOOL value);
    virtual HRESULT get_topmost(BOOL *value);
    virtual HRESULT put_topmost(BOOL value);
    virtual HRESULT get_toolWindow(BOOL *value);
    virtual HRESULT put_toolWindow(BOOL value);
    virtual HRESULT Reserved(void *reserved);
    virtual HRESULT CenterIf(BOOL center);
    virtual HRESULT get_fastRgn(BOOL *value);
    virtual HRESULT put_fastRgn(BOOL value);
    virtual HRESULT get_backgroundColor(DWORD *argb);
    virtual HRESULT put_backgroundColor(DWORD argb);
    virtual HRESULT AddShortcut(BSTR text, IFqControl *control);
    virtual HRESULT RemoveShortcut(IFqControl *control);
    virtual HRESULT FindShortcut(WORD virtualKey, IFqControl **control);
    virtual HRESULT CenterWindow();
    virtual HRESULT BringWindowToTop();
    virtual HRESULT ClearMouseFrame();
    virtual HRESULT HitTestSizingBorder(POINT point, int *code);

    // The window's own frame messages (non-client answers, size limits, closing, activation); every
    // message for another frame goes to the control's handler.
    virtual HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                   BOOL *continueRoute);
    // The sizing-border code of a screen point against a window rectangle (HTNOWHERE inside).
    static int SizingBorderCode(POINT point, const RECT &border, const RECT &window);

    // Plain members.
    HRESULT CreateWin(HWND parent, DWORD style, DWORD exStyle, LPCWSTR name, int x, int y, int cx, int cy,
                      HMENU menuOrId, void *createParam);
    HRESULT ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    HRESULT ProcessWindowMessageEx(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result, BOOL *handled);
    HRESULT ModifyReflect(UINT message, BOOL add);
    HRESULT ModifyStyle(DWORD remove, DWORD add, UINT swpFlags);
    HRESULT ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags);
    HRESULT SubclassWindow(HWND hwnd);
    HRESULT SetWindowRgn(HRGN region);
    HRESULT AnimateWindow(DWORD time, DWORD flags);

    // IFqWinFocus.
    HRESULT SetFocusFrame(IFqControl *frame);
    HRESULT GetFocusFrame(IFqControl **frame);
    HRESULT SetDefaultFrame(IFqControl *frame);
    HRESULT GetDefaultFrame(IFqControl **frame);
    HRESULT PutFocusFrame(IFqControl *frame);

    // IDropTarget, handed to the route.
    HRESULT DragEnter(IDataObject *data, DWORD keys, POINTL point, DWORD *effect);
    HRESULT DragOver(DWORD keys, POINTL point, DWORD *effect);
    HRESULT DragLeave();
    HRESULT Drop(IDataObject *data, DWORD keys, POINTL point, DWORD *effect);

    // The native window while it lives, else null.
    HWND GetLiveHwnd() const { return m_receiver ? m_receiver->GetLiveHwnd() : nullptr; }
    BOOL GetModalRunning() const { return m_modalRunning; }
    CFqWinMsgReceiver *GetReceiver() const { return m_receiver; }

protected:
    void ForgetReceiver();
    // The native class the window is created in (null: the framework's "JvFqbase"); the name must outlive
    // the element (a literal).
    void UseWindowClass(LPCWSTR className) { m_windowClass = className; }
    // After an uncancelled close was announced (289), before the window goes.
    virtual void OnWinClosed() {}
    // A focus or default notice: a 24-byte record whose first payload word is the value.
    static void SendValueMsg(IFqControl *frame, DWORD id, DWORD value);
    HRESULT OnNcHitTest(tagBaseArg *record, BOOL *handled, LRESULT *result);
    HRESULT OnMinMaxInfo(tagBaseArg *record);
    void OnClose(tagBaseArg *record, BOOL *handled);
    void OnActivate(tagBaseArg *record);
    void FillBackgroundColor(tagBaseArg *record);
    void OnQueryWindowRegion(tagBaseArg *record, BOOL *handled, LRESULT *result);
    HRESULT ChangeStyleWord(int index, DWORD remove, DWORD add, UINT swpFlags);
    void ReleaseRoute();
    // Moves the native window to the frame rectangle (offset by the parent's window origin).
    void MoveNativeWindow(UINT flags);

    CFqWinMsgReceiver *m_receiver; // see CFqWinMsgReceiver.h for ownership
    atl::CComPtr<IFqMessageRoute> m_route;
    RECT m_border;
    SIZE m_minSize;
    atl::CComPtr<IFqControl> m_focusFrame;
    atl::CComPtr<IFqControl> m_defaultFrame;
    BYTE m_fixSize;
    BYTE m_fixPosition;
    BYTE m_fastRgn;
    BYTE m_ownerDraw;
    BYTE m_ownWindow;
    BYTE m_modalRunning;
    atl::CComPtr<IFqShortcutMgr> m_shortcuts;
    DWORD m_backgroundColor;
    // SetWindowPos flags of the next UpdateWindowRect: a rectangle set on the window itself lets
    // WM_WINDOWPOSCHANGING through, a move that follows the parent does not.
    UINT m_nextMoveFlags;
    LPCWSTR m_windowClass;
};
