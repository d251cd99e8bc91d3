// Fq's receiver of the browser events Velkin sends: each goes to the owner element's event sink. A
// frame arrives as a number; the sink gets one stand-in object per number, so equal frames compare
// equal and nothing from the peer is ever used as an address.
#pragma once

#include <map>

#include "CFqOPCallObjectT.h"
#include "FqWeb.h"
#include "velkin/VelkinProtocol.h"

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
    HRESULT BeforeNavigate2(VARIANT *args);
    HRESULT NavigateError(VARIANT *args);
    HRESULT DocumentComplete(VARIANT *args);
    HRESULT NavigateComplete2(VARIANT *args);
    HRESULT DownloadBegin(VARIANT *args);
    HRESULT DownloadComplete(VARIANT *args);
    HRESULT NewWindow3(VARIANT *args);

    static constexpr VelkinCallRow<COPJvWebBrowserEvents> kCalls[] = {
        {kCallBeforeNavigate2, &COPJvWebBrowserEvents::BeforeNavigate2},
        {kCallNavigateError, &COPJvWebBrowserEvents::NavigateError},
        {kCallDocumentComplete, &COPJvWebBrowserEvents::DocumentComplete},
        {kCallNavigateComplete2, &COPJvWebBrowserEvents::NavigateComplete2},
        {kCallDownloadBegin, &COPJvWebBrowserEvents::DownloadBegin},
        {kCallDownloadComplete, &COPJvWebBrowserEvents::DownloadComplete},
        {kCallNewWindow3, &COPJvWebBrowserEvents::NewWindow3},
        {kCallRelease, &COPJvWebBrowserEvents::Dropped},
    };
    static_assert(VelkinRowsReceivedBy(kCalls, VelkinSide::Fq), "Fq receives these");

public:
    static constexpr unsigned long long kServedCalls = VelkinRowsMask(kCalls);

private:
    IJvWebBrowserEvents *m_owner = nullptr;
    std::map<DWORD, atl::CComPtr<IDispatch>> m_frames;
};
