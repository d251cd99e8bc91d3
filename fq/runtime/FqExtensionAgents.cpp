/*
 * Gathers the agents of a platform-core service in two stages: ListOf picks the extension list,
 * and FqCollectServiceAgents walks it by index and queries each agent for the requested interface.
 * A missing service or list ends the work early with an empty vector. The returned pointers hold
 * their own references, so they outlive the list and the extensions.
 */
#include "FqExtensionAgents.h"

#include "fq/FqObjectApi.h"

namespace {

atl::CComPtr<IJvExtensionPoint> ListOf(IUnknown *service, IJvExtensionAgentMatch *match)
{
    atl::CComPtr<IJvExtensionPoint> list;
    atl::CComPtr<IJvExtensionServiceList> lists;
    if (SUCCEEDED(lists.QueryFrom(service)) &&
        lists) {
        // A pointer left by a failed call is dropped, so the caller's null test is enough.
        if (FAILED(lists->ListExtensions(match, &list)))
            list = nullptr;
        return list;
    }
    atl::CComPtr<IJvExtensionService> points;
    // This route takes no match, so a caller that passes one gets no list instead of an unfiltered
    // one.
    if (!match &&
        SUCCEEDED(points.QueryFrom(service)) &&
        points && FAILED(points->GetExtensionPoint(0, &list)))
        list = nullptr;
    return list;
}

} // namespace

std::vector<atl::CComPtr<IUnknown>> FqCollectServiceAgents(REFGUID service, IJvExtensionAgentMatch *match,
                                                           REFIID agentIid)
{
    std::vector<atl::CComPtr<IUnknown>> agents;
    atl::CComPtr<IUnknown> found;
    if (!Util::Fq::GetPlatformCoreService(service, &found) || !found)
        return agents;
    atl::CComPtr<IJvExtensionPoint> list = ListOf(found, match);
    if (!list)
        return agents;
    int count = 0;
    if (FAILED(list->GetExtensionCount(&count)))
        count = 0;
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvExtension> extension;
        if (FAILED(list->GetExtension(i, IID_IJvExtension, reinterpret_cast<void **>(&extension))) || !extension)
            break;
        atl::CComPtr<IUnknown> agent;
        if (FAILED(extension->GetAgent(service, &agent)) || !agent)
            continue;
        atl::CComPtr<IUnknown> typed;
        if (SUCCEEDED(typed.QueryFrom(agent, agentIid)) && typed)
            agents.push_back(typed);
    }
    return agents;
}
