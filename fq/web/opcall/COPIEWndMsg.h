// Fq's receiver of the page window's messages in Velkin ("OnWndMsg"), for the owner element.
#pragma once

#include "CFqOPCallObjectT.h"
#include "FqOPCallOwners.h"
#include "velkin/VelkinProtocol.h"

class COPIEWndMsg : public CFqOPCallObjectT<COPIEWndMsg, FqClass_COPIEWndMsg, false> {
public:
    FQ_OPCALL_COM_MAP(COPIEWndMsg)

    STDMETHOD(OnCall)(LPCWSTR name, int count, VARIANT *args) override;
    // Borrowed, not counted: the owner passes null here before it goes, after which WindowMessage
    // still answers S_OK but forwards nothing.
    void SetOwner(IFqOPPageWindowOwner *owner) { m_owner = owner; }

private:
    // Takes three VT_UINT values, else E_INVALIDARG. The handled pointer in the fourth slot may be
    // unusable; a local then takes its place.
    HRESULT WindowMessage(VARIANT *args);

    static constexpr VelkinCallRow<COPIEWndMsg> kCalls[] = {
        {kCallOnWndMsg, &COPIEWndMsg::WindowMessage},
        {kCallRelease, &COPIEWndMsg::Dropped},
    };
    static_assert(VelkinRowsReceivedBy(kCalls, VelkinSide::Fq), "Fq receives these");

public:
    static constexpr unsigned long long kServedCalls = VelkinRowsMask(kCalls);

private:
    IFqOPPageWindowOwner *m_owner = nullptr;
};
