// The panel base: a frame that places its children by a rule of its own. It decides when the arrange
// pass runs (own size change, a direct child's size or visibility change, a child's relayout request,
// a removal in a live window, and at paint time for a pass that had to wait) and keeps one pass from
// running inside another or while the panel is locked. A refused request is kept, never lost.
//
// The virtual table continues CFqFrame's with the operations below, in this order.
#pragma once

#include "elements/frames/CFqFrame.h"

class CFqPanel : public CFqFrame {
public:
    CFqPanel();

    // Runs the layout protocol around Arrange: 1 (nothing moved, request kept) while locked or
    // during a pass, else the pass's result.
    HRESULT LayoutChild(IFqFrame *child) override;
    // Flag 0 answers 1 and moves nothing; any other lays the child out and answers 0.
    HRESULT OnChildLayoutChanged(IFqFrame *child, int reason) override;
    // The frame's removal; in a live native window the panel measures itself anew and lays out.
    HRESULT RemoveChild(IFqFrame *child) override;

    // Appended slots, in order.
    virtual HRESULT DoLayout();
    virtual HRESULT OnPaintMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                               BOOL *continueRoute);
    virtual HRESULT OnSizeChangeMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                    BOOL *continueRoute);
    virtual HRESULT OnChildSizeChange(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                      BOOL *continueRoute);
    virtual HRESULT OnChildHiddenChange(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                        BOOL *continueRoute);

    // The panel's step of a frame-message route (hides the frame's; the coclass calls this one).
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    bool IsLayoutPending() const { return m_layoutPending; }
    bool IsInLayout() const { return m_inLayout != 0; }

protected:
    // The panel's own rule: places the children (null: all; a child: what the panel makes of it).
    virtual HRESULT Arrange(IFqFrame *child);
    // Whether a frame takes part in layout: shown, or hidden with its layout-when-hidden flag.
    static bool IsPresent(IFqFrame *frame);
    // Whether the frame's parent is this panel.
    bool IsDirectChild(IFqFrame *frame);

    bool m_layoutPending;
    int m_inLayout;
};

// The result a refused layout request answers.
const HRESULT kFqLayoutDeferred = 1;
