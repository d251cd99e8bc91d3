// Call stacks, loading by full path, opening web addresses, idle handlers.
#include <gtest/gtest.h>

#include <string>

#include "MirraneTestUtil.h"
#include "mirrane/Mirrane.h"

namespace {

TEST(SysUtilTest, CallStackNamesModulesAndOffsets)
{
    std::wstring stack = Util::Sys::GetCurrentCallStack(L"|", 25, 0).GetString();
    ASSERT_FALSE(stack.empty());
    // The first frame is the caller, in this program.
    EXPECT_EQ(0u, stack.find(L"mirrane_tests.exe+0x")) << ToUtf8(stack);
    // With a limit of one frame there is nothing to separate, so the separator must not appear.
    std::wstring one = Util::Sys::GetCurrentCallStack(L"|", 1, 0).GetString();
    EXPECT_EQ(std::wstring::npos, one.find(L'|'));
    EXPECT_EQ(0u, one.find(L"mirrane_tests.exe+0x"));
    // Out-of-range arguments are clamped, never a fault.
    EXPECT_FALSE(std::wstring(Util::Sys::GetCurrentCallStack(nullptr, 1000, -5).GetString()).empty());
}

TEST(SysUtilTest, SafeLoadLibraryTakesFullPathsOnly)
{
    HMODULE loaded = GetModuleHandleW(L"Mirrane.dll");
    ASSERT_NE(nullptr, loaded);
    std::wstring full = ProgramFolder() + L"Mirrane.dll";
    HMODULE module = Util::Sys::SafeLoadLibrary(full.c_str());
    // The module is already in the process, so its full path must give the same handle and not a
    // second copy.
    EXPECT_EQ(loaded, module);
    // Gives back only the reference taken by this load; the program's own keeps the library
    // mapped.
    if (module) FreeLibrary(module);

    // A bare name, a relative path, the two device prefixes, a path relative to a drive's current
    // folder and an empty one: none is a plain full path.
    const wchar_t* refused[] = {L"Mirrane.dll", L"..\\bin\\Mirrane.dll", L"\\\\?\\C:\\windows\\system32\\ole32.dll",
                                L"\\\\.\\C:", L"C:Mirrane.dll", L""};
    for (const wchar_t* path : refused) {
        // Cleared each time, so an error code left by the previous path cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(nullptr, Util::Sys::SafeLoadLibrary(path)) << ToUtf8(path);
        EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
    }
    EXPECT_EQ(nullptr, Util::Sys::SafeLoadLibrary(nullptr));
    // The form is accepted here but the file does not exist, so the result is still null; the
    // error code is not checked.
    EXPECT_EQ(nullptr, Util::Sys::SafeLoadLibrary((ProgramFolder() + L"NoSuchModule.dll").c_str()));
}

TEST(SysUtilTest, OnlyWebAddressesAreOpened)
{
    // Each of these would make the shell run a program or open a local document.
    const wchar_t* refused[] = {
        L"file:///C:/windows/system32/calc.exe", L"C:\\windows\\system32\\calc.exe", L"calc.exe",
        L"javascript:alert(1)", L"mailto:someone@example.invalid", L"http://", L"http:///etc",
        L"http://exa\nmple.invalid/", L"jvfile://skin/a.png", L"\\\\server\\share\\setup.exe",
    };
    for (const wchar_t* url : refused) {
        // Reset for every address, so each refusal has to set its own error code.
        SetLastError(0);
        EXPECT_FALSE(Util::UrlBase::OpenUrlWithDefault(url)) << ToUtf8(url);
        EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError()) << ToUtf8(url);
    }
    EXPECT_FALSE(Util::UrlBase::OpenUrlWithDefault(nullptr));
    EXPECT_FALSE(Util::UrlBase::OpenUrlWithDefault(L""));
}

int g_idleCalls = 0;
// Adds the number behind ctx, which shows both that the handler ran and that its context arrived.
void OnIdle(void* ctx) { g_idleCalls += *static_cast<int*>(ctx); }

// Runs on a thread that has registered no handler of its own.
DWORD WINAPI IdleOnOtherThread(void*)
{
    Util::Window::NotifyIdle();
    return 0;
}

TEST(SysUtilTest, IdleHandlersOfTheCallingThread)
{
    // Handed over by address, so it must outlive the registration; the handler is removed before
    // the test returns.
    int step = 1;
    g_idleCalls = 0;
    EXPECT_EQ(0, Util::Window::NotifyIdle());
    EXPECT_TRUE(Util::Window::AddIdleHandler(&OnIdle, &step));
    // The same function with the same context is refused a second time, so the next idle call adds
    // 1 and not 2.
    EXPECT_FALSE(Util::Window::AddIdleHandler(&OnIdle, &step));
    // The answer is 0 with a handler too, so only the counter tells that it ran.
    EXPECT_EQ(0, Util::Window::NotifyIdle());
    EXPECT_EQ(1, g_idleCalls);
    HANDLE thread = CreateThread(nullptr, 0, &IdleOnOtherThread, nullptr, 0, nullptr);
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    EXPECT_EQ(1, g_idleCalls);   // another thread's loop does not run this thread's handlers
    EXPECT_TRUE(Util::Window::RemoveIdleHandler(&OnIdle, &step));
    Util::Window::NotifyIdle();
    EXPECT_EQ(1, g_idleCalls);
    // The pair is already gone, so removing it again answers false.
    EXPECT_FALSE(Util::Window::RemoveIdleHandler(&OnIdle, &step));
}

} // namespace
