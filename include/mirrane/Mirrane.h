// Everything Mirrane.dll exports: the shared base (strings, data trees, XML, GUID text, formatting),
// the file system, log, crash reporter, string bundles and locale, the core centre, timers and system
// helpers.
#pragma once

#include "jv/JvApi.h"
#include "jv/JvString.h"
#include "jv/JvData.h"
#include "jv/JvDataBinary.h"
#include "jv/JvXml.h"
#include "jv/JvUtil.h"
#include "jv/JvFmtString.h"

#include "mirrane/JvFileSystem.h"
#include "mirrane/JvLog.h"
#include "mirrane/JvBugReport.h"
#include "mirrane/JvStringBundle.h"
#include "mirrane/JvNls.h"
#include "mirrane/JvCore.h"
#include "mirrane/JvTimer.h"
#include "mirrane/JvSysUtil.h"
#include "mirrane/JvExtensionFramework.h"
