/*
 * Sends the version query and, when its download ends, turns the answer into a single Finish code.
 */
#include "VUQueryLogic.h"

#include "UpdateDataCenter.h"

CVUQueryLogic::CVUQueryLogic(IUpdateQueryResult* owner, CUpdateDataCenter* dataCenter)
    : CUpdateQueryBase(owner, dataCenter)
{
}

CVUQueryLogic::~CVUQueryLogic() {}

int CVUQueryLogic::QueryUpdate()
{
    if (!IsReady() || !PrepareModuleQuery(QUERYMODE_VERSION, FALSE, nullptr) || !StartQueryDownload())
    {
        Finish(QUERYFINISH_FAILED);
        return 0;
    }
    return 1;
}

void CVUQueryLogic::HandleQueryResult(int endCode)
{
    DWORD count = 0;
    if ((endCode != JVHTTP_END_OK && endCode != JVHTTP_END_OK_UNSIZED) || !m_dataCenter ||
        !GetDownload()->QueryInfo(L"LIST_COUNT", &count))
        return Finish(QUERYFINISH_FAILED);
    // A count of zero is a valid answer and ends as no update; an answer without LIST_COUNT has
    // already ended as a failure above.
    if (count == 0)
        return Finish(QUERYFINISH_NO_UPDATE);
    if (!TakeAnswerPackages(count, QUERYACCEPT_MAIN_VERSION))
        return Finish(QUERYFINISH_FAILED);
    Finish(QUERYFINISH_PACKAGES);
}
