// Fq's receiver of the browser events Velkin sends: each goes to the owner element's event sink. A
// frame arrives as a number; the sink gets one stand-in object per number, so equal frames compare
// equal and nothing from the peer is ever used as an address.
#pragma once

#include <map>

#include "CFqOPCallObjectT.h"
#include "FqWeb.h"

class COPJvWebBrowserEvents
    : public CFqOPCallObjectT<COPJvWebBrowserEvents, FqClass_COPJvWebBrowserEvents, false> {
public:
    FQ_OPCALL_COM_MAP(COPJvWebBrowserEvents)
    void FinalRelease();

    STDMETHOD(OnCall)(LPCWSTR name, int count, VARIANT *args) override;
    // Borrowed; the element clears it when it goes.
    void SetOwner(IJvWebBrowserEvents *owner) { m_owner = owner; }
    // The stand-in of a frame number (null for 0).
    IDispatch *Frame(DWORD identity);

private:
    IJvWebBrowserEvents *m_owner = nullptr;
    std::map<DWORD, atl::CComPtr<IDispatch>> m_frames;
};
