// The normal (run) mode: reachable frames are visible, enabled and not transparent; frames paint
// clipped to themselves and their parent; no message is taken.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/DispatchImpl.h"

#include "FqFrame.h"
#include "FqProxyLib.h"

class CFqCoModeNormal : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                        public atl::CComCoClass<CFqCoModeNormal>,
                        public atl::IDispatchImpl<IFqMode, &IID_IFqMode, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CFqCoModeNormal)
        COM_INTERFACE_ENTRY(IFqMode)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHOD(DrawFrameOverlay)(IFqFrame *frame, HANDLE canvas) override;
    STDMETHOD(IsFrameReachable)(IFqFrame *frame, BOOL *reachable) override;
    STDMETHOD(CanPaintFrame)(IFqFrame *frame, RECT dirty, BOOL *paint, RECT *clip) override;
    STDMETHOD(FilterFrameMsg)(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                              BOOL *block) override;
    STDMETHOD(SetAttr)(IJvData *attrs) override;
};
