// Every text of the wizard comes by its "IDS_" key from the "platform" string bundle; the lookup lives
// in the engine (AppUtil.h), which the package groups of the dependency handler use as well.
#pragma once

#include "AppUtil.h"
