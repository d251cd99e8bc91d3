// CWnd: a C++ object bound to a native window, with message maps.
//
// Binding: CreateEx creates the window and binds this object to it before the window sees its first
// message (a creation hook on the calling thread subclasses it), so WM_NCCREATE and WM_CREATE reach
// the message map. Attach binds without subclassing; SubclassWindow binds an existing window and
// routes its messages here. A bound window keeps a window property that points back to its object,
// so FromHandlePermanent works on any thread. After WM_NCDESTROY the object is unbound and
// PostNcDestroy runs (the place for "delete this" in self-owning windows).
//
// Messages: every bound window's messages go to WindowProc, which offers them to the message map
// (OnWndMsg) and else to DefWindowProc (the window's original procedure). Handlers called by the
// ON_WM_ entries have the usual names and arguments; the CWnd versions give the default processing
// of the current message, so a derived handler may call its base handler.
//
// Notifications from child controls (WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR*, WM_DRAWITEM and the other
// owner-draw messages) are first offered to the child's own object as reflected messages
// (ON_NOTIFY_REFLECT, ON_CONTROL_REFLECT, ON_WM_CTLCOLOR_REFLECT, ...); a child that handles them
// keeps the parent from seeing them.
#pragma once

#include "mfc/CCmdTarget.h"
#include "mfc/CGdi.h"
#include "mfc/CString.h"

// Couples a window handle to a C++ object and supplies the table rows that turn raw messages into
// typed member calls. The inline members forward m_hWnd to Win32, while the virtual functions are
// the points where a derived class steps into creation, dispatch and teardown. Each ON_ macro
// expands to one row: message, notification code, id range, kind of entry, an optional variable
// address and a dispatcher. The dispatcher unpacks wParam and lParam, calls the handler and sees
// that *pResult is filled. Functions built on FromHandle can hand back short-lived objects, so
// their results are for immediate use.
struct CCreateContext;

// Object and window have separate lifetimes. The end of the window unbinds the object but frees it
// only if PostNcDestroy is overridden to do so, so an object on the stack or inside another object
// must not get a self-deleting override.
class CWnd : public CCmdTarget
{
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;

    // The inline wrappers pass this on without testing it. Bind the object first, because Win32
    // gives a null handle a meaning of its own in some calls: InvalidateRect then redraws all
    // windows, and SetTimer makes a timer that belongs to no window.
    HWND m_hWnd;
    operator HWND() const { return m_hWnd; }
    // Reads the member through this, so it needs a real object; it does not turn a null CWnd
    // pointer into a null handle.
    HWND GetSafeHwnd() const { return m_hWnd; }
    // Compares handles, not object addresses, so a temporary object and another object for the
    // same window are equal. Two objects with null handles are equal too.
    bool operator==(const CWnd& w) const { return m_hWnd == w.m_hWnd; }
    bool operator!=(const CWnd& w) const { return m_hWnd != w.m_hWnd; }

    // The bound object of a window, or (FromHandle) a temporary object for a window that has none;
    // temporary objects stay valid until the calling thread next goes idle.
    static CWnd* PASCAL FromHandle(HWND hWnd);
    // Unlike FromHandle it makes no temporary object, so use this one when the pointer is to be
    // kept or cast to a derived class.
    static CWnd* PASCAL FromHandlePermanent(HWND hWnd);

    // Messages of an attached window do not pass through this object's message map, since its
    // procedure is left as it was; use SubclassWindow when handlers must run.
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // Creation
    virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    // nIDorHMenu has two readings, as in CreateWindowExW: for a WS_CHILD window it is the control
    // id cast to HMENU, otherwise a menu handle.
    virtual BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                          int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                          LPVOID lpParam = nullptr);
    // Takes a rectangle and a parent object where the virtual overload takes position, size and
    // raw handles. It is not virtual itself, so a class that wants to change creation overrides
    // the other one.
    BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    // The structure comes by non-const reference, so an override can change class, style, position
    // or size.
    virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();

    // Message processing
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Overriding this catches what the message map left unhandled, whereas overriding WindowProc
    // sees a message before the map does.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // For WM_COMMAND the low word of wParam is the id, the high word is the notification code, and
    // lParam is the control's window or null for a menu or accelerator.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Runs on a message taken from the queue, before it is dispatched; messages delivered by
    // SendMessage go straight to the window procedure and do not come by here. TRUE means the
    // message is used up.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Takes no arguments, so a handler that changes its own copies of the parameters does not
    // affect what is processed here. To pass on different values, call DefWindowProc with them.
    LRESULT Default();                            // default processing of the current message
    static const MSG* PASCAL GetCurrentMessage(); // the message being processed on this thread

    // Common operations
    LRESULT SendMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageW(m_hWnd, m, w, l); }
    // Returns before the message is handled, so anything lParam points to must still exist when
    // the receiver gets to it; a local variable of the caller will not do.
    BOOL PostMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageW(m_hWnd, m, w, l); }
    // The result is the earlier visibility, not success: nonzero when the window was visible
    // before the call.
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    // The result is the earlier state: nonzero when the window was disabled before the call,
    // whatever bEnable asks for.
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    // Sends WM_PAINT at once, past the queue, but only if some part of the window is invalid; call
    // Invalidate first to force a repaint.
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
    void InvalidateRect(LPCRECT prc, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, prc, bErase); }
    void MoveWindow(int x, int y, int w, int h, BOOL bRepaint = TRUE)
    {
        ::MoveWindow(m_hWnd, x, y, w, h, bRepaint);
    }
    void MoveWindow(LPCRECT prc, BOOL bRepaint = TRUE)
    {
        // Right and bottom lie just outside the rectangle, so plain differences give the size:
        // (10, 20, 110, 70) becomes position 10, 20 with width 100 and height 50.
        MoveWindow(prc->left, prc->top, prc->right - prc->left, prc->bottom - prc->top, bRepaint);
    }
    BOOL SetWindowPos(const CWnd* pAfter, int x, int y, int cx, int cy, UINT flags)
    {
        // A null pAfter becomes a null handle, which Win32 reads as HWND_TOP, so the window moves
        // to the top of the Z order unless flags has SWP_NOZORDER.
        return ::SetWindowPos(m_hWnd, pAfter ? pAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
    }
    void GetClientRect(LPRECT prc) const { ::GetClientRect(m_hWnd, prc); }
    void GetWindowRect(LPRECT prc) const { ::GetWindowRect(m_hWnd, prc); }
    void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
    void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
    // A RECT is laid out as two POINTs, top left then bottom right, so one call with a count of 2
    // converts both corners. The null target window stands for the screen.
    void ClientToScreen(LPRECT prc) const
    {
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(prc), 2);
    }
    // The reverse mapping, with the screen as source. Passing both corners together also lets
    // Win32 keep left below right when the window has a mirrored layout, which two separate point
    // conversions would not.
    void ScreenToClient(LPRECT prc) const
    {
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(prc), 2);
    }
    void SetWindowText(LPCWSTR psz) { ::SetWindowTextW(m_hWnd, psz); }
    void GetWindowText(CString& s) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    DWORD GetStyle() const { return DWORD(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return DWORD(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    // The child's own bound object comes back if it has one, otherwise a temporary object; do not
    // store the pointer beyond the current message, and fetch it again when needed.
    CWnd* GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    // Answers the window that had the focus before. The focus messages are sent during the call,
    // so OnKillFocus and OnSetFocus handlers have run by the time it returns.
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* PASCAL GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    // Without lpfnTimer the ticks arrive as WM_TIMER and reach an ON_WM_TIMER handler; with it the
    // callback is run instead. Using an nIDEvent already active on this window replaces that timer
    // rather than adding one.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr)
    {
        return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
    }
    // Does not remove WM_TIMER messages already posted, so a handler may still see one tick for
    // this id afterwards.
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE)
    {
        // The window keeps only the HFONT and does not own it, so the font must live as long as
        // the control uses it. A null pFont sends a null handle, which selects the system font.
        SendMessage(WM_SETFONT, WPARAM(pFont ? HFONT(*pFont) : nullptr), bRedraw);
    }
    // Null means that the control draws with the system font, not that the call failed.
    HFONT GetFontHandle() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
    HICON SetIcon(HICON hIcon, BOOL bBigIcon)
    {
        // bBigIcon goes out as the icon kind: TRUE is 1, ICON_BIG, and FALSE is 0, ICON_SMALL. The
        // answer is the icon used before; neither icon is destroyed here, so that stays with the
        // caller.
        return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon, LPARAM(hIcon)));
    }
    BOOL IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
    // True for descendants at any depth, not just direct children. A null pWnd answers FALSE
    // before its handle is read.
    BOOL IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
    int MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption = nullptr, UINT nType = MB_OK)
    {
        // The window becomes the owner and is disabled while the box is open, yet the box pumps
        // messages, so timers and paints still reach handlers before this returns.
        return ::MessageBoxW(m_hWnd, lpszText, lpszCaption, nType);
    }

    // Default handlers: each gives the default processing of the current message.
    int OnCreate(LPCREATESTRUCTW lpCreateStruct);
    // These handlers are not virtual. A function of the same name in a derived class hides the one
    // here, and needs its ON_WM_ entry in that class's message map to be called for messages.
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    void OnTimer(UINT_PTR nIDEvent);
    void OnSize(UINT nType, int cx, int cy);
    void OnMove(int x, int y);
    // An override must validate the update region, through BeginPaint and EndPaint or by calling
    // this version; otherwise Windows keeps producing WM_PAINT for the window.
    void OnPaint();
    // Nonzero tells Windows that the background is done; zero leaves it marked for erasing, which
    // BeginPaint then reports in fErase.
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    // Arrives only after TrackMouseEvent has asked for it, and each request is good for one leave,
    // so a handler that wants the next one asks again.
    void OnMouseLeave();
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    LRESULT OnNcHitTest(CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    void OnSysCommand(UINT nID, LPARAM lParam);
    // The brush returned is used by the control but not freed by it, so it must be kept alive by
    // its owner; creating a new one on each call would leak.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    void OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT lpDeleteItemStruct);
    int OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    // FALSE objects to the end of the session. Final clean-up belongs in OnEndSession with bEnding
    // TRUE, since another program may still refuse after this one agreed.
    BOOL OnQueryEndSession();
    void OnEndSession(BOOL bEnding);
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    void OnContextMenu(CWnd* pWnd, CPoint pos);
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);

protected:
    // Gives the address of this object's own field, so a caller can replace the stored procedure
    // as well as read it.
    WNDPROC* GetSuperWndProcAddr() { return &m_pfnSuper; }
    WNDPROC m_pfnSuper; // the window's procedure before we subclassed it

    DECLARE_MESSAGE_MAP()

private:
    // These friends can reach the private binding functions and the protected m_pfnSuper, so a
    // change to either has to be checked against them as well as against CWnd's own members.
    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK MfcCbtHook(int, WPARAM, LPARAM);
    friend class CDialog;
    BOOL BindPermanent(HWND hWnd, BOOL bSubclass);
    void UnbindPermanent();
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // A window points back to one object, so a copy would hold the same handle without being the
    // one its messages reach. Pass CWnd by pointer or reference.
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
};

// The window procedure of every bound window.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// Registers (once per distinct set of arguments) a window class whose procedure is the default one
// and answers its generated name; the name lives until the process ends.
LPCWSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                                   HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);

// Frees the calling thread's temporary CWnd and CDC objects (the run loop does this when idle).
void AFXAPI AfxDeleteTempObjects();

// ---- message map entries -------------------------------------------------------------------------

#define ON_MESSAGE(message, memberFxn)                                                                       \
    {UINT(message),                                                                                          \
     0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     AfxMsgWindow,                                                                                           \
     nullptr,                                                                                                \
     MFC_DISPATCH(*pResult = MFC_CALL(memberFxn)(wParam, lParam))},
// The message number is known only at run time, so the row stores the variable's address and
// leaves the number 0. The variable must outlive the map, and must be set by RegisterWindowMessage
// before the message is expected.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                   \
    {0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     AfxMsgRegistered,                                                                                       \
     &(nMessageVariable),                                                                                    \
     MFC_DISPATCH(*pResult = MFC_CALL(memberFxn)(wParam, lParam))},
// First and last id are the same, so the row covers one command. The notification code is 0, which
// is also the value of BN_CLICKED, so a button click and a menu command look alike to this row.
#define ON_COMMAND(id, memberFxn)                                                                            \
    {                                                                                                        \
        WM_COMMAND, 0, UINT(id), UINT(id), AfxMsgCommand, nullptr,                                           \
            MFC_DISPATCH(MFC_CALL(memberFxn)(); *pResult = 0)                                                \
    }                                                                                                        \
    ,
// Both ends belong to the range. The handler gets the id from the low word of wParam: with a range
// of 100 to 109, a command from 103 calls it with 103.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                              \
    {                                                                                                        \
        WM_COMMAND, 0, UINT(id), UINT(idLast), AfxMsgCommand, nullptr,                                       \
            MFC_DISPATCH(MFC_CALL(memberFxn)(UINT(LOWORD(wParam))); *pResult = 0)                            \
    }                                                                                                        \
    ,
// The handler takes no arguments and returns nothing; a handler shared by several controls needs
// ON_CONTROL_RANGE to learn which one sent the notification.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                               \
    {                                                                                                        \
        WM_COMMAND, UINT(wNotifyCode), UINT(id), UINT(id), AfxMsgCommand, nullptr,                           \
            MFC_DISPATCH(MFC_CALL(memberFxn)(); *pResult = 0)                                                \
    }                                                                                                        \
    ,
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                                 \
    {                                                                                                        \
        WM_COMMAND, UINT(wNotifyCode), UINT(id), UINT(idLast), AfxMsgCommand, nullptr,                       \
            MFC_DISPATCH(MFC_CALL(memberFxn)(UINT(LOWORD(wParam))); *pResult = 0)                            \
    }                                                                                                        \
    ,
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
// The handler receives pResult itself and the row does not set it afterwards, so the handler must
// store the answer that the notification expects.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                                \
    {WM_NOTIFY,                                                                                              \
     UINT(wNotifyCode),                                                                                      \
     UINT(id),                                                                                               \
     UINT(id),                                                                                               \
     AfxMsgNotify,                                                                                           \
     nullptr,                                                                                                \
     MFC_DISPATCH(MFC_CALL(memberFxn)(reinterpret_cast<NMHDR*>(lParam), pResult))},
// The id passed first is idFrom from the NMHDR, not wParam. As in ON_NOTIFY, writing *pResult is
// left to the handler.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                                  \
    {WM_NOTIFY,                                                                                              \
     UINT(wNotifyCode),                                                                                      \
     UINT(id),                                                                                               \
     UINT(idLast),                                                                                           \
     AfxMsgNotify,                                                                                           \
     nullptr,                                                                                                \
     MFC_DISPATCH(MFC_CALL(memberFxn)(UINT(reinterpret_cast<NMHDR*>(lParam)->idFrom),                        \
                                      reinterpret_cast<NMHDR*>(lParam), pResult))},

// Reflected notifications, handled by the control that sent them.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                           \
    {                                                                                                        \
        WM_COMMAND + WM_REFLECT_BASE, UINT(wNotifyCode), 0, 0xFFFF, AfxMsgReflectCommand, nullptr,           \
            MFC_DISPATCH(MFC_CALL(memberFxn)(); *pResult = 0)                                                \
    }                                                                                                        \
    ,
// The control handles its own notification, whatever id its parent gave it, hence the full range 0
// to 0xFFFF. WM_REFLECT_BASE keeps the row apart from WM_NOTIFY messages that come from this
// window's own children.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                            \
    {WM_NOTIFY + WM_REFLECT_BASE,                                                                            \
     UINT(wNotifyCode),                                                                                      \
     0,                                                                                                      \
     0xFFFF,                                                                                                 \
     AfxMsgReflectNotify,                                                                                    \
     nullptr,                                                                                                \
     MFC_DISPATCH(MFC_CALL(memberFxn)(reinterpret_cast<NMHDR*>(lParam), pResult))},
// One row serves the whole colour group: subtracting WM_REFLECT_BASE and WM_CTLCOLORMSGBOX gives
// the CTLCOLOR_ number, so a reflected WM_CTLCOLORSTATIC (0x138 - 0x132) calls CtlColor with 6.
// The DC is borrowed, so Detach comes before the null test and runs on both paths. A null brush
// returns FALSE, leaving the message unhandled by this row.
#define ON_WM_CTLCOLOR_REFLECT()                                                                             \
    {                                                                                                        \
        WM_CTLCOLORSTATIC + WM_REFLECT_BASE, 0, 0, 0, AfxMsgReflectWindow, nullptr,                          \
            MFC_DISPATCH(CDC dc; dc.m_hDC = dc.m_hAttribDC = reinterpret_cast<HDC>(wParam);                  \
                         HBRUSH hbr = MFC_THIS->CtlColor(&dc, nMsg - WM_REFLECT_BASE - WM_CTLCOLORMSGBOX);   \
                         dc.Detach(); if (!hbr) return FALSE; *pResult = LRESULT(hbr))                       \
    }                                                                                                        \
    ,
// Calls DrawItem with the structure only, since the control needs no id to know itself; the class
// using this row must have a DrawItem member.
#define ON_WM_DRAWITEM_REFLECT()                                                                             \
    {                                                                                                        \
        WM_DRAWITEM + WM_REFLECT_BASE, 0, 0, 0, AfxMsgReflectWindow, nullptr,                                \
            MFC_DISPATCH(MFC_THIS->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); *pResult = TRUE)    \
    }                                                                                                        \
    ,
#define ON_WM_MEASUREITEM_REFLECT()                                                                          \
    {                                                                                                        \
        WM_MEASUREITEM + WM_REFLECT_BASE, 0, 0, 0, AfxMsgReflectWindow, nullptr,                             \
            MFC_DISPATCH(MFC_THIS->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));               \
                         *pResult = TRUE)                                                                    \
    }                                                                                                        \
    ,

// The comma after the row is part of the macro. The body is a single macro argument, so a comma
// outside parentheses, as in "int a, b;", would split it; separate statements with semicolons
// instead.
#define MFC_ON_WM(msg, body) {UINT(msg), 0, 0, 0, AfxMsgWindow, nullptr, MFC_DISPATCH(body)},
// Mouse button and move messages carry client coordinates here, but WM_NCHITTEST and
// WM_CONTEXTMENU carry screen coordinates, so those handlers must call ScreenToClient before
// comparing with client positions.
#define MFC_PT CPoint(lParam)
#define MFC_WND(h) CWnd::FromHandle(reinterpret_cast<HWND>(h))

// The handler's answer goes back to Windows: 0 lets creation go on, and -1 makes it destroy the
// window, so that the create call fails.
#define ON_WM_CREATE()                                                                                       \
    MFC_ON_WM(WM_CREATE, *pResult = MFC_THIS->OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam)))
#define ON_WM_DESTROY() MFC_ON_WM(WM_DESTROY, MFC_THIS->OnDestroy(); *pResult = 0)
#define ON_WM_NCDESTROY() MFC_ON_WM(WM_NCDESTROY, MFC_THIS->OnNcDestroy(); *pResult = 0)
#define ON_WM_CLOSE() MFC_ON_WM(WM_CLOSE, MFC_THIS->OnClose(); *pResult = 0)
#define ON_WM_TIMER() MFC_ON_WM(WM_TIMER, MFC_THIS->OnTimer(UINT_PTR(wParam)); *pResult = 0)
#define ON_WM_SIZE()                                                                                         \
    MFC_ON_WM(WM_SIZE, MFC_THIS->OnSize(UINT(wParam), short(LOWORD(lParam)), short(HIWORD(lParam)));         \
              *pResult = 0)
// The words are signed, because a window can lie left of or above the origin: a low word of 0xFFF6
// becomes -10 through short, where LOWORD alone would give 65526.
#define ON_WM_MOVE()                                                                                         \
    MFC_ON_WM(WM_MOVE, MFC_THIS->OnMove(short(LOWORD(lParam)), short(HIWORD(lParam))); *pResult = 0)
#define ON_WM_PAINT() MFC_ON_WM(WM_PAINT, MFC_THIS->OnPaint(); *pResult = 0)
// The DC in wParam belongs to the sender of the message. The local CDC only borrows it for the
// call, and Detach lets go before the CDC is destroyed.
#define ON_WM_ERASEBKGND()                                                                                   \
    MFC_ON_WM(WM_ERASEBKGND, CDC dc; dc.m_hDC = dc.m_hAttribDC = reinterpret_cast<HDC>(wParam);              \
              *pResult = MFC_THIS->OnEraseBkgnd(&dc); dc.Detach())
#define ON_WM_LBUTTONDOWN()                                                                                  \
    MFC_ON_WM(WM_LBUTTONDOWN, MFC_THIS->OnLButtonDown(UINT(wParam), MFC_PT); *pResult = 0)
#define ON_WM_LBUTTONUP() MFC_ON_WM(WM_LBUTTONUP, MFC_THIS->OnLButtonUp(UINT(wParam), MFC_PT); *pResult = 0)
#define ON_WM_LBUTTONDBLCLK()                                                                                \
    MFC_ON_WM(WM_LBUTTONDBLCLK, MFC_THIS->OnLButtonDblClk(UINT(wParam), MFC_PT); *pResult = 0)
#define ON_WM_RBUTTONDOWN()                                                                                  \
    MFC_ON_WM(WM_RBUTTONDOWN, MFC_THIS->OnRButtonDown(UINT(wParam), MFC_PT); *pResult = 0)
#define ON_WM_RBUTTONUP() MFC_ON_WM(WM_RBUTTONUP, MFC_THIS->OnRButtonUp(UINT(wParam), MFC_PT); *pResult = 0)
#define ON_WM_MOUSEMOVE() MFC_ON_WM(WM_MOUSEMOVE, MFC_THIS->OnMouseMove(UINT(wParam), MFC_PT); *pResult = 0)
#define ON_WM_MOUSELEAVE() MFC_ON_WM(WM_MOUSELEAVE, MFC_THIS->OnMouseLeave(); *pResult = 0)
// The low word is the hit-test code and the high word the mouse message that caused the
// activation. The handler's MA_ value decides whether the window is activated and whether the
// click is kept.
#define ON_WM_MOUSEACTIVATE()                                                                                \
    MFC_ON_WM(WM_MOUSEACTIVATE,                                                                              \
              *pResult = MFC_THIS->OnMouseActivate(MFC_WND(wParam), LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_SETCURSOR()                                                                                    \
    MFC_ON_WM(WM_SETCURSOR, *pResult = MFC_THIS->OnSetCursor(MFC_WND(wParam), LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_NCHITTEST() MFC_ON_WM(WM_NCHITTEST, *pResult = MFC_THIS->OnNcHitTest(MFC_PT))
// The low word of lParam is the repeat count, the high word the flags with the scan code in its
// low byte. For the Up arrow, 0x01480001 gives nRepCnt 1 and nFlags 0x0148, where 0x0100 marks an
// extended key.
#define ON_WM_KEYDOWN()                                                                                      \
    MFC_ON_WM(WM_KEYDOWN, MFC_THIS->OnKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); *pResult = 0)
#define ON_WM_KEYUP()                                                                                        \
    MFC_ON_WM(WM_KEYUP, MFC_THIS->OnKeyUp(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); *pResult = 0)
#define ON_WM_CHAR()                                                                                         \
    MFC_ON_WM(WM_CHAR, MFC_THIS->OnChar(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); *pResult = 0)
#define ON_WM_SETFOCUS() MFC_ON_WM(WM_SETFOCUS, MFC_THIS->OnSetFocus(MFC_WND(wParam)); *pResult = 0)
#define ON_WM_KILLFOCUS() MFC_ON_WM(WM_KILLFOCUS, MFC_THIS->OnKillFocus(MFC_WND(wParam)); *pResult = 0)
#define ON_WM_SHOWWINDOW()                                                                                   \
    MFC_ON_WM(WM_SHOWWINDOW, MFC_THIS->OnShowWindow(BOOL(wParam), UINT(lParam)); *pResult = 0)
// wParam holds two values: the WA_ state in the low word and the minimised flag in the high word,
// which is nonzero for a minimised window.
#define ON_WM_ACTIVATE()                                                                                     \
    MFC_ON_WM(WM_ACTIVATE, MFC_THIS->OnActivate(LOWORD(wParam), MFC_WND(lParam), BOOL(HIWORD(wParam)));      \
              *pResult = 0)
// Windows uses the low four bits of nID itself, so mask with 0xFFF0 before comparing with an SC_
// constant: 0xF012 & 0xFFF0 is 0xF010, SC_MOVE.
#define ON_WM_SYSCOMMAND()                                                                                   \
    MFC_ON_WM(WM_SYSCOMMAND, MFC_THIS->OnSysCommand(UINT(wParam), lParam); *pResult = 0)
// One entry takes all WM_CTLCOLOR* messages; nCtlColor is CTLCOLOR_MSGBOX ... CTLCOLOR_STATIC.
#define ON_WM_CTLCOLOR()                                                                                     \
    {                                                                                                        \
        WM_CTLCOLORMSGBOX, 0, 0, 0, AfxMsgWindow, nullptr,                                                   \
            MFC_DISPATCH(CDC dc; dc.m_hDC = dc.m_hAttribDC = reinterpret_cast<HDC>(wParam);                  \
                         *pResult =                                                                          \
                             LRESULT(MFC_THIS->OnCtlColor(&dc, MFC_WND(lParam), nMsg - WM_CTLCOLORMSGBOX));  \
                         dc.Detach())                                                                        \
    }                                                                                                        \
    ,
#define ON_WM_DRAWITEM()                                                                                     \
    MFC_ON_WM(WM_DRAWITEM, MFC_THIS->OnDrawItem(int(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));    \
              *pResult = TRUE)
#define ON_WM_MEASUREITEM()                                                                                  \
    MFC_ON_WM(WM_MEASUREITEM,                                                                                \
              MFC_THIS->OnMeasureItem(int(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));           \
              *pResult = TRUE)
#define ON_WM_DELETEITEM()                                                                                   \
    MFC_ON_WM(WM_DELETEITEM,                                                                                 \
              MFC_THIS->OnDeleteItem(int(wParam), reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));             \
              *pResult = TRUE)
// The sort order travels in the result, so the handler's negative, zero or positive answer is
// returned unchanged, unlike the other owner-draw rows, which answer TRUE.
#define ON_WM_COMPAREITEM()                                                                                  \
    MFC_ON_WM(WM_COMPAREITEM, *pResult = MFC_THIS->OnCompareItem(                                            \
                                  int(wParam), reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)))
#define ON_WM_QUERYENDSESSION() MFC_ON_WM(WM_QUERYENDSESSION, *pResult = MFC_THIS->OnQueryEndSession())
#define ON_WM_ENDSESSION() MFC_ON_WM(WM_ENDSESSION, MFC_THIS->OnEndSession(BOOL(wParam)); *pResult = 0)
// The structure and the data it points to are valid only during the call; a handler that needs
// them later must copy them.
#define ON_WM_COPYDATA()                                                                                     \
    MFC_ON_WM(WM_COPYDATA,                                                                                   \
              *pResult = MFC_THIS->OnCopyData(MFC_WND(wParam), reinterpret_cast<COPYDATASTRUCT*>(lParam)))
// The handler answers by changing the structure in place; the result is just 0. Fields it leaves
// alone keep the values Windows filled in.
#define ON_WM_GETMINMAXINFO()                                                                                \
    MFC_ON_WM(WM_GETMINMAXINFO, MFC_THIS->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));            \
              *pResult = 0)
// WM_SIZE and WM_MOVE are produced by the default processing of this message, so a handler that
// does not call the base version stops OnSize and OnMove from being reached.
#define ON_WM_WINDOWPOSCHANGED()                                                                             \
    MFC_ON_WM(WM_WINDOWPOSCHANGED, MFC_THIS->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));       \
              *pResult = 0)
#define ON_WM_CONTEXTMENU()                                                                                  \
    MFC_ON_WM(WM_CONTEXTMENU, MFC_THIS->OnContextMenu(MFC_WND(wParam), MFC_PT); *pResult = 0)
// The position means something only for the thumb codes. It is widened from short to UINT, so
// 0xFFFF arrives as 0xFFFFFFFF and reads as -1 when cast to int. lParam is null when the window's
// own scroll bar sent the message.
#define ON_WM_HSCROLL()                                                                                      \
    MFC_ON_WM(WM_HSCROLL, MFC_THIS->OnHScroll(LOWORD(wParam), short(HIWORD(wParam)), MFC_WND(lParam));       \
              *pResult = 0)
// Unpacked as for WM_HSCROLL. The message has only 16 bits for the position, so a range beyond
// 32767 needs GetScrollInfo in the handler to get the full value.
#define ON_WM_VSCROLL()                                                                                      \
    MFC_ON_WM(WM_VSCROLL, MFC_THIS->OnVScroll(LOWORD(wParam), short(HIWORD(wParam)), MFC_WND(lParam));       \
              *pResult = 0)
