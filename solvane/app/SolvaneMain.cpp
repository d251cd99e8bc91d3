// The one application object of Solvane.exe. The workflows and the wizard register their creators
// here as they are built; while one is missing the run ends at once with a log line and the
// "components missing" exit code.
#include "ModuleUpdateWorkFlow.h"
#include "NetworkSetupWorkFlow.h"
#include "NqUpdateApp.h"
#include "SelfUpdateWorkFlow.h"
#include "UpdateStrategies.h"

namespace {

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

class CSolvaneApp : public CNqUpdateApp
{
public:
    BOOL InitInstance() override
    {
        tagUPDATECOMPONENTFACTORY factory = {};
        factory.pfnCreateNetworkSetup = CreateNetworkSetup;
        factory.pfnCreateSelfUpdate = CreateSelfUpdate;
        factory.pfnCreateModuleUpdate = CreateModuleUpdate;
        SetComponentFactory(factory);
        SetUpdateStrategyFactory(CreateUpdateStrategyOfApp);
        return CNqUpdateApp::InitInstance();
    }
};

CSolvaneApp theApp;

}  // namespace
