/*
 * Maps a strategy number to a new strategy object, which is handed to the caller together with its
 * ownership.
 */
#include "UpdateStrategies.h"

#include "AUForceDNP.h"
#include "AUForceDP.h"
#include "AUForceNP.h"
#include "AUPromptDNP.h"
#include "AUPromptDP.h"
#include "ManualUpdate.h"
#include "VersionUpdate.h"

#include <new>

CUpdateStrategyBase* CreateUpdateStrategy(int strategy, IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter)
{
    // Both an unknown number and a failed allocation yield null, because new is the nothrow form,
    // so callers must test the result.
    switch (strategy)
    {
    case UPDATESTRATEGY_MANUAL: return new (std::nothrow) CManualUpdate(owner, dataCenter);
    case UPDATESTRATEGY_AU_PROMPT_DNP: return new (std::nothrow) CAUPromptDNP(owner, dataCenter);
    case UPDATESTRATEGY_AU_PROMPT_DP: return new (std::nothrow) CAUPromptDP(owner, dataCenter);
    case UPDATESTRATEGY_AU_FORCE_DNP: return new (std::nothrow) CAUForceDNP(owner, dataCenter);
    case UPDATESTRATEGY_AU_FORCE_DP: return new (std::nothrow) CAUForceDP(owner, dataCenter);
    case UPDATESTRATEGY_AU_FORCE_NP: return new (std::nothrow) CAUForceNP(owner, dataCenter);
    case UPDATESTRATEGY_VERSION: return new (std::nothrow) CVersionUpdate(owner, dataCenter);
    default: return nullptr;
    }
}

CUpdateStrategyBase* CreateUpdateStrategyOfApp(int strategy, IUpdateStrategyExit* owner)
{
    // The null data centre makes the strategy use the application's own, which lets this signature
    // do without that parameter.
    return CreateUpdateStrategy(strategy, owner, nullptr);
}
