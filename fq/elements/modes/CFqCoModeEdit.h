// The edit (design) overlay mode: every painted frame is outlined, hidden frames can be shown, the
// frame under the mouse is highlighted, grid panels show their cells, and no element gets input. An
// element whose item data has "bEditVisible" 0 is neither painted nor reachable, nor is anything below
// it.
#pragma once

#include <vector>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"

#include "FqFrame.h"
#include "FqProxyLib.h"

// One outline of the overlay: a rectangle in the frame's local coordinates, an ARGB colour and a GDI
// pen style.
struct FqOverlayLine {
    RECT rect;
    DWORD argb;
    int penStyle;
};

class CFqCoModeEdit : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<CFqCoModeEdit>,
                      public atl::IDispatchImpl<IFqMode, &IID_IFqMode, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CFqCoModeEdit)
        COM_INTERFACE_ENTRY(IFqMode)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    CFqCoModeEdit();
    void FinalRelease();

    STDMETHOD(DrawFrameOverlay)(IFqFrame *frame, HANDLE canvas) override;
    STDMETHOD(IsFrameReachable)(IFqFrame *frame, BOOL *reachable) override;
    STDMETHOD(CanPaintFrame)(IFqFrame *frame, RECT dirty, BOOL *paint, RECT *clip) override;
    STDMETHOD(FilterFrameMsg)(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                              BOOL *block) override;
    STDMETHOD(SetAttr)(IJvData *attrs) override;

    // The outlines DrawFrameOverlay draws for the frame, in drawing order.
    std::vector<FqOverlayLine> PlanOverlay(IFqFrame *frame);
    IFqFrame *HotElement() const { return m_hot; } // borrowed

private:
    void ShowChildWindows(IFqFrame *frame, BOOL show);
    // The green cell lines of a frame that is a grid panel, clipped to its client rectangle.
    static void AddGridLines(IFqFrame *frame, const RECT &client, int penStyle, std::vector<FqOverlayLine> &lines);

    atl::CComPtr<IFqFrame> m_hot;
    BOOL m_showRedLine;
    BOOL m_showHideFrame;
    BOOL m_showExtPart;
};
