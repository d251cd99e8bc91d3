// The one application object of Solvane.exe: the engine's start-up with the update wizard.
#include "CNqUpdateUICenter.h"
#include "SolvaneApp.h"

namespace {

CSolvaneApp theApp(CreateUpdateWizard);

}  // namespace
