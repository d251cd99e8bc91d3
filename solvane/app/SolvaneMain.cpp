// The one application object of Solvane.exe. The wizard window is not part of this build yet: its
// creator goes here, and while it is missing a run ends at once with a log line and the
// "components missing" exit code, without any window.
#include "SolvaneApp.h"

namespace {

CSolvaneApp theApp(nullptr);

}  // namespace
