#include "FqUserActionReport.h"

#include <vector>

#include "mirrane/JvCore.h"
#include "mirrane/JvExtension.h"
#include "fq/FqObjectApi.h"


namespace
{

// The agents of the service's first point, in extension order (one reference each). The walk ends at
// the first extension the point cannot give; an extension without a usable agent is skipped.
std::vector<IJvUserActionAgent*> CollectAgents(IUnknown* service)
{
    std::vector<IJvUserActionAgent*> agents;
    IJvExtensionService* extensions = nullptr;
    if (FAILED(service->QueryInterface(IID_IJvExtensionService, reinterpret_cast<void**>(&extensions))) ||
        !extensions)
        return agents;
    IJvExtensionPoint* point = nullptr;
    if (SUCCEEDED(extensions->GetExtensionPoint(0, &point)) && point)
    {
        int count = 0;
        if (FAILED(point->GetExtensionCount(&count)))
            count = 0;
        for (int i = 0; i < count; ++i)
        {
            IJvExtension* extension = nullptr;
            if (FAILED(point->GetExtension(i, IID_IJvExtension, reinterpret_cast<void**>(&extension))) ||
                !extension)
                break;
            IUnknown* agent = nullptr;
            if (SUCCEEDED(extension->GetAgent(SID_JvUserActionReport, &agent)) && agent)
            {
                IJvUserActionAgent* reporter = nullptr;
                if (SUCCEEDED(
                        agent->QueryInterface(IID_IJvUserActionAgent, reinterpret_cast<void**>(&reporter))) &&
                    reporter)
                    agents.push_back(reporter);
                agent->Release();
            }
            extension->Release();
        }
        point->Release();
    }
    extensions->Release();
    return agents;
}

} // namespace

void ReportUserAction(LPCWSTR reportId)
{
    if (!reportId || !*reportId)
        return;
    IUnknown* service = nullptr;
    if (!Util::Fq::GetPlatformCoreService(SID_JvUserActionReport, &service))
        return;
    std::vector<IJvUserActionAgent*> agents = CollectAgents(service);
    service->Release();
    // Called only after the walk: an agent may change the extensions it was found among.
    for (IJvUserActionAgent* agent : agents)
        agent->ReportUserAction(reportId);
    for (IJvUserActionAgent* agent : agents)
        agent->Release();
}
