// The module object and what the module entry does at process attach and detach.
#pragma once

#include <windows.h>

#include "atl/ComModule.h"

extern atl::CComModule _Module;

// Process attach: hands the registry's create function and the service look-up to the platform core
// centre. When the module object could not be initialised the load is refused, and the two factories
// are withdrawn again first, so the platform never calls into a module that is not loaded.
BOOL FqProcessAttach(bool moduleInitFailed);

// Process detach: the stop step (which does nothing before the platform has stopped), then both
// factories are withdrawn.
void FqProcessDetach();
