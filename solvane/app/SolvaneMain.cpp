// The one application object of Solvane.exe. The workflows of the network setup, self update and
// module update and the wizard register their creators here as they are built; until then the run
// ends at once with a log line and the "components missing" exit code.
#include "NqUpdateApp.h"

namespace {

class CSolvaneApp : public CNqUpdateApp
{
public:
    BOOL InitInstance() override
    {
        tagUPDATECOMPONENTFACTORY factory = {};
        SetComponentFactory(factory);
        return CNqUpdateApp::InitInstance();
    }
};

CSolvaneApp theApp;

}  // namespace
