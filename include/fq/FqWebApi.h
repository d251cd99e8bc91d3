// Web hosting exports: which ActiveX controls pages may run, the browser event connection, and new
// browser containers for host code.
#pragma once

#include <windows.h>
#include <exdisp.h>

#include "fq/FqApi.h"
#include "jv/JvData.h"
#include "FqWeb.h"

namespace Util {
namespace IEActiveX {

// The switch of the check; while off every control may run. TRUE.
FQ_API BOOL SetPermitEnable(int enable);
// Replace the list of permitted server file names (elements with "activeFile") or of permitted CLSIDs
// (elements with "activeClsID", "activeMS", "activeLS": the installed server's version must be higher).
// FALSE, with the list left empty, for no array, an empty one, or one with an element that is not a node.
FQ_API BOOL SetPermitActiveFileList(IJvArrayRead *list);
FQ_API BOOL SetPermitActiveXClsidList(IJvArrayRead *list);
// Nonzero when a page may run the control. With the check on it fails closed: a control whose server
// cannot be found, a listed control whose server has no readable version, and a file-list match whose
// server does not lie under a trusted folder (the program's, the framework's, the system folder) are
// refused.
FQ_API BOOL CheckPermitActiveX(const GUID &clsid);

} // namespace IEActiveX

namespace IEEvent {

// Connects a new browser sink holding listener to the browser's events; *sink gets it with one
// reference even when the connection fails (FALSE), and the caller releases it.
FQ_API BOOL AdviseWebBrowser(IWebBrowser2 *browser, IJvWebBrowserEvents *listener, IUnknown **sink, DWORD &cookie);
FQ_API BOOL UnadviseWebBrowser(IWebBrowser2 *browser, DWORD cookie);
// A new browser container on every call, with one reference; null on failure.
FQ_API void GetIEAcxContainer(IActiveXContainer **container);

} // namespace IEEvent
} // namespace Util
