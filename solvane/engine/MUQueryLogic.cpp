#include "MUQueryLogic.h"

#include "UpdateDataCenter.h"

namespace {
const wchar_t kManuGeneral[] = L"wAUDPManuGeneral";
}

CMUQueryLogic::CMUQueryLogic(IUpdateQueryResult* owner, CUpdateDataCenter* dataCenter)
    : CUpdateQueryBase(owner, dataCenter)
{
}

CMUQueryLogic::~CMUQueryLogic() {}

int CMUQueryLogic::QueryUpdate()
{
    if (!PrepareModuleQuery(QUERYMODE_MANUAL, TRUE, L"CMUQueryLogic::QueryUpdate::c_szRequestParam_HASH_CODE::") ||
        !StartQueryDownload())
    {
        Finish(QUERYFINISH_FAILED);
        return 0;
    }
    return 1;
}

void CMUQueryLogic::HandleQueryResult(int endCode)
{
    DWORD count = 0;
    if ((endCode != JVHTTP_END_OK && endCode != JVHTTP_END_OK_UNSIZED) || !m_dataCenter ||
        !GetDownload()->QueryInfo(L"LIST_COUNT", &count))
        return Finish(QUERYFINISH_FAILED);
    if (count == 0)
    {
        m_dataCenter->GetStateReport().OrCounter(kManuGeneral, 0);
        return Finish(QUERYFINISH_NO_UPDATE);
    }
    DWORD first = 0;
    if (!GetDownload()->QueryInfo(L"UPDATEFIRST_FLAG", &first))
        first = 0;
    m_dataCenter->SetUpdateFirst(BYTE(first));
    if (!TakeAnswerPackages(count, QUERYACCEPT_NEWER) || !CheckModuleDependencies())
    {
        m_dataCenter->ClearPkgInfos();
        return Finish(QUERYFINISH_FAILED);
    }
    Finish(QUERYFINISH_PACKAGES);
}
