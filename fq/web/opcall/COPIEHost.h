// Fq's receiver of Velkin's host questions: script errors go to the owner element; whether a page may
// run an ActiveX control is answered from this process's permission lists.
#pragma once

#include "CFqOPCallObjectT.h"
#include "FqOPCallOwners.h"
#include "velkin/VelkinProtocol.h"

class COPIEHost : public CFqOPCallObjectT<COPIEHost, FqClass_COPIEHost, false> {
public:
    FQ_OPCALL_COM_MAP(COPIEHost)

    STDMETHOD(OnCall)(LPCWSTR name, int count, VARIANT *args) override;
    void SetOwner(IFqOPScriptErrorOwner *owner) { m_owner = owner; }

private:
    HRESULT ScriptError(VARIANT *args);
    HRESULT CheckPermitActiveX(VARIANT *args);

    static constexpr VelkinCallRow<COPIEHost> kCalls[] = {
        {kCallOnScriptError, &COPIEHost::ScriptError},
        {kCallCheckPermitActiveX, &COPIEHost::CheckPermitActiveX},
        {kCallRelease, &COPIEHost::Dropped},
    };
    static_assert(VelkinRowsReceivedBy(kCalls, VelkinSide::Fq), "Fq receives these");

public:
    static constexpr unsigned long long kServedCalls = VelkinRowsMask(kCalls);

private:
    IFqOPScriptErrorOwner *m_owner = nullptr;
};
