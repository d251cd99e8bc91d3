// The mode manager (process-wide service): the registered modes, the current one and the mode
// listeners. Modes 1 (normal) and 2 (edit) are made with the manager and cannot be replaced or
// removed; the current mode starts as 1. Nothing is repainted when the mode changes.
#pragma once

#include <functional>
#include <map>
#include <set>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"

#include "FqFrame.h"
#include "FqProxyLib.h"

class CFqCoModeMgr : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                     public atl::CComCoClass<CFqCoModeMgr>,
                     public atl::IDispatchImpl<IFqModeMgr, &IID_IFqModeMgr, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CFqCoModeMgr)
        COM_INTERFACE_ENTRY(IFqModeMgr)
        COM_INTERFACE_ENTRY(IFqMode)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    CFqCoModeMgr();
    HRESULT FinalConstruct();
    void FinalRelease();

    STDMETHOD(DrawFrameOverlay)(IFqFrame *frame, HANDLE canvas) override;
    STDMETHOD(IsFrameReachable)(IFqFrame *frame, BOOL *reachable) override;
    STDMETHOD(CanPaintFrame)(IFqFrame *frame, RECT dirty, BOOL *paint, RECT *clip) override;
    // The current mode, then every listener whatever the block flag holds; the mode's result.
    STDMETHOD(FilterFrameMsg)(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                              BOOL *block) override;
    STDMETHOD(SetAttr)(IJvData *attrs) override;

    STDMETHOD(RegisterMode)(int id, IFqMode *mode) override;
    STDMETHOD(UnregisterMode)(int id) override;
    STDMETHOD(GetMode)(int id, IFqMode **mode) override;
    STDMETHOD(SetCurrentMode)(int id) override;
    STDMETHOD(GetCurrentMode)(IFqMode **mode) override;
    STDMETHOD(GetCurrentModeId)(int *id) override;
    STDMETHOD(AddModeListener)(IFqModeListener *listener) override;
    STDMETHOD(RemoveModeListener)(IFqModeListener *listener) override;
    STDMETHOD(SetModeAttr)(int id, IJvData *attrs) override;

private:
    void SetCurrent(int id, IFqMode *mode);

    std::map<int, atl::CComPtr<IFqMode>> m_modes;
    int m_currentId;
    atl::CComPtr<IFqMode> m_current;
    std::set<atl::CComPtr<IFqModeListener>, std::less<>> m_listeners;
};
