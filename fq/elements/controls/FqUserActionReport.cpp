#include "FqUserActionReport.h"

#include <utility>
#include <vector>

#include "atl/ComPtr.h"

#include "mirrane/JvCore.h"
#include "mirrane/JvExtension.h"
#include "fq/FqObjectApi.h"


namespace
{

// The agents of the service's first point, in extension order. The walk ends at the first extension the
// point cannot give; an extension without a usable agent is skipped.
std::vector<atl::CComPtr<IJvUserActionAgent>> CollectAgents(IUnknown* service)
{
    std::vector<atl::CComPtr<IJvUserActionAgent>> agents;
    atl::CComPtr<IJvExtensionService> extensions;
    if (FAILED(service->QueryInterface(IID_IJvExtensionService, reinterpret_cast<void**>(&extensions))) ||
        !extensions)
        return agents;
    atl::CComPtr<IJvExtensionPoint> point;
    if (SUCCEEDED(extensions->GetExtensionPoint(0, &point)) && point)
    {
        int count = 0;
        if (FAILED(point->GetExtensionCount(&count)))
            count = 0;
        for (int i = 0; i < count; ++i)
        {
            atl::CComPtr<IJvExtension> extension;
            if (FAILED(point->GetExtension(i, IID_IJvExtension, reinterpret_cast<void**>(&extension))) ||
                !extension)
                break;
            atl::CComPtr<IUnknown> agent;
            if (SUCCEEDED(extension->GetAgent(SID_JvUserActionReport, &agent)) && agent)
            {
                atl::CComPtr<IJvUserActionAgent> reporter;
                if (SUCCEEDED(
                        agent->QueryInterface(IID_IJvUserActionAgent, reinterpret_cast<void**>(&reporter))) &&
                    reporter)
                    agents.push_back(std::move(reporter));
            }
        }
    }
    return agents;
}

} // namespace

void ReportUserAction(LPCWSTR reportId)
{
    if (!reportId || !*reportId)
        return;
    atl::CComPtr<IUnknown> service;
    if (!Util::Fq::GetPlatformCoreService(SID_JvUserActionReport, &service))
        return;
    std::vector<atl::CComPtr<IJvUserActionAgent>> agents = CollectAgents(service);
    service = nullptr;
    // Called only after the walk: an agent may change the extensions it was found among.
    for (IJvUserActionAgent* agent : agents) // borrowed from the list
        agent->ReportUserAction(reportId);
}
