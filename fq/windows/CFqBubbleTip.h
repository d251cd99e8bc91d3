// The bubble tip: a floating window whose skinned background carries an arrow that points at a
// screen point. It holds an optional icon, title, wrapped text, close button and one content element;
// it is sized from its content, moved so that the current background's anchor lands on the point,
// takes another arrow near a screen edge, and goes on a click, after a delay, after a timeout or never.
#pragma once

#include "atl/ComPtr.h"
#include "runtime/CComSinkPtr.h"
#include "elements/base/CFqEventSink.h"
#include "elements/windows/CFqFloatingWnd.h"
#include "layout/FqLayoutTimers.h"
#include "FqBubbleTip.h"
#include "FqButton.h"
#include "FqDraw.h"
#include "FqFontString.h"

enum FQEVT_BUBBLETIP_ID {
    FQEVT_BUBBLETIPCLICK = 201, // no bag: a press on the tip (not on its close button) or a close-button click
};

// Arrow positions: where the arrow sits on the tip.
enum FQ_BUBBLE_ARROW {
    FQARROW_TOPLEFT = 0,
    FQARROW_TOPRIGHT = 1,
    FQARROW_BOTTOMLEFT = 2,
    FQARROW_BOTTOMRIGHT = 3,
    FQARROW_LEFTTOP = 4,
    FQARROW_LEFTBOTTOM = 5,
    FQARROW_RIGHTTOP = 6,
    FQARROW_RIGHTBOTTOM = 7,
    FQARROW_COUNT = 8,
};

// The tip's timers: the delayed destroy after a release and the automatic destroy.
enum FQ_BUBBLE_TIMER {
    FQBUBBLE_TIMER_DELAY = 1,
    FQBUBBLE_TIMER_AUTO = 2,
};

class CFqBubbleTip : public CFqFloatingWnd {
public:
    CFqBubbleTip();
    ~CFqBubbleTip();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT SetShowState(UINT command) override;
    HRESULT put_topmost(BOOL value) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute) override;
    HRESULT ShowFloating(BOOL show, BOOL force) override;
    void HookInput() override;
    void UnhookInput() override;

    HRESULT put_icon(BSTR path);
    HRESULT put_title(BSTR text);
    HRESULT put_titleColor(DWORD argb);
    HRESULT put_titleFont(IFqFont *font);
    HRESULT put_text(BSTR text);
    HRESULT put_textColor(DWORD argb);
    HRESULT put_textFont(IFqFont *font);
    HRESULT put_delayDestroy(BOOL value);
    HRESULT SetAutoDestroyTime(UINT milliseconds);
    HRESULT put_arrowBackground(int arrow, IUnknown *image);
    HRESULT put_arrowAnchor(int arrow, int x, int y);
    HRESULT put_arrowBorder(int arrow, int left, int top, int right, int bottom);
    // The background, anchor and border properties of each arrow position.
#define FQ_BUBBLE_BACKGROUND(suffix, arrow)                                                                     \
    HRESULT put_background##suffix(IUnknown *image) { return put_arrowBackground(arrow, image); }             \
    HRESULT put_background##suffix##Anchor(int x, int y) { return put_arrowAnchor(arrow, x, y); }            \
    HRESULT put_background##suffix##Border(int l, int t, int r, int b) { return put_arrowBorder(arrow, l, t, r, b); }
    FQ_BUBBLE_BACKGROUND(TL, FQARROW_TOPLEFT)
    FQ_BUBBLE_BACKGROUND(TR, FQARROW_TOPRIGHT)
    FQ_BUBBLE_BACKGROUND(BL, FQARROW_BOTTOMLEFT)
    FQ_BUBBLE_BACKGROUND(BR, FQARROW_BOTTOMRIGHT)
    FQ_BUBBLE_BACKGROUND(LB, FQARROW_LEFTBOTTOM)
    FQ_BUBBLE_BACKGROUND(LT, FQARROW_LEFTTOP)
    FQ_BUBBLE_BACKGROUND(RT, FQARROW_RIGHTTOP)
    FQ_BUBBLE_BACKGROUND(RB, FQARROW_RIGHTBOTTOM)
#undef FQ_BUBBLE_BACKGROUND
    HRESULT SetArrowPosition(BSTR name);
    HRESULT SetArrowPoint(int x, int y);
    HRESULT put_ShowCloseButton(BOOL value);
    HRESULT put_NeverDestroy(BOOL value);
    HRESULT SetContent(IFqElement *content);

    // The arrow position a name gives, -1 for none.
    static int ArrowFromName(LPCWSTR name);
    // The arrow the screen edges ask for, given the window's screen rectangle and the screen size.
    static int ArrowByScreenEdges(RECT window, SIZE screen, int current);

    int Arrow() const { return m_arrow; }
    RECT IconRect() const { return m_iconRect; }
    RECT TitleRect() const { return m_titleRect; }
    RECT TextRect() const { return m_textRect; }
    IFqButton *CloseButton() const { return m_closeButton; } // borrowed

    // The content's size with the window's border (and the close button's and the content's room).
    SIZE ContentSize();
    // Size and place from the current background; nothing without one.
    void PlaceWindow();
    void LayoutChildren();

private:
    struct Background {
        atl::CComPtr<IFqTexture> image;
        POINT anchor;
        RECT border;
    };

    HRESULT ApplyArrow(int arrow);
    void PickArrowByScreen();
    void DestroySelf();
    void OnTimer(UINT timerId);
    HRESULT OnCloseCommand(int eventId, IFqEventSupporter *sender, IJvData *args);
    bool IsCloseButton(IFqFrame *frame);
    IFqFontString *EnsureText(atl::CComPtr<IFqFontString> &part, int lineSpace);

    atl::CComPtr<IFqTexture> m_icon;
    RECT m_iconRect;
    atl::CComPtr<IFqFontString> m_title;
    RECT m_titleRect;
    atl::CComPtr<IFqFontString> m_text;
    RECT m_textRect;
    atl::CComPtr<IFqButton> m_closeButton;
    atl::CComPtr<IFqFrame> m_content;
    BOOL m_delayDestroy;
    UINT m_autoDestroy;
    BOOL m_neverDestroy;
    Background m_backgrounds[FQARROW_COUNT];
    int m_arrow;
    POINT m_anchor;
    RECT m_currentBorder;
    POINT m_target;
    bool m_layoutPending;
    CFqTimerSinkPtr<CFqBubbleTip> m_timerSink;
    CComSinkPtr<CFqEventSink<CFqBubbleTip>> m_closeSink;
};
