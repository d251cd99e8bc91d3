// The exported functions of the crash reporter.
#include "mirrane/JvBugReport.h"

#include "CJvBugReporter.h"

namespace JvBugReport {

// The unnamed integer parameters are accepted and ignored; the names, paths, language and log
// session go to the one shared reporter, whose result comes back unchanged.
BOOL InitBugReport(LPCWSTR productName, LPCWSTR moduleName, LPCWSTR programPath, LPCWSTR programFile, int, int,
                   int, int, int, LCID language, DWORD logSession, int)
{
    return CJvBugReporter::Instance().Init(productName, moduleName, programPath, programFile, language, logSession);
}

BOOL ValidateBugReport() { return CJvBugReporter::Instance().Validate(); }

} // namespace JvBugReport
