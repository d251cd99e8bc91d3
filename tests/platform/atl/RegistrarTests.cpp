// The registry template of one class, written into and removed from a scratch root.
#include <gtest/gtest.h>

#include "AtlTestSupport.h"
#include "atl/ComRegistrar.h"

using namespace atl;
using atltest::CountEntries;
using atltest::KeyExists;
using atltest::TextOr;

namespace {

const CLSID kClsid = {0x0a1b2c3d, 0x4e5f, 0x4a6b, {0x8c, 0x9d, 0xae, 0xbf, 0xc0, 0xd1, 0xe2, 0xf3}};
// Differs from kClsid in the last byte alone (f4 instead of f3), so the two classes get sibling
// keys under CLSID and a removal that matched too loosely would show.
const CLSID kOtherClsid = {0x0a1b2c3d, 0x4e5f, 0x4a6b, {0x8c, 0x9d, 0xae, 0xbf, 0xc0, 0xd1, 0xe2, 0xf4}};
const GUID kLibid = {0x47eac20f, 0xc10b, 0x485d, {0x88, 0x07, 0xf0, 0x6f, 0xd3, 0x59, 0x12, 0xb8}};
// Spelled out as a literal instead of being built with GuidToText, so a formatting error in the
// registrar cannot hide by appearing on both sides of a comparison. Data1 keeps its leading zero:
// 0x0a1b2c3d becomes 0A1B2C3D.
const wchar_t kClsidText[] = L"{0A1B2C3D-4E5F-4A6B-8C9D-AEBFC0D1E2F3}";
const wchar_t kClassKey[] = L"CLSID\\{0A1B2C3D-4E5F-4A6B-8C9D-AEBFC0D1E2F3}";
const wchar_t kRootPath[] = L"Software\\FqAtlTests\\Registrar";

class Registrar : public ::testing::Test {
protected:
    // The delete clears what an interrupted earlier run may have left. Its result is ignored
    // because the key is normally absent. RegCreateKeyExW then also creates the missing parent
    // key.
    void SetUp() override
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kRootPath);
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_CURRENT_USER, kRootPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                   &m_root, nullptr));
    }
    // The handle is closed first, since a key deleted while open lingers until its last handle
    // closes. RegDeleteKeyW refuses a key that still has subkeys, so the shared parent goes only
    // once nothing else is below it.
    void TearDown() override
    {
        ::RegCloseKey(m_root);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kRootPath);
        ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\FqAtlTests");
    }
    // The entry stores the pointers it is given, so both ProgID texts must outlive it; the string
    // literals passed by the tests do.
    ClassRegEntry Entry(LPCWSTR progId, LPCWSTR viProgId) const
    {
        return {&kClsid, progId, viProgId, L"CFqCoThing Object", L"C:\\Fq\\Fq.dll", L"apartment", &kLibid, L""};
    }
    // With no value name, the text read is the key's unnamed default value.
    std::wstring Text(const std::wstring& path, const wchar_t* value = nullptr) const
    {
        return TextOr(m_root, path, value);
    }
    // A key that cannot be counted yields 99, so an expectation of 0 subkeys also proves that the
    // key exists.
    DWORD Subkeys(const std::wstring& path) const
    {
        DWORD subkeys = 99, values = 99;
        return CountEntries(m_root, path, &subkeys, &values) ? subkeys : 99;
    }
    // The default value counts too, once it is set. The fallback of 99 works as in Subkeys.
    DWORD Values(const std::wstring& path) const
    {
        DWORD subkeys = 99, values = 99;
        return CountEntries(m_root, path, &subkeys, &values) ? values : 99;
    }

    HKEY m_root = nullptr;
};

}  // namespace

TEST_F(Registrar, WritesEveryKeyAndValueOfTheTemplate)
{
    CComRegistrar registrar(m_root);
    ASSERT_EQ(S_OK, registrar.Register(Entry(L"JvFq.CFqCoThing.1", L"JvFq.CFqCoThing")));

    EXPECT_EQ(L"CFqCoThing Object", Text(L"JvFq.CFqCoThing.1"));
    EXPECT_EQ(kClsidText, Text(L"JvFq.CFqCoThing.1\\CLSID"));
    // The versioned ProgID key holds just CLSID, while the version-independent one below holds
    // CLSID and CurVer. The counts catch extra keys, which reading known paths would miss.
    EXPECT_EQ(1u, Subkeys(L"JvFq.CFqCoThing.1"));
    EXPECT_EQ(L"CFqCoThing Object", Text(L"JvFq.CFqCoThing"));
    EXPECT_EQ(kClsidText, Text(L"JvFq.CFqCoThing\\CLSID"));
    EXPECT_EQ(L"JvFq.CFqCoThing.1", Text(L"JvFq.CFqCoThing\\CurVer"));
    EXPECT_EQ(2u, Subkeys(L"JvFq.CFqCoThing"));

    const std::wstring key = kClassKey;
    EXPECT_EQ(L"CFqCoThing Object", Text(key));
    EXPECT_EQ(L"", Text(key, L"AppID"));
    // The two values are the default text and AppID.
    EXPECT_EQ(2u, Values(key));
    EXPECT_EQ(L"JvFq.CFqCoThing.1", Text(key + L"\\ProgID"));
    EXPECT_EQ(L"JvFq.CFqCoThing", Text(key + L"\\VersionIndependentProgID"));
    // Programmable is a bare marker key: it must exist, with neither subkeys nor values.
    EXPECT_EQ(0u, Subkeys(key + L"\\Programmable"));
    EXPECT_EQ(0u, Values(key + L"\\Programmable"));
    EXPECT_EQ(L"C:\\Fq\\Fq.dll", Text(key + L"\\InprocServer32"));
    EXPECT_EQ(L"apartment", Text(key + L"\\InprocServer32", L"ThreadingModel"));
    EXPECT_EQ(L"{47EAC20F-C10B-485D-8807-F06FD35912B8}", Text(key + L"\\TypeLib"));
    // Five subkeys: ProgID, VersionIndependentProgID, Programmable, InprocServer32 and TypeLib.
    EXPECT_EQ(5u, Subkeys(key));
}

TEST_F(Registrar, UnregisterRemovesAllButTheClsidKey)
{
    CComRegistrar registrar(m_root);
    ASSERT_EQ(S_OK, registrar.Register(Entry(L"JvFq.CFqCoThing.1", L"JvFq.CFqCoThing")));
    ASSERT_EQ(S_OK, registrar.Unregister(Entry(L"JvFq.CFqCoThing.1", L"JvFq.CFqCoThing")));
    EXPECT_FALSE(KeyExists(m_root, L"JvFq.CFqCoThing.1"));
    EXPECT_FALSE(KeyExists(m_root, L"JvFq.CFqCoThing"));
    EXPECT_FALSE(KeyExists(m_root, kClassKey));
    // CLSID is the parent shared by all classes, so it must survive even when this was the last
    // class below it.
    EXPECT_TRUE(KeyExists(m_root, L"CLSID"));
    EXPECT_EQ(1u, Subkeys(L""));  // only "CLSID" is left
    EXPECT_EQ(0u, Subkeys(L"CLSID"));
    // Removing again finds nothing to remove, which is no failure.
    EXPECT_EQ(S_OK, registrar.Unregister(Entry(L"JvFq.CFqCoThing.1", L"JvFq.CFqCoThing")));
    EXPECT_TRUE(KeyExists(m_root, L"CLSID"));
}

TEST_F(Registrar, OneTextForBothProgIdsMakesOneKeyWhoseCurVerIsItself)
{
    CComRegistrar registrar(m_root);
    ASSERT_EQ(S_OK, registrar.Register(Entry(L"JvFq.IEnvironment", L"JvFq.IEnvironment")));
    EXPECT_EQ(L"CFqCoThing Object", Text(L"JvFq.IEnvironment"));
    EXPECT_EQ(kClsidText, Text(L"JvFq.IEnvironment\\CLSID"));
    EXPECT_EQ(L"JvFq.IEnvironment", Text(L"JvFq.IEnvironment\\CurVer"));
    // Both roles fall on one key, so it ends up with the CLSID and CurVer subkeys of the
    // version-independent form.
    EXPECT_EQ(2u, Subkeys(L"JvFq.IEnvironment"));
    EXPECT_EQ(L"JvFq.IEnvironment", Text(std::wstring(kClassKey) + L"\\ProgID"));
    EXPECT_EQ(L"JvFq.IEnvironment", Text(std::wstring(kClassKey) + L"\\VersionIndependentProgID"));
    EXPECT_EQ(2u, Subkeys(L""));  // the ProgID key and CLSID

    // Both names lead to the same key, so removing it under one name leaves nothing for the other,
    // and the result must still be S_OK.
    ASSERT_EQ(S_OK, registrar.Unregister(Entry(L"JvFq.IEnvironment", L"JvFq.IEnvironment")));
    EXPECT_FALSE(KeyExists(m_root, L"JvFq.IEnvironment"));
    EXPECT_EQ(1u, Subkeys(L""));
}

TEST_F(Registrar, RegistrationReplacesTheClassKeyWholeAndLeavesOtherClassesAlone)
{
    CComRegistrar registrar(m_root);
    ClassRegEntry other = Entry(L"JvFq.Other.1", L"JvFq.Other");
    // Only the class id and the ProgIDs differ between the two entries; description, DLL path and
    // type library are shared.
    other.clsid = &kOtherClsid;
    ASSERT_EQ(S_OK, registrar.Register(other));
    HKEY stale;
    // One call creates the class key, Programmable and Stale. The handle is closed before
    // registering, so it cannot hold up the deletion of the key.
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(m_root, (std::wstring(kClassKey) + L"\\Programmable\\Stale").c_str(), 0,
                                               nullptr, 0, KEY_ALL_ACCESS, nullptr, &stale, nullptr));
    ::RegCloseKey(stale);

    ASSERT_EQ(S_OK, registrar.Register(Entry(L"JvFq.CFqCoThing.1", L"JvFq.CFqCoThing")));
    // Writing over the old key would leave Stale in place and give 1 here; 0 shows that the old
    // tree was deleted first.
    EXPECT_EQ(0u, Subkeys(std::wstring(kClassKey) + L"\\Programmable"));
    EXPECT_EQ(2u, Subkeys(L"CLSID"));

    ASSERT_EQ(S_OK, registrar.Unregister(Entry(L"JvFq.CFqCoThing.1", L"JvFq.CFqCoThing")));
    EXPECT_EQ(1u, Subkeys(L"CLSID"));
    EXPECT_EQ(L"JvFq.Other.1", Text(L"CLSID\\{0A1B2C3D-4E5F-4A6B-8C9D-AEBFC0D1E2F4}\\ProgID"));
    EXPECT_EQ(L"JvFq.Other.1", Text(L"JvFq.Other\\CurVer"));
}

TEST_F(Registrar, PartsWithoutTheirDataAreLeftOut)
{
    CComRegistrar registrar(m_root);
    ClassRegEntry bare = {&kClsid, nullptr, L"", nullptr, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(S_OK, registrar.Register(bare));
    EXPECT_EQ(1u, Subkeys(L""));
    // Programmable needs no data from the entry, so it is written even when just the class id is
    // known.
    EXPECT_EQ(1u, Subkeys(kClassKey));  // Programmable only
    EXPECT_EQ(0u, Values(kClassKey));
    EXPECT_EQ(S_OK, registrar.Unregister(bare));
    EXPECT_FALSE(KeyExists(m_root, kClassKey));

    ClassRegEntry noClsid = Entry(L"A.1", L"A");
    // The remaining fields are filled in, so the missing class id alone causes the refusal.
    noClsid.clsid = nullptr;
    EXPECT_EQ(E_INVALIDARG, registrar.Register(noClsid));
    EXPECT_EQ(E_INVALIDARG, registrar.Unregister(noClsid));
}

TEST(RegistrarText, GuidsAreWrittenInBracesUpperCase)
{
    // The text takes 38 characters plus the terminator, 39 in all, so 40 is enough.
    wchar_t text[40];
    CComRegistrar::GuidToText(kLibid, text);
    EXPECT_STREQ(L"{47EAC20F-C10B-485D-8807-F06FD35912B8}", text);
}
