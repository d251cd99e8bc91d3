// The rich edit host's COM face (IRichEditHost with IDispatch, and IProvideClassInfo): part of the host
// object, sharing its reference count and identity. Each operation goes to the host's member of the
// same name. Included only by CRichEditHost.h.
#pragma once

#include "atl/DispatchImpl.h"
#include "elements/base/FqCoElementT.h"
#include "FqProxyLib.h"
#include "FqRichEdit.h"
#include "FqRichEditForward.h"

class CRichEditHost;

class CRichEditHostFace final
    : public FqForwardIRichEditHost<CRichEditHostFace,
                                    atl::IDispatchImpl<IRichEditHost, &IID_IRichEditHost, &LIBID_FqProxyLib>>,
      public CFqProvideClassInfoImpl<FqClass_CRichEditHost> {
public:
    explicit CRichEditHostFace(CRichEditHost *host) : m_host(host) {}
    CRichEditHostFace(const CRichEditHostFace &) = delete;
    CRichEditHostFace &operator=(const CRichEditHostFace &) = delete;

    CRichEditHost &GetImpl() { return *m_host; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

private:
    CRichEditHost *m_host; // borrowed: the face is a member of the host
};
