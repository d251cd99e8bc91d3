/*
 * Plugs the application's own workflows, wizard and update strategies into the CNqUpdateApp
 * framework. InitInstance registers the creating functions, and each workflow function looks up
 * the running application's data centre when it is called.
 */
#include "SolvaneApp.h"

#include "ModuleUpdateWorkFlow.h"
#include "NetworkSetupWorkFlow.h"
#include "SelfUpdateWorkFlow.h"
#include "UpdateStrategies.h"

namespace {

// Gives null when memory runs out, as the two functions below do. Without an application object
// the workflow is built with a null data centre.
INetworkSetupWorkFlow* CreateNetworkSetup()
{
    CNqUpdateApp* app = GetUpdateApp();
    return new (std::nothrow) CNetworkSetupWorkFlow(app ? app->GetDataCenter() : nullptr);
}

ISelfUpdateWorkFlow* CreateSelfUpdate()
{
    CNqUpdateApp* app = GetUpdateApp();
    return new (std::nothrow) CSelfUpdateWorkFlow(app ? app->GetDataCenter() : nullptr);
}

IModuleUpdateWorkFlow* CreateModuleUpdate()
{
    CNqUpdateApp* app = GetUpdateApp();
    return new (std::nothrow) CModuleUpdateWorkFlow(app ? app->GetDataCenter() : nullptr);
}

}  // namespace

CSolvaneApp::CSolvaneApp(PFNCREATEUPDATEWIZARD createWizard) : m_createWizard(createWizard) {}

BOOL CSolvaneApp::InitInstance()
{
    tagUPDATECOMPONENTFACTORY factory = {};
    factory.pfnCreateNetworkSetup = CreateNetworkSetup;
    factory.pfnCreateSelfUpdate = CreateSelfUpdate;
    factory.pfnCreateModuleUpdate = CreateModuleUpdate;
    factory.pfnCreateWizard = m_createWizard;
    SetComponentFactory(factory);
    SetUpdateStrategyFactory(CreateUpdateStrategyOfApp);
    // Comes last, so that both factories are already set when the base class starts up.
    return CNqUpdateApp::InitInstance();
}
