// The crash reporter of a program: armed once at start-up, it turns an unhandled exception in any
// thread into a minidump and a log line naming it, both in the log folder (JvLog::GetLogDirectory),
// and then ends the process with the exception's code.
//
// Dump file: <module name>_<yyyymmdd-hhmmss>_<log session, 8 hex digits>.dmp (local time of the fault).
// Log line: level 2, category "BugReport", text "unhandled exception 0x%08X at 0x%08X in thread %u;
// dump <full path of the dump>" (or "; no dump: error %u" when none could be written).
// abort() and std::terminate (an uncaught C++ exception such as std::bad_alloc, in any module: the
// default terminate handler aborts) are reported the same way, once, as "abort (abort() or
// std::terminate) at 0x%08X in thread %u; dump ..." (the dump holds every thread's state, without an
// exception record); the process then ends with abort's exit code 3. Armed, the runtime's error
// messages go to stderr, not to a message box that a hidden program would wait in before the report.
// A program that starts and ends without a fault leaves no file behind.
#pragma once

#include <windows.h>

#include "jv/JvApi.h"

namespace JvBugReport {

// Arms the reporter for this process. productName and moduleName name the program (the module name
// starts the dump's file name); programPath is the full path of its program file, programFile that
// file's name; language and logSession are the program's language id (NLS::GetLCID) and log session
// (JvLog::GetSession). The five options and the reserved value are taken for the callers' sake and not
// read. FALSE, with nothing armed and a log line, when a name or the path is missing; a second call
// replaces what the first one gave.
JV_API BOOL InitBugReport(LPCWSTR productName, LPCWSTR moduleName, LPCWSTR programPath, LPCWSTR programFile,
                          int option1, int option2, int option3, int option4, int option5, LCID language,
                          DWORD logSession, int reserved);

// Checks what InitBugReport was given against the running program: the path must name this process's
// program file, the file name must be that path's last part, the language a valid one, the session
// this process's log session, and the reporter's exception filter must still be the process's. TRUE
// when it holds; otherwise the reporter is disarmed (a filter installed over it is left in place), the
// reason logged, and FALSE.
JV_API BOOL ValidateBugReport();

} // namespace JvBugReport
