// The crash reporter, armed in child processes of this program (its filter is process-wide and a
// fault ends the process): what validation accepts and refuses, and what a fault leaves behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdlib.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "MirraneTestUtil.h"
#include "mirrane/Mirrane.h"

namespace {

// Runs each case in a second copy of this executable and judges it from outside, by its exit code
// and the files in its log folder. A test picks a case name from its table, RunChild passes that
// name and a fresh folder on the command line, and RunBugReportChild is the child's half, which
// arms the reporter, validates it and then faults if the case says so. The case names are the only
// link between the tables and the child's chain of ifs, so a name must be changed in both places.
const wchar_t kModule[] = L"MirraneTest";

// A null module means the running executable. The parent uses the path to start the child, and the
// child hands it to the reporter as the path that validation should accept.
std::wstring ThisProgramPath()
{
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return exe;
}

// Only its address matters: installed over the reporter's filter, it gives validation a different
// filter to find.
LONG WINAPI OtherFilter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

// The volatile read keeps the compiler from dropping the null access, so the fault really happens,
// and on a thread other than the one that armed the reporter.
DWORD WINAPI FaultingThread(void*) { return DWORD(*static_cast<volatile int*>(nullptr)); }

char* volatile g_kept = nullptr;  // kept, so the allocation cannot be left out

// More than a 32-bit process can have: the allocation throws std::bad_alloc, which nobody catches.
int AllocateTooMuch()
{
    // Volatile hides the size from the compiler, so the request of 4,294,963,200 bytes is made at
    // run time.
    volatile size_t huge = 0xFFFFF000u;
    g_kept = new char[huge];
    return g_kept[0];
}

// The exception leaves the thread function uncaught, so std::terminate runs on this thread and not
// on the one that armed the reporter.
DWORD WINAPI OutOfMemoryThread(void*) { return DWORD(AllocateTooMuch()); }

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Count(const std::wstring& text, const std::wstring& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Each level takes at least 4096 bytes, so a 1 MiB stack is gone in fewer than 256 calls.
int Recurse(volatile int* depth)
{
    volatile char frame[4096];
    frame[0] = char(*depth);
    if (++*depth < 0)
        return frame[0]; // never: the stack runs out long before the count wraps
    // Reading frame after the call keeps this level's frame in use, so the recursion cannot be
    // turned into a loop that needs no stack.
    return Recurse(depth) + frame[0];
}

// Runs the child with the log in folder (ending in '\'): the exit code, or -1 when it did not end
// in time.
long RunChild(const std::string& caseName, const std::wstring& folder)
{
    // Argument parsing reads a backslash followed by a quote as a literal quote, which would
    // swallow the end of the folder argument. The case name is widened character by character,
    // which is enough for the ASCII names used here.
    std::wstring command = L"\"" + ThisProgramPath() + L"\" --bug-report-child " +
                           std::wstring(caseName.begin(), caseName.end()) + L" \"" +
                           folder.substr(0, folder.size() - 1) + L"\"";  // no '\' before the quote
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write to its command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    CloseHandle(pi.hThread);
    long code = -1;
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) {
        DWORD exit = 0;
        GetExitCodeProcess(pi.hProcess, &exit);
        // The cast makes exception codes negative, 0xC0000005 becoming -1073741819; the tables
        // cast their expected codes the same way, so the two compare equal.
        code = long(exit);
    } else {
        // The code stays -1 here, which no table expects, so a hung child fails its case.
        TerminateProcess(pi.hProcess, 1);
    }
    CloseHandle(pi.hProcess);
    return code;
}

// Returns bare names without the folder, subfolders left out. The folder must end in a backslash
// because the pattern is made by appending to it; one that cannot be listed gives an empty list.
std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

bool EndsWith(const std::wstring& s, const std::wstring& end)
{
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The folder's log text (all its .log files).
std::wstring LogText(const std::wstring& folder)
{
    std::wstring text;
    for (const std::wstring& name : FilesIn(folder))
        if (EndsWith(name, L".log")) text += FromUtf8(ReadBytes(folder + name));
    return text;
}

TEST(BugReport, ValidationAcceptsOnlyWhatNamesThisProgram)
{
    struct Case {
        const char* name;
        long exitCode;   // 1 armed, 2 validated
        const wchar_t* logged;
    };
    // The exit codes are bits: 3 is armed and validated, 1 is armed but refused by validation, 0
    // is neither.
    const Case cases[] = {
        {"good", 3, nullptr},
        {"other-path", 1, L"the program path is not this program's"},
        {"other-file", 1, L"the program file is not the path's file"},
        {"language", 1, L"the language is not a valid one"},
        {"session", 1, L"the log session is not this process's"},
        {"replaced", 1, L"another exception filter replaced it"},
        {"no-name", 0, L"a name or the program path is missing"},
        {"no-init", 0, L"crash reporter not armed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder logs;
        EXPECT_EQ(c.exitCode, RunChild(c.name, logs.Path()));
        std::vector<std::wstring> files = FilesIn(logs.Path());
        if (!c.logged) {
            // A start and end without a fault leaves nothing behind.
            EXPECT_TRUE(files.empty());
            continue;
        }
        // A refusal is logged but writes no dump, so the log is the only file.
        ASSERT_EQ(1u, files.size());
        EXPECT_TRUE(EndsWith(files[0], L".log"));
        std::wstring text = LogText(logs.Path());
        EXPECT_NE(std::wstring::npos, text.find(L"\tBugReport\t")) << ToUtf8(text);
        EXPECT_NE(std::wstring::npos, text.find(c.logged)) << ToUtf8(text);
    }
}

TEST(BugReport, AFaultOrAnAbortLeavesOneDumpAndOneLogLineNamingIt)
{
    struct Case {
        const char* name;
        long exitCode;
        const wchar_t* code;
    };
    const wchar_t kAbort[] = L"abort (abort() or std::terminate) at 0x";
    // An unhandled exception ends the process with its own code, while abort ends it with 3. An
    // uncaught std::bad_alloc reaches abort through std::terminate, hence 3 as well.
    const Case cases[] = {
        {"fault", long(EXCEPTION_ACCESS_VIOLATION), L"unhandled exception 0xC0000005"},
        {"thread-fault", long(EXCEPTION_ACCESS_VIOLATION), L"unhandled exception 0xC0000005"},
        {"overflow", long(EXCEPTION_STACK_OVERFLOW), L"unhandled exception 0xC00000FD"},
        {"bad-alloc", 3, kAbort},
        {"thread-bad-alloc", 3, kAbort},
        {"terminate", 3, kAbort},
        {"abort", 3, kAbort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder logs;
        EXPECT_EQ(c.exitCode, RunChild(c.name, logs.Path()));
        std::wstring dump;
        for (const std::wstring& name : FilesIn(logs.Path()))
            if (EndsWith(name, L".dmp")) {
                EXPECT_TRUE(dump.empty()) << "one dump";
                dump = name;
            }
        // The checks below need the dump's name, so this one ends the test instead of going on.
        ASSERT_FALSE(dump.empty());
        EXPECT_EQ(0u, dump.find(std::wstring(kModule) + L"_"));
        // A minidump file begins with the signature MDMP.
        EXPECT_EQ(0u, ReadBytes(logs.File(dump)).find("MDMP"));
        std::wstring text = LogText(logs.Path());
        // The tabs on both sides tie the match to whole fields, and the count shows that the fault
        // was reported once.
        EXPECT_EQ(1u, Count(text, L"\t2\tBugReport\t")) << ToUtf8(text);
        EXPECT_NE(std::wstring::npos, text.find(c.code)) << ToUtf8(text);
        EXPECT_NE(std::wstring::npos, text.find(L"; dump " + logs.File(dump))) << ToUtf8(text);
    }
}

} // namespace

// Builds the arguments that validation should accept, spoils one aspect of them as the case asks,
// then arms, validates and faults in that order. The result collects bit 1 for arming and bit 2
// for validation; a case that faults ends the process before returning it.
int RunBugReportChild(const char* caseName, const char* folder)
{
    const std::string c(caseName);
    // Set before arming, so that whatever the reporter logs lands in the folder the parent
    // inspects.
    JvLog::SetLogDirectory(FromUtf8(folder).c_str());
    std::wstring path = ThisProgramPath();
    std::wstring file = path.substr(path.find_last_of(L'\\') + 1);
    std::wstring product = kModule;
    LCID language = NLS::GetLCID();
    DWORD session = JvLog::GetSession();
    if (c == "other-path") {
        // Path and file change together so that they still agree with each other and only the path
        // check can refuse them; other-file below changes the name alone.
        path = ProgramFolder() + L"Mirrane.dll";
        file = L"Mirrane.dll";
    }
    if (c == "other-file") file = L"Other.exe";
    if (c == "language") language = 0xFFFF;
    if (c == "session") session += 1;
    if (c == "no-name") product.clear();
    int code = 0;
    // For no-init the first operand is false, so InitBugReport is not called and validation meets
    // an unarmed reporter.
    if (c != "no-init" &&
        JvBugReport::InitBugReport(product.c_str(), kModule, path.c_str(), file.c_str(), 1, 0, 100, 1, 1, language,
                                   session, -1))
        code |= 1;
    // Must come after arming, which would otherwise put the reporter's filter back on top, and
    // before validation, which has to notice the change.
    if (c == "replaced") SetUnhandledExceptionFilter(&OtherFilter);
    if (JvBugReport::ValidateBugReport()) code |= 2;
    if (c == "fault") *static_cast<volatile int*>(nullptr) = 1;
    if (c == "thread-fault") {
        HANDLE t = CreateThread(nullptr, 0, &FaultingThread, nullptr, 0, nullptr);
        // Keeps the main thread from returning, and so ending the process normally, before the
        // other thread has faulted.
        WaitForSingleObject(t, 60000);
    }
    if (c == "bad-alloc") code = AllocateTooMuch();
    if (c == "thread-bad-alloc") {
        HANDLE t = CreateThread(nullptr, 0, &OutOfMemoryThread, nullptr, 0, nullptr);
        WaitForSingleObject(t, 60000);
    }
    if (c == "terminate") std::terminate();
    if (c == "abort") abort();
    if (c == "overflow") {
        volatile int depth = 0;
        code = Recurse(&depth);
    }
    return code;
}
