// The creator of the seven update strategies by their "nServerUpdateStrategy" value.
#pragma once

#include "UpdateStrategyBase.h"

// dataCenter: not owned; null takes the application's. Null for a value outside 0 to 6.
CUpdateStrategyBase* CreateUpdateStrategy(int strategy, IUpdateStrategyExit* owner, CUpdateDataCenter* dataCenter);
// The creator registered with SetUpdateStrategyFactory at start-up.
CUpdateStrategyBase* CreateUpdateStrategyOfApp(int strategy, IUpdateStrategyExit* owner);
