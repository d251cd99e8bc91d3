// The agents that the extensions of a platform-core extension service give for that service, as one
// interface: the walk the popup listeners, the user-action report and the data sources share.
#pragma once

#include <windows.h>

#include <vector>

#include "atl/ComPtr.h"
#include "mirrane/JvExtensionFramework.h"

// The service's extensions in their order: through its list operation with the match when it has one
// (IJvExtensionServiceList), else, without a match, its point 0. The walk ends at the first extension
// the list cannot give; an extension without an agent for the service, or whose agent does not answer
// agentIid, is skipped. Empty without the service.
std::vector<atl::CComPtr<IUnknown>> FqCollectServiceAgents(REFGUID service, IJvExtensionAgentMatch *match,
                                                           REFIID agentIid);
