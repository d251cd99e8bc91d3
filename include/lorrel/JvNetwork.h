// Network settings of the library: the proxy every later download uses, and the browser's proxy.
//
// A proxy setting is a data tree with these keys (any missing key counts as 0 or empty):
//   "cProxy_Type"        byte: 0 no proxy; 4 an HTTP proxy server (address and port below);
//                        5 use the browser's settings; 1 the browser's automatic configuration
//                        (handled like 5)
//   "strProxy_Addr"      text: host name or address of the proxy (type 4)
//   "wProxy_Port"        16-bit: its port (type 4)
//   "strProxy_UserName"  text: user for proxy authentication, empty for none
//   "strProxy_Password"  text: its password (kept in memory only, never logged)
#pragma once

#include <windows.h>

#include "jv/JvData.h"
#include "lorrel/LorrelApi.h"

#define JVPROXY_NONE 0
#define JVPROXY_AUTOCONFIG 1
#define JVPROXY_HTTP 4
#define JVPROXY_BROWSER 5

namespace Util
{
namespace Network
{

// Once at start; later calls do nothing. Downloads work without it too. S_OK.
LORREL_API HRESULT InitNetwork();
// Fills pData with the browser's (the current user's Internet settings) proxy: "cProxy_Type" 4 with
// address and port for a proxy server, 1 for an automatic configuration, 0 for a direct connection.
// Nonzero when the browser uses a proxy (type 4 or 1); 0 for a direct connection, a null pData or a
// setting that cannot be read.
LORREL_API BOOL GetIEProxySetting(IJvData* pData);

} // namespace Network

namespace NetworkEnv
{

// Makes the setting in pData the proxy of every later download (null: no proxy). E_INVALIDARG for an
// unknown type, or type 4 without an address or port; the previous setting then stays.
LORREL_API HRESULT SetProxyInfo(IJvData* pData);
// A new tree with the current setting (type 0 until one is set).
LORREL_API HRESULT GetProxyInfo(IJvData** ppData);

} // namespace NetworkEnv
} // namespace Util
