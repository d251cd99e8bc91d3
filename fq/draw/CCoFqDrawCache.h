// A frame's offscreen copy: a frame-sized canvas and the part of it that holds the frame's image. The
// window painting fills it on demand (BeginUpdate / EndUpdate); as a draw object it paints the copy, so
// another window (the drag image) can show the frame as it was. The valid part only grows.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqDraw.h"
#include "FqCoDrawT.h"
#include "FqDrawCache.h"

class CCoFqDrawCache : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CCoFqDrawCache>,
                       public IFqDrawImpl<CCoFqDrawCache, IFqDrawCache, &IID_IFqDrawCache>,
                       public CFqProvideClassInfoImpl<FqClass_CCoFqDrawCache> {
public:
    BEGIN_COM_MAP(CCoFqDrawCache)
        COM_INTERFACE_ENTRY(IFqDrawCache)
        COM_INTERFACE_ENTRY2(IFqDraw, IFqDrawCache)
        COM_INTERFACE_ENTRY2(IFqElement, IFqDrawCache)
        COM_INTERFACE_ENTRY2(IDispatch, IFqDrawCache)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CCoFqDrawCache();
    ~CCoFqDrawCache();

    CFqDraw &GetImpl() { return m_impl; }

    // The valid part, frame-relative, at the same place of rect.
    STDMETHOD(Draw)(UINT_PTR canvas, const RECT *rect) override;

    STDMETHOD(DrawForFrame)(IFqFrame *frame, UINT_PTR canvas, RECT rect) override;
    STDMETHOD(BeginUpdate)(IFqFrame *frame, UINT_PTR templateCanvas, RECT *dirty, UINT_PTR *temporary) override;
    STDMETHOD(EndUpdate)(IFqFrame *frame, const RECT *dirty, UINT_PTR temporary) override;
    STDMETHOD(SetPartialUpdate)(BOOL partial) override;

    // For tests and diagnostics.
    HPCANVAS GetCanvas() const { return m_canvas; }
    const RECT &GetValidRect() const { return m_valid; }

private:
    // Whether every pixel of the frame-relative rectangle was merged already.
    bool Covers(const RECT &frameRelative) const;

    CFqDraw m_impl;
    HPCANVAS m_canvas; // owned; 0 until the first update
    RECT m_valid;      // frame-relative bounding rectangle of everything merged
    HRGN m_validRgn;   // owned; exactly what was merged
    bool m_partial;
};
