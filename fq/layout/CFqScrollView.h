// The scroll view: a windowless control that shows a larger content control through a smaller view.
// Every child given to it goes into the content control, which is sized to the children's extent and
// moved against the view as the position changes. Up to two scroll bars, made on demand, docked at
// chosen sides and optionally hidden while not needed, and a corner control between them.
#pragma once

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "FqLayout.h"

enum FQ_SCROLLVIEW_BAR {
    FQSV_HORIZONTAL = 0,
    FQSV_VERTICAL = 1,
};
const int kFqScrollViewThickness = 15;
const int kFqScrollViewStep = 10;
// The wheel scrolls this many steps per notch.
const int kFqWheelSteps = 3;

class CFqScrollViewBarSink;

class CFqScrollView : public CFqControl {
public:
    CFqScrollView();
    ~CFqScrollView();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT InsertChild(IFqFrame *child, IJvData *attachParam) override;
    HRESULT RemoveChild(IFqFrame *child) override;

    HRESULT ScrollBy(int dx, int dy);
    HRESULT GetScrollBar(int which, IFqScrollBar **bar);
    HRESULT ScrollTo(int x, int y);
    HRESULT EnableBar(int which, BOOL enable);
    HRESULT GetScrollOffset(POINT *offset);
    HRESULT GetContentRect(RECT *rect);
    HRESULT GetViewRect(RECT *rect);
    HRESULT SetAutoHide(int which, BOOL autoHide);
    HRESULT IsContentChild(IFqFrame *frame, BOOL *answer);
    HRESULT GetContentChild(int index, IFqFrame **child);
    HRESULT GetContentChildCount(int *count);
    HRESULT GetContentFrame(IFqControl **content);
    HRESULT get_scrollLimit(BOOL *value);
    HRESULT put_scrollLimit(BOOL value);
    HRESULT get_enableHorz(BOOL *value);
    HRESULT put_enableHorz(BOOL value);
    HRESULT get_enableVert(BOOL *value);
    HRESULT put_enableVert(BOOL value);
    HRESULT get_autoHideHorz(BOOL *value);
    HRESULT put_autoHideHorz(BOOL value);
    HRESULT get_autoHideVert(BOOL *value);
    HRESULT put_autoHideVert(BOOL value);
    HRESULT get_scrollStep(SIZE *step);
    HRESULT put_scrollStep(int horizontal, int vertical);
    HRESULT get_unitScroll(BOOL *value);
    HRESULT put_unitScroll(BOOL value);
    HRESULT get_horzConfig(BSTR *name);
    HRESULT put_horzConfig(BSTR name);
    HRESULT get_vertConfig(BSTR *name);
    HRESULT put_vertConfig(BSTR name);
    HRESULT get_vertScrollBarDockLeft(BOOL *value);
    HRESULT put_vertScrollBarDockLeft(BOOL value);
    HRESULT get_horzScrollBarDockTop(BOOL *value);
    HRESULT put_horzScrollBarDockTop(BOOL value);

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);
    // Events 100-199 of either bar.
    void OnBarEvent(int eventId, IFqEventSupporter *sender, IJvData *args);

private:
    void EnsureContent();
    void CreateBar(int which);
    bool Shown(int which) const;
    void UpdateViewRect();
    void AutoHide(int which);
    void AutoShow(int which);
    void FullLayout();
    void ApplyContentExtent();
    // Recalculates the extent for one inserted child, or from all children (null).
    void RecalcExtent(IFqFrame *child);
    void PlaceContent();
    void SetBarRange(int which);
    int ViewWidth() const { return m_view.right - m_view.left; }
    int ViewHeight() const { return m_view.bottom - m_view.top; }
    bool IsOwnPart(IFqFrame *frame) const;
    IFqFrame *Self() { return GetSelfFrame(); }

    BOOL m_scrollLimit;
    BOOL m_vertDockLeft;
    BOOL m_horzDockTop;
    BOOL m_enable[2];
    BOOL m_hidden[2];
    int m_step[2];
    BOOL m_unitScroll;
    BOOL m_autoHide[2];
    int m_contentWidth, m_contentHeight;
    // The children's own extent, before the content is raised to the view.
    int m_naturalWidth, m_naturalHeight;
    int m_x, m_y;
    RECT m_view;
    atl::CComPtr<IFqControl> m_content;
    atl::CComPtr<IFqScrollBar> m_bars[2];
    atl::CComPtr<IFqControl> m_corner;
    atl::CComPtr<CFqScrollViewBarSink> m_barSink;
    CJvBSTR m_config[2];
    int m_thickness;
    BYTE m_layoutPending;
    BOOL m_widthFollows, m_heightFollows;
    bool m_contentInserted;
};
