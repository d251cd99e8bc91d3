#include "FqUserActionReport.h"

#include <vector>

#include "atl/ComPtr.h"

#include "mirrane/JvExtension.h"
#include "runtime/FqExtensionAgents.h"

void ReportUserAction(LPCWSTR reportId)
{
    if (!reportId || !*reportId)
        return;
    // Called only after the walk: an agent may change the extensions it was found among.
    std::vector<atl::CComPtr<IUnknown>> agents =
        FqCollectServiceAgents(SID_JvUserActionReport, nullptr, IID_IJvUserActionAgent);
    for (IUnknown *agent : agents) // borrowed from the list
        static_cast<IJvUserActionAgent *>(agent)->ReportUserAction(reportId);
}
