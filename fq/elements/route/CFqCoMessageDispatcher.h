// The message dispatcher: the record-level twin of a window's message route and painter, for hosts
// that feed a frame tree frame messages themselves. Pointer, key and drop records go through the input
// rules the route uses; window-level records go to the frame itself; painting is the window painter's.
// The framework creates none itself: the class is registered for hosts.
#pragma once

#include <windows.h>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"

#include "CFqFrameInput.h"
#include "elements/base/FqCoElementT.h"
#include "FqMessageDispatcher.h"
#include "FqProxyLib.h"
#include "runtime/FqClassTable.h"

class CFqCoMessageDispatcher
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CFqCoMessageDispatcher>,
      public atl::IDispatchImpl<IFqMessageDispatcher, &IID_IFqMessageDispatcher, &LIBID_FqProxyLib>,
      public CFqProvideClassInfoImpl<FqClass_CFqCoMessageDispatcher>,
      public CFqFrameInput {
public:
    BEGIN_COM_MAP(CFqCoMessageDispatcher)
        COM_INTERFACE_ENTRY(IFqMessageDispatcher)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    STDMETHOD(HandleMsg)(IFqFrame *frame, tagBaseArg *record, BOOL *handled, LRESULT *result) override;
    STDMETHOD(PaintFrames)(IFqFrame *root, tagBaseArg *record, BOOL *handled, LRESULT *result) override;
    STDMETHOD(SetRootFrame)(IFqFrame *frame) override;
    STDMETHOD(GetRootFrame)(IFqFrame **frame) override;
    STDMETHOD(ResetFrames)() override;
    STDMETHOD(ReleaseMouseFrames)() override;

private:
    // The frame's focus target: its focus frame, else itself as a control; none without IFqWinFocus.
    atl::CComPtr<IFqControl> FocusTargetOf(IFqFrame *frame);
    HRESULT ToFocusTarget(IFqFrame *frame, tagBaseArg *record, BOOL *handled, LRESULT *result);
    HRESULT OnWindowSize(IFqFrame *frame, tagBaseArg *record, BOOL *handled, LRESULT *result);
};
