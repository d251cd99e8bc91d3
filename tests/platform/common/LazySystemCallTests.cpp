// A system function looked up on first call: the DLL is loaded then, not before; a missing DLL or
// function gives no address (the stubs built on it answer their failure value).
#include <gtest/gtest.h>

#include <windows.h>

#include "common/LazySystemCall.h"

TEST(LazySystemCall, LoadsTheDllOnFirstUseAndFindsTheFunction)
{
    // A system DLL this test program does not import.
    const wchar_t *dll = L"dbghelp.dll";
    ASSERT_EQ(nullptr, GetModuleHandleW(dll)) << "loaded before the first call";
    const auto options = LazySystemCall<DWORD(WINAPI *)()>(dll, "SymGetOptions");
    ASSERT_NE(nullptr, options);
    EXPECT_NE(nullptr, GetModuleHandleW(dll));
    options(); // callable
    EXPECT_EQ(reinterpret_cast<void *>(options),
              reinterpret_cast<void *>(LazySystemCall<DWORD(WINAPI *)()>(dll, "SymGetOptions")))
        << "a loaded DLL is not loaded again";
}

TEST(LazySystemCall, AMissingDllOrFunctionGivesNoAddress)
{
    struct Case {
        const wchar_t *dll;
        const char *name;
    } cases[] = {
        {L"no_such_system_library.dll", "Anything"},
        {L"kernel32.dll", "NoSuchFunctionAnywhere"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nullptr, LazySystemFunction(c.dll, c.name)) << c.name;
}
