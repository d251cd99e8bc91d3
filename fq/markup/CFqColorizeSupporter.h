// The colorize supporter service: the registry of the objects that refresh when the user's or the
// skin's colorize triple changes. Every draw object registers one listener for its whole life; the
// triple setters and Util::Fq::OnColorizeChanged have it tell them all. One per process.
//
// Window thread only; no lock.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/DispatchImpl.h"

#include "FqListenerList.h"
#include "FqProxyLib.h"

class CFqColorizeSupporter : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                             public atl::CComCoClass<CFqColorizeSupporter>,
                             public atl::IDispatchImpl<IFqColorizeSupporter, &IID_IFqColorizeSupporter,
                                                       &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CFqColorizeSupporter)
        COM_INTERFACE_ENTRY(IFqColorizeSupporter)
        COM_INTERFACE_ENTRY2(IDispatch, IFqColorizeSupporter)
    END_COM_MAP()

    CFqColorizeSupporter();

    STDMETHOD(AddListener)(IFqColorizeListener *listener) override;
    STDMETHOD(RemoveListener)(IFqColorizeListener *listener) override;
    STDMETHOD(RemoveAll)() override;
    STDMETHOD(NotifyAll)() override;

    size_t GetCount() const { return m_listeners.GetCount(); }

private:
    FqListenerList<IFqColorizeListener> m_listeners;
};
