// The framework manager of the platform core: the host hands it the platform configuration.
//     CComPtr<IFqbaseMgr> framework;
//     Util::Fq::GetFqbaseMgr(&framework);
//     framework->LoadPlatformConfig(L"platform.xml");
#pragma once

#include <windows.h>

#include "fq/FqApi.h"
#include "FqFrameworkMgr.h"
#include "FqMarkupServices.h"

namespace Util {
namespace Fq {

// The framework manager of the platform core; TRUE when it was obtained.
FQ_API BOOL GetFqbaseMgr(IFqbaseMgr **out);

} // namespace Fq
} // namespace Util
