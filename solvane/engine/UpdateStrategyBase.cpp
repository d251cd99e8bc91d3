#include "UpdateStrategyBase.h"

namespace {
PFNCREATEUPDATESTRATEGY g_strategyFactory = nullptr;
}

void SetUpdateStrategyFactory(PFNCREATEUPDATESTRATEGY factory) { g_strategyFactory = factory; }
PFNCREATEUPDATESTRATEGY GetUpdateStrategyFactory() { return g_strategyFactory; }
