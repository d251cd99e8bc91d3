// The standard window: a popup window that draws its own caption (title text and small icon, an
// optional title logo that may stick out beyond the window body) and owns a client area for the
// markup's ordinary children, a system button group, a size grip and a status bar. With "sysCaption"
// it falls back to the native caption and frame.
//
// The virtual table continues CFqPopupWin's with the operations below, in order; the message boxes
// derive from it.
#pragma once

#include "atl/ComPtr.h"
#include "runtime/CComSinkPtr.h"
#include "elements/base/CFqEventSink.h"
#include "elements/windows/CFqPopupWin.h"
#include "fq/FqAnchor.h"
#include "FqButton.h"
#include "FqFontString.h"
#include "FqLayout.h"
#include "FqProgress.h"
#include "FqStandardWin.h"
#include "FqSysButton.h"

// The "client" value of a child's creation data: where the standard window puts it.
enum FQ_STANDARDWIN_PLACE {
    FQCLIENT_WINDOW = 0,
    FQCLIENT_AREA = 1,
    FQCLIENT_STATUSBAR = 2,
};

class CFqStandardWin : public CFqPopupWin {
public:
    CFqStandardWin();
    ~CFqStandardWin();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT InsertChild(IFqFrame *child, IJvData *attachParam) override;
    HRESULT RemoveChild(IFqFrame *child) override;
    RECT GetClientRect() override;
    HRESULT put_border(int left, int top, int right, int bottom) override;
    HRESULT put_fixSize(BOOL value) override;
    HRESULT HitTestSizingBorder(POINT point, int *code) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute) override;

    // Appended slots, in order.
    virtual HRESULT AddStatusBarItem(IFqFrame *frame);
    virtual HRESULT RemoveStatusBarItem(IFqFrame *frame);
    virtual HRESULT OnSysButtonCommand(int eventId, IFqEventSupporter *sender, IJvData *args);
    virtual HRESULT get_sysCaption(BOOL *value);
    virtual HRESULT put_sysCaption(BOOL value);
    virtual HRESULT put_windowBkg(IFqDraw *draw);
    virtual HRESULT get_windowBkg(IFqDraw **draw);
    virtual HRESULT put_clientBkg(IFqDraw *draw);
    virtual HRESULT get_clientBkg(IFqDraw **draw);
    virtual HRESULT put_titleLogo(BSTR path);
    virtual HRESULT get_titleLogo(BSTR *path);
    virtual HRESULT put_titleLogoOffset(int x, int y);
    virtual HRESULT get_titleLogoOffset(int *x, int *y);
    virtual HRESULT put_titleLogoAnchor(BSTR anchor);
    virtual HRESULT get_titleLogoAnchor(BSTR *anchor);
    virtual HRESULT GetTitleLogoMargins(RECT *margins);
    virtual HRESULT put_ncArea(RECT area);
    virtual HRESULT get_ncArea(RECT *area);
    virtual HRESULT put_clientAreaScreenRect(RECT rect);
    virtual HRESULT get_clientAreaScreenRect(RECT *rect);
    virtual HRESULT put_sizeGripFile(BSTR path);
    virtual HRESULT get_sizeGripFile(BSTR *path);
    virtual HRESULT put_titleGap(int gap);
    virtual HRESULT get_titleGap(int *gap);
    virtual HRESULT put_sysButtonOffset(int x, int y);
    virtual HRESULT get_sysButtonOffset(int *x, int *y);
    virtual HRESULT put_sysButtonConfig(BSTR name);
    virtual HRESULT get_sysButtonConfig(BSTR *name);
    virtual HRESULT put_sizeGripOffset(int x, int y);
    virtual HRESULT get_sizeGripOffset(int *x, int *y);
    virtual HRESULT put_titleText(BSTR text);
    virtual HRESULT get_titleText(BSTR *text);
    virtual HRESULT put_smallIcon(BSTR path);
    virtual HRESULT get_smallIcon(BSTR *path);
    virtual HRESULT put_smallIconSize(int cx, int cy);
    virtual HRESULT get_smallIconSize(int *cx, int *cy);
    virtual HRESULT put_bigIcon(BSTR path);
    virtual HRESULT get_bigIcon(BSTR *path);
    virtual HRESULT put_titleTextActivateColor(DWORD argb);
    virtual HRESULT get_titleTextActivateColor(DWORD *argb);
    virtual HRESULT put_titleTextInactivateColor(DWORD argb);
    virtual HRESULT get_titleTextInactivateColor(DWORD *argb);
    virtual HRESULT put_titleTextFont(IFqFont *font);
    virtual HRESULT get_titleTextFont(IFqFont **font);
    virtual HRESULT put_drawClientBkg(BOOL value);
    virtual HRESULT get_drawClientBkg(BOOL *value);
    virtual HRESULT put_showMinButton(BOOL value);
    virtual HRESULT get_showMinButton(BOOL *value);
    virtual HRESULT put_showMaxButton(BOOL value);
    virtual HRESULT get_showMaxButton(BOOL *value);
    virtual HRESULT put_showCloseButton(BOOL value);
    virtual HRESULT get_showCloseButton(BOOL *value);
    virtual HRESULT put_titleOffset(int x, int y);
    virtual HRESULT get_titleOffset(int *x, int *y);
    virtual HRESULT put_ownerDrawTitle(BOOL value);
    virtual HRESULT get_ownerDrawTitle(BOOL *value);
    virtual HRESULT put_statusBarOffset(int x, int y);
    virtual HRESULT get_statusBarOffset(int *x, int *y);
    virtual HRESULT put_statusBarInternalMargin(RECT margin);
    virtual HRESULT get_statusBarInternalMargin(RECT *margin);
    virtual HRESULT Layout();
    virtual HRESULT PlaceClientArea();

    HRESULT ClearClientArea();

    // The parts, borrowed (null before attaching or when they could not be made).
    IFqClientArea *ClientArea() const { return m_clientArea; }
    IFqSysButton *SysButtons() const { return m_sysButtons; }
    IFqSizeGrip *SizeGrip() const { return m_sizeGrip; }
    IFqStackPanel *StatusBar() const { return m_statusBar; }
    RECT TitleTextRect() const { return m_titleTextRect; }
    RECT IconRect() const { return m_iconRect; }
    RECT TitleLogoRect() const { return m_logo.rect; }

    // "#os" in a skin path becomes "2000" or "xp" by the system version; the path is lower-cased.
    static CJvStringW ResolveOsSkinPath(LPCWSTR path);

protected:
    // The logo margins by the table, or all zero while maximised when zoomAware.
    RECT LogoMargins(bool zoomAware);
    // Measures through IFqCalcSizeSupporter with free hints; (-1, -1) without one.
    static SIZE MeasureFree(IUnknown *object);
    void OnBorderChange(DWORD flag);
    BOOL OnQueryWindowRegion(tagBaseArg *record);
    void PaintCaption(tagBaseArg *record);
    void ApplyTitleColor(bool active);
    // Resizes the frame by how the logo margins changed, then lays out and asks for the region again.
    HRESULT ReplaceLogoRect(RECT before, RECT after);
    HRESULT PutOwnRect(RECT rect);
    RECT ClientAreaInsets();
    HRESULT ResizeKeepingBody(RECT before, RECT after);
    HRESULT SetShowButton(BOOL value, BOOL &flag, DWORD nativeBit);

    struct TitleLogo {
        POINT offset;
        CFqFrameAnchorHelper anchor;
        atl::CComPtr<IFqTexture> texture;
        RECT rect;
        SIZE size;
        HRGN region; // owned
    };

    atl::CComPtr<IFqClientArea> m_clientArea;
    atl::CComPtr<IFqSysButton> m_sysButtons;
    atl::CComPtr<IFqSizeGrip> m_sizeGrip;
    BOOL m_sysCaption;
    atl::CComPtr<IFqFontString> m_titleText;
    atl::CComPtr<IFqTexture> m_iconDraw;
    atl::CComPtr<IFqStackPanel> m_statusBar;
    TitleLogo m_logo;
    RECT m_ncArea;
    RECT m_titleTextRect;
    RECT m_iconRect;
    RECT m_sizeGripRect;
    RECT m_sysButtonsRect;
    POINT m_statusBarOffset;
    RECT m_statusBarInternalMargin;
    BOOL m_showMinButton;
    BOOL m_showMaxButton;
    BOOL m_showCloseButton;
    POINT m_titleOffset;
    int m_titleGap;
    BOOL m_ownerDrawTitle;
    POINT m_sysButtonOffset;
    POINT m_sizeGripOffset;
    DWORD m_titleActiveColor;
    DWORD m_titleInactiveColor;
    CComSinkPtr<CFqEventSink<CFqStandardWin>> m_sysButtonListener;
    HICON m_smallIcon; // owned
    HICON m_bigIcon;   // owned
    SIZE m_smallIconSize;
    bool m_layoutPending;
};
