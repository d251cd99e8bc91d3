/*
 * Checks the static tables behind class registration: each class's name, CLSID and ProgIDs, the
 * registration rows, and the map from file extensions to MIME types. The class tests treat a class
 * id as an index into g_fqClasses, and the registration rows point back into that table through
 * their cls field. Two helpers turn a class name into its id and then into the ProgIDs derived for
 * it, so the expected values can be written as plain text. The totals are tied together: 150
 * classes are 132 registered ones and 18 without a row, so adding a class means changing several
 * numbers here.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "runtime/FqClassTable.h"
#include "runtime/FqMimeTable.h"

namespace {

// The text is upper case and in braces, 38 characters and a terminator, so 40 is enough. Expected
// keys must be written in the same form to compare equal.
std::wstring GuidText(REFGUID guid)
{
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

// The function returns a value, so it cannot use ASSERT. An unknown name is recorded as a failure
// and the count comes back, which is one past the last valid id.
FqClassId ClassNamed(const std::wstring &name)
{
    for (int i = 0; i < FqClassCount; ++i)
        if (name == g_fqClasses[i].name)
            return static_cast<FqClassId>(i);
    ADD_FAILURE() << "no class " << std::string(name.begin(), name.end());
    return FqClassCount;
}

FqClassNames NamesOf(const std::wstring &name)
{
    FqClassNames names = {};
    FqGetClassNames(ClassNamed(name), names);
    return names;
}

} // namespace

TEST(ClassTable, HundredFiftyClassesWithDistinctNamesClsidsAndProgIds)
{
    std::set<std::wstring> names, clsids, keys;
    std::map<FqProgIdRule, int> rules;
    for (int i = 0; i < FqClassCount; ++i) {
        const FqClassInfo &info = g_fqClasses[i];
        // insert gives false in second when the value was there already, so a duplicate shows up
        // at the index of the later class.
        EXPECT_TRUE(names.insert(info.name).second) << i;
        EXPECT_TRUE(clsids.insert(GuidText(info.clsid)).second) << i;
        // A rule met for the first time starts at zero in the map.
        ++rules[info.rule];

        FqClassNames n;
        FqGetClassNames(static_cast<FqClassId>(i), n);
        EXPECT_LE(wcslen(n.progId), (size_t)FqMaxProgIdLength) << n.progId;
        EXPECT_EQ(std::wstring(info.name) + L" Object", n.friendlyName);
        // A ProgID key belongs to one class (a class whose two ProgIDs are equal owns one key).
        EXPECT_TRUE(keys.insert(n.progId).second) << n.progId;
        // CCoFqEnvironment is such a case, with "JvFq.IEnvironment" for both. Inserting it a
        // second time would report a clash of the class with itself.
        if (wcscmp(n.progId, n.versionIndependentProgId) != 0) {
            EXPECT_TRUE(keys.insert(n.versionIndependentProgId).second) << n.versionIndependentProgId;
        }
    }
    EXPECT_EQ(150, FqClassCount);
    // 101 library-prefixed classes plus the two whose ProgIDs this module settled.
    EXPECT_EQ(103, rules[FqProgIdRule::LibraryPrefixed]);
    // With the 103 above, 9 + 22 + 16 gives 150, so no class has a rule outside these four.
    EXPECT_EQ(9, rules[FqProgIdRule::Bare]);
    EXPECT_EQ(22, rules[FqProgIdRule::Doubled]);
    EXPECT_EQ(16, rules[FqProgIdRule::Fixed]);
}

TEST(ClassTable, ProgIdRulesAndExceptions)
{
    // The doubled names show how the second part is cut to keep the versioned ProgID within 39
    // characters: "CIEActiveXContainer" has 19, the dot 1, "CIEActiveXContain" 17 and ".1" 2.
    // CFqCoComboBoxList2 ends in ".1.0" and so loses two letters of 18: 18 + 1 + 16 + 4 is 39
    // again.
    const struct {
        const wchar_t *cls, *progId, *viProgId;
    } cases[] = {
        {L"CFqCoButton", L"JvFq.CFqCoButton.1", L"JvFq.CFqCoButton"},
        {L"CFqCoElement", L"JvFq.CFqCoElement.1", L"JvFq.CFqCoElement"},
        {L"CFqCoCanvas", L"CFqCoCanvas.1", L"CFqCoCanvas"},
        {L"CCoMetadataExplain", L"CCoMetadataExplain.1", L"CCoMetadataExplain"},
        {L"CIEActiveXContainer", L"CIEActiveXContainer.CIEActiveXContain.1", L"CIEActiveXContainer.CIEActiveXContain"},
        {L"COPJvWebBrowserEvents", L"COPJvWebBrowserEvents.COPJvWebBrowser.1", L"COPJvWebBrowserEvents.COPJvWebBrowser"},
        {L"CWebBrowser2", L"CWebBrowser2.CWebBrowser2.1", L"CWebBrowser2.CWebBrowser2"},
        {L"CFqCoWinSBElement", L"CFqCoWinSBElement.CFqCoWinSBElement.1", L"CFqCoWinSBElement.CFqCoWinSBElement"},
        {L"CFqCoComboBoxList2", L"CFqCoComboBoxList2.CFqCoComboBoxLis.1.0", L"CFqCoComboBoxList2.CFqCoComboBoxLis"},
        {L"CCoFqEnvironment", L"JvFq.IEnvironment", L"JvFq.IEnvironment"},
        {L"CFqCoMenuItem", L"JvFq.IFqMenuItem.1", L"JvFq.CFqMenuItem"},
        {L"CFqCoNumberSpinQuery", L"JvFq.CFqNumberSpinQuery.1", L"JvFq.CFqCoNumberSpinQuery"},
        {L"CFqCoPaddingEffect", L"JvFq.CFqFrameBorder.1", L"JvFq.CFqFrameBorder"},
        {L"CFqCoRSLinkItem", L"JvFq.CFqCoRSLinkItem.1", L"JvFq.CFqCoRSLinkItem"},
        {L"CCoFqDrawCache", L"JvFq.CCoFqDrawCache.1", L"JvFq.CCoFqDrawCache"},
    };
    // Both ProgIDs are compared because one does not always follow from the other: CFqCoMenuItem
    // has "IFqMenuItem" in the first and "CFqMenuItem" in the second.
    for (const auto &c : cases) {
        FqClassNames n = NamesOf(c.cls);
        EXPECT_STREQ(c.progId, n.progId);
        EXPECT_STREQ(c.viProgId, n.versionIndependentProgId);
    }
}

TEST(ClassTable, RegistrationTableCoversEveryRegisteredClassOnce)
{
    std::map<FqRegistryKind, int> kinds;
    std::set<int> classes;
    std::set<std::wstring> keys;
    for (const FqRegistrationRow &row : g_fqRegistrations) {
        ++kinds[row.kind];
        // Neither a class nor a key may occur in two rows, whatever their kinds.
        EXPECT_TRUE(classes.insert(row.cls).second) << g_fqClasses[row.cls].name;
        EXPECT_TRUE(keys.insert(GuidText(row.key)).second) << g_fqClasses[row.cls].name;
    }
    // 117 + 10 + 5 makes 132 rows, the order number of the last sample row in the next test.
    EXPECT_EQ(117, kinds[FqRegistryKind::Object]);
    EXPECT_EQ(10, kinds[FqRegistryKind::Service]);
    EXPECT_EQ(5, kinds[FqRegistryKind::CoreService]);

    std::set<std::wstring> unregistered;
    for (int i = 0; i < FqClassCount; ++i)
        if (!FqFindRegistration(static_cast<FqClassId>(i)))
            unregistered.insert(g_fqClasses[i].name);
    // The 18 classes for which FqFindRegistration finds no row. Giving one of them a row means
    // taking it out here and raising a count above.
    const std::set<std::wstring> expected = {
        L"CActiveXContainer", L"CFqCoOleDropSource", L"CFqCoOleDataObject", L"CIEActiveXContainer",
        L"CFqCoFocusDraw", L"CRichEditHost", L"CFlashContainer", L"CIEUrlProtocol", L"CHTMLDocument2",
        L"CWebBrowser2", L"COPActiveXContainer", L"COPJvWebBrowserEvents", L"COPIEWndMsg", L"COPIEHost",
        L"CFqCoMenuWindow", L"CFqCoWinSBElement", L"CFqCoModeEdit", L"CFqCoModeNormal"};
    EXPECT_EQ(expected, unregistered);
}

TEST(ClassTable, KeysAndOrderOfSampleRows)
{
    const struct {
        int order;
        const wchar_t *cls;
        FqRegistryKind kind;
        const wchar_t *key;
    } cases[] = {
        {1, L"CCoFqEnvironment", FqRegistryKind::Object, L"{CAC71AA5-A400-456D-AAB0-31140CB11C97}"},
        {2, L"CCoFqEnvironmentMgr", FqRegistryKind::Service, L"{AD7C9A17-BD7E-466E-B662-2A794D8572EB}"},
        {3, L"CFqCoFqbaseMgr", FqRegistryKind::CoreService, L"{6C1F3073-19C0-47F5-AAC8-8F30381D1B73}"},
        {17, L"CFqCoElement", FqRegistryKind::Object, L"{A1767715-E4D9-464D-B62A-57142C58B9EE}"},
        {25, L"CFqCoButton", FqRegistryKind::Object, L"{70551436-19C4-4F25-BFC8-322D86AE1A9C}"},
        {89, L"CJvWinSBService", FqRegistryKind::CoreService, L"{05D9BCDE-1F72-4BD2-B09F-D2D71F232C65}"},
        {92, L"CFqCoMessageRoute", FqRegistryKind::Object, L"{7900EE1F-EB65-4CAE-97A9-B9065A97A375}"},
        {128, L"CFqCoXtmlMgr", FqRegistryKind::CoreService, L"{57F32685-8EC1-460F-9531-1E5D1BD6310E}"},
        {132, L"CFqCoMessageBox2", FqRegistryKind::Object, L"{965F1AFD-9A4B-4537-9682-8E0B099B6708}"},
    };
    for (const auto &c : cases) {
        // The order numbers start at 1 and the array at 0. The position is part of what is tested,
        // so a row inserted in the middle shifts the samples after it.
        const FqRegistrationRow &row = g_fqRegistrations[c.order - 1];
        EXPECT_STREQ(c.cls, g_fqClasses[row.cls].name) << c.order;
        EXPECT_EQ(c.kind, row.kind) << c.order;
        EXPECT_EQ(std::wstring(c.key), GuidText(row.key)) << c.order;
        // The addresses are compared: the lookup must return the row in the table itself, not an
        // equal one elsewhere.
        EXPECT_EQ(&row, FqFindRegistration(row.cls));
    }
}

TEST(ClassTable, FindClassByClsid)
{
    EXPECT_EQ(ClassNamed(L"CCoFqEnvironment"), FqFindClass(g_fqClasses[FqClass_CCoFqEnvironment].clsid));
    EXPECT_EQ(FqClass_CFqCoMessageBox2, FqFindClass(g_fqClasses[FqClass_CFqCoMessageBox2].clsid));
    // An interface id that is no class's CLSID gives -1, which is outside the range of ids.
    EXPECT_EQ(-1, FqFindClass(IID_IUnknown));
    // The lookups above would pass with any distinct CLSIDs. This one is held to its literal text.
    EXPECT_EQ(L"{7EB3F5C6-1B24-4FFF-B601-B62C764DB34E}", GuidText(g_fqClasses[FqClass_CCoFqEnvironment].clsid));
}

TEST(MimeTable, ExtensionsMapToTheirTypes)
{
    EXPECT_STREQ(L"image/jpeg", FqFindMimeType(L"jpe"));
    EXPECT_STREQ(L"image/jpeg", FqFindMimeType(L"jpeg"));
    EXPECT_STREQ(L"image/jpeg", FqFindMimeType(L"jpg"));
    // Not the type of the other JPEG extensions.
    EXPECT_STREQ(L"image/pipeg", FqFindMimeType(L"jfif"));
    EXPECT_STREQ(L"message/rfc822", FqFindMimeType(L"mht"));
    EXPECT_STREQ(L"message/rfc822", FqFindMimeType(L"mhtml"));
    EXPECT_STREQ(L"application/x-javascript", FqFindMimeType(L"js"));
    EXPECT_EQ(nullptr, FqFindMimeType(L"exe"));
    // The lookup is case-sensitive: "jpg" is found and "JPG" is not, so a caller has to lower the
    // case first.
    EXPECT_EQ(nullptr, FqFindMimeType(L"JPG"));
    EXPECT_EQ(nullptr, FqFindMimeType(nullptr));
}
