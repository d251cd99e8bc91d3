// The registry-open hooks installed at load: the navigation sound key under HKEY_CURRENT_USER is
// refused through both open functions, however the callers reach them; everything else opens.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "runtime/FqRegistryOpenHooks.h"

namespace {

// The functions as other modules of the process reach them.
template <class Fn>
Fn Exported(const char *name)
{
    return reinterpret_cast<Fn>(GetProcAddress(GetModuleHandleW(L"advapi32.dll"), name));
}

LONG OpenW(HKEY root, const wchar_t *subKey)
{
    HKEY key = nullptr;
    LONG result = Exported<decltype(&RegOpenKeyExW)>("RegOpenKeyExW")(root, subKey, 0, KEY_READ, &key);
    if (result == ERROR_SUCCESS)
        RegCloseKey(key);
    return result;
}

LONG OpenA(HKEY root, const char *subKey)
{
    HKEY key = nullptr;
    LONG result = Exported<decltype(&RegOpenKeyExA)>("RegOpenKeyExA")(root, subKey, 0, KEY_READ, &key);
    if (result == ERROR_SUCCESS)
        RegCloseKey(key);
    return result;
}

} // namespace

TEST(RegistryOpenHooks, NavigationSoundKeyIsRefusedInAnyCase)
{
    ASSERT_EQ(1, FqRegistryOpenHooksInstalled(0));
    ASSERT_EQ(1, FqRegistryOpenHooksInstalled(1));
    // Made to exist, so that a refusal is the hook's and not a missing key.
    HKEY made = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kFqNavigatingSoundKey, 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &made, nullptr));
    RegCloseKey(made);

    for (const char *spelling : {"AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Current",
                                 "appevents\\schemes\\apps\\explorer\\navigating\\.current",
                                 "APPEVENTS\\SCHEMES\\APPS\\EXPLORER\\NAVIGATING\\.CURRENT",
                                 "AppEVENTS\\schemes\\Apps\\EXPLORER\\navigating\\.CuRrEnT"}) {
        std::wstring wide(spelling, spelling + strlen(spelling));
        EXPECT_EQ(ERROR_NO_SYSTEM_RESOURCES, OpenA(HKEY_CURRENT_USER, spelling)) << spelling;
        EXPECT_EQ(ERROR_NO_SYSTEM_RESOURCES, OpenW(HKEY_CURRENT_USER, wide.c_str())) << spelling;
        HKEY key = nullptr;
        EXPECT_EQ(ERROR_NO_SYSTEM_RESOURCES, RegOpenKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, KEY_READ, &key))
            << "through this module's own import as well";
    }
}

TEST(RegistryOpenHooks, EverythingElseOpensAsBefore)
{
    EXPECT_EQ(ERROR_SUCCESS, OpenW(HKEY_CURRENT_USER, L"Software"));
    EXPECT_EQ(ERROR_SUCCESS, OpenA(HKEY_CURRENT_USER, "Software"));
    EXPECT_EQ(ERROR_SUCCESS, OpenW(HKEY_LOCAL_MACHINE, L"Software"));
    // The same sub-key under another root, a longer or shorter key: the real function answers.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT}) {
        EXPECT_NE(ERROR_NO_SYSTEM_RESOURCES, OpenW(root, kFqNavigatingSoundKey));
        EXPECT_NE(ERROR_NO_SYSTEM_RESOURCES, OpenA(root, "AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Current"));
    }
    EXPECT_NE(ERROR_NO_SYSTEM_RESOURCES, OpenA(HKEY_CURRENT_USER, "AppEvents\\Schemes\\Apps\\Explorer\\Navigating"));
    EXPECT_NE(ERROR_NO_SYSTEM_RESOURCES,
              OpenW(HKEY_CURRENT_USER, L"AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Current\\x"));
    EXPECT_EQ(ERROR_SUCCESS, OpenW(HKEY_CURRENT_USER, nullptr)) << "no sub-key: the root itself";
}
