// The mode manager as the mode exports, frame-message dispatch and window painting reach it: looked
// up on first use and kept until the stop step.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "FqFrame.h"

namespace Util {
namespace Fq {

// The kept mode manager, or null when none can be had (tried again on the next call).
atl::CComPtr<IFqModeMgr> GetCachedModeMgr();
// Lets go of the kept manager; part of the stop step.
void ReleaseCachedModeMgr();

} // namespace Fq
} // namespace Util
