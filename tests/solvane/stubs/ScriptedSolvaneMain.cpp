// The update client with the scripted wizard in place of the wizard window (tests and the demo).
#include "ScriptedWizard.h"
#include "SolvaneApp.h"

namespace {

CSolvaneApp theApp(CScriptedWizard::Create);

}  // namespace
