// Umbrella header of Lorrel.dll, the update support library: HTTP and P2P downloads, packets, network
// settings, and the shared platform services it exports (data trees, strings, file system, log with the
// log writer at ordinal 37, string bundles and NLS).
#pragma once

#include "jv/JvData.h"
#include "jv/JvFmtString.h"
#include "jv/JvString.h"
#include "mirrane/JvFileSystem.h"
#include "mirrane/JvLog.h"
#include "mirrane/JvNls.h"
#include "mirrane/JvStringBundle.h"

#include "lorrel/JvCommPack.h"
#include "lorrel/JvHttpDownload.h"
#include "lorrel/JvNetwork.h"
#include "lorrel/P2PDownload.h"
