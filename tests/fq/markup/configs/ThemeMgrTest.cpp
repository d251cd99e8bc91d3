/*
 * Tests the theme manager by writing small XML documents to a temporary directory, loading them
 * and reading values back by dotted path (namespace, group, entry). The fixture gives a test its
 * own manager, directory and log capture; the usual path is Write, then Parse, then Value. Later
 * loads go into the same manager, which is how overwriting, references, group bases and change
 * announcements are checked. Failures are checked through the log as well, and since reading
 * closes the log, AssertTexts or Lines comes after the calls whose lines matter. The last test
 * uses the process-wide service instead of the fixture's manager.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <tuple>
#include <vector>

#include "atl/ComBSTR.h"
#include "atl/ComObject.h"
#include "atl/ComPtr.h"
#include "markup/CFqCoThemeMgr.h"

#include "LogCapture.h"
#include "TestDispatchObject.h"
#include "TestFiles.h"
#include "XmlNodeListSteps.h"

namespace {

typedef std::tuple<std::wstring, std::wstring, std::wstring> Announcement; // name, value, type

// Listeners live on the test's stack while the manager holds counted references to them, so a
// subscription has to end before its listener goes out of scope. A refs of 1 means that nobody but
// the test holds it.
class RecordingListener : public TestStackDispatch<IFqThemeValueListener, &IID_IFqThemeValueListener> {
public:
    STDMETHOD(OnThemeValueChanged)(BSTR name, BSTR value, BSTR type) override
    {
        heard.emplace_back(name ? name : L"", value ? value : L"", type ? type : L"");
        return S_OK;
    }
    std::vector<Announcement> heard;
};

class ThemeMgr : public LogCapture {
protected:
    void SetUp() override
    {
        LogCapture::SetUp();
        CoInitialize(nullptr);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test programs running at the same time out of each other's
        // directory. Tests of one process reuse the path, which TearDown empties and removes.
        files = std::wstring(temp) + L"fq_themes_" + std::to_wstring(GetCurrentProcessId());
        // The result is not checked, so a directory left by an earlier run is simply used again.
        CreateDirectoryW(files.c_str(), nullptr);
        atl::CComObject<CFqCoThemeMgr> *created = nullptr;
        ASSERT_EQ(S_OK, atl::CComObject<CFqCoThemeMgr>::CreateInstance(&created));
        themes = created; // the reference
    }
    // Undoes SetUp in reverse: the manager goes while COM is still initialized, and the log
    // capture ends last, so it covers the manager's destruction too.
    void TearDown() override
    {
        themes.Release();
        fqtest::RemoveTree(files);
        CoUninitialize();
        LogCapture::TearDown();
    }

    std::wstring Write(const wchar_t *name, const std::string &xml)
    {
        std::wstring path = files + L"\\" + name;
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // this method returns a path.
        EXPECT_TRUE(fqtest::WriteFileBytes(path, xml));
        return path;
    }

    // The default namespace matters only for a document whose root names none.
    HRESULT Parse(const std::wstring &path, LPCWSTR defaultNamespace = L"core")
    {
        return themes->ParseThemeGroup(atl::CComBSTR(path.c_str()), atl::CComBSTR(defaultNamespace));
    }

    // The text at the path, or "<E_FAIL>"-style text for a failure.
    std::wstring Value(LPCWSTR path)
    {
        atl::CComBSTR out;
        HRESULT hr = themes->GetThemeValue(atl::CComBSTR(path), &out);
        // A null text and an empty one both read as "" here; only a failed call gives "<failed>".
        // Tests use this to tell a namespace or group, which has empty text, from a path that does
        // not resolve.
        if (FAILED(hr))
            return L"<failed>";
        return out.m_str ? std::wstring(out.m_str) : std::wstring();
    }

    // The texts of the "Assert" lines logged so far; read once per test (reading closes the log).
    std::vector<std::string> AssertTexts()
    {
        std::vector<std::string> texts;
        for (const auto &line : Lines()) {
            // The fourth field names the kind of line and the last one holds its text. The size
            // test keeps shorter lines from being indexed past their end.
            if (line.size() > 3 && line[3] == "Assert")
                texts.push_back(line.back());
        }
        return texts;
    }

    std::wstring files;
    atl::CComPtr<CFqCoThemeMgr> themes;
};

// Each entry stands for one reading rule: "text" has only the attribute, "back" has the attribute
// and a child, "rich" has two children and no attribute. The Other elements, one among the values
// and one among the groups, must be passed over without failing the load.
const char kColours[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                        "<Theme namespace=\"ui\">\n"
                        "  <TG name=\"colours\">\n"
                        "    <TV name=\"text\" type=\"color\" value=\"#112233\"/>\n"
                        "    <TV name=\"back\" type=\"color\" value=\"#445566\"><Value>ignored</Value></TV>\n"
                        "    <TV name=\"rich\" type=\"xml\"><Value>first</Value><Value><b>bold</b> tail</Value></TV>\n"
                        "    <Other name=\"skipped\" type=\"x\" value=\"y\"/>\n"
                        "  </TG>\n"
                        "  <Other name=\"group\"/>\n"
                        "</Theme>\n";

TEST_F(ThemeMgr, ReadsValuesFromAttributesAndValueChildrenAndResolvesEveryLevelOfThePath)
{
    ASSERT_EQ(S_OK, Parse(Write(L"colours.xml", kColours)));
    EXPECT_EQ(L"#112233", Value(L"ui.colours.text"));
    EXPECT_EQ(L"#445566", Value(L"ui.colours.back")) << "the attribute wins over Value children";
    EXPECT_EQ(L"<b>bold</b> tail", Value(L"ui.colours.rich")) << "the last Value child's inner markup";
    EXPECT_EQ(L"#112233", Value(L"..ui..colours.text.")) << "empty pieces are skipped";
    // Namespaces and groups are nodes too, with empty text.
    EXPECT_EQ(L"", Value(L"ui"));
    EXPECT_EQ(L"", Value(L"ui.colours"));
    // In order: two paths without any piece, an unknown entry, an element that is not a TV, the
    // caller's default namespace (unused, since the document names "ui"), an element that is not a
    // TG, and a namespace in the wrong case.
    for (LPCWSTR missing : {L"", L"...", L"ui.colours.none", L"ui.colours.skipped", L"core.colours.text",
                            L"ui.group", L"UI.colours.text"})
        EXPECT_EQ(L"<failed>", Value(missing)) << missing;
    BSTR untouched = nullptr;
    EXPECT_EQ(E_FAIL, themes->GetThemeValue(nullptr, &untouched));
    // The path "ui" resolves, so this failure comes from the null out pointer alone.
    EXPECT_EQ(E_FAIL, themes->GetThemeValue(atl::CComBSTR(L"ui"), nullptr));
}

// A theme group of many values, each with a value child as well, is read in node-list steps that grow
// with the values, not with their square (a list read by index walks from the first child).
TEST_F(ThemeMgr, AGroupOfManyValuesIsReadInStepsThatGrowWithTheValues)
{
    // Two sizes show the growth. The bound is 4 steps a value, 800 and 3200; walking from the
    // first child for each index would take about 200*199/2 = 19900 and 800*799/2 = 319600 steps.
    for (int count : {200, 800}) {
        std::string xml = "<Theme namespace='ui'><TG name='many'>";
        for (int i = 0; i < count; ++i)
            xml += "<TV name='v" + std::to_string(i) + "' type='text'><Value>" + std::to_string(i) + "</Value></TV>";
        xml += "</TG></Theme>";
        const std::wstring path = Write(L"many.xml", xml);
        // Installed after the file is written and before the parse whose steps are counted; a new
        // object is made for each size.
        XmlNodeListSteps steps;
        ASSERT_TRUE(steps.Installed());
        ASSERT_EQ(S_OK, Parse(path));
        // The last entry, v199 or v799, holds its own index as text, so reading it shows that the
        // load reached the end of the list.
        EXPECT_EQ(std::to_wstring(count - 1), Value((L"ui.many.v" + std::to_wstring(count - 1)).c_str()));
        EXPECT_LE(XmlNodeListSteps::Steps(), 4LL * count) << count << " values";
    }
}

TEST_F(ThemeMgr, ADocumentWithoutNamespaceGoesUnderTheCallersDefaultAndLoadingAgainOverwritesOnlyWhatItNames)
{
    ASSERT_EQ(S_OK, Parse(Write(L"a.xml", "<Theme><TG name=\"g\"><TV name=\"a\" type=\"t\" value=\"1\"/>"
                                          "<TV name=\"b\" type=\"t\" value=\"2\"/></TG></Theme>"),
                          L"mycore"));
    EXPECT_EQ(L"1", Value(L"mycore.g.a"));
    // This document names its namespace itself, so Parse's default "core" plays no part and the
    // values land beside the first document's. Only "b" is named again: it becomes 20 while "a"
    // keeps 1.
    ASSERT_EQ(S_OK, Parse(Write(L"b.xml", "<Theme namespace=\"mycore\"><TG name=\"g\">"
                                          "<TV name=\"b\" type=\"t\" value=\"20\"/></TG></Theme>")));
    EXPECT_EQ(L"1", Value(L"mycore.g.a"));
    EXPECT_EQ(L"20", Value(L"mycore.g.b"));
}

TEST_F(ThemeMgr, ReferencesAreFollowedAndACycleOrAMissingTargetFailsWithACycleLogged)
{
    // The type is spelled REF, Ref and ref to show that its case does not matter. "alias2" takes
    // two hops, through "alias" to "base", and gives "red".
    ASSERT_EQ(S_OK, Parse(Write(L"refs.xml", "<Theme namespace=\"n\"><TG name=\"g\">"
                                             "<TV name=\"base\" type=\"color\" value=\"red\"/>"
                                             "<TV name=\"alias\" type=\"REF\" value=\"n.g.base\"/>"
                                             "<TV name=\"alias2\" type=\"Ref\" value=\"n.g.alias\"/>"
                                             "<TV name=\"ping\" type=\"ref\" value=\"n.g.pong\"/>"
                                             "<TV name=\"pong\" type=\"ref\" value=\"n.g.ping\"/>"
                                             "<TV name=\"self\" type=\"ref\" value=\"n.g.self\"/>"
                                             "<TV name=\"dangling\" type=\"ref\" value=\"n.g.gone\"/>"
                                             "</TG></Theme>")));
    EXPECT_EQ(L"red", Value(L"n.g.alias2"));
    EXPECT_EQ(L"<failed>", Value(L"n.g.ping"));
    EXPECT_EQ(L"<failed>", Value(L"n.g.self"));
    EXPECT_EQ(L"<failed>", Value(L"n.g.dangling"));
    std::vector<std::string> asserts = AssertTexts();
    const std::string file = Utf8(files + L"\\refs.xml");
    // The chain starts and ends with the path that was asked for, so "ping" shows three names and
    // "self" two. The comparison takes in the whole list, hence "dangling" must not have logged an
    // Assert line.
    EXPECT_EQ((std::vector<std::string>{
                  "CFqCoThemeMgr::GetThemeValue| reference cycle: n.g.ping -> n.g.pong -> n.g.ping (closed in " + file + ")",
                  "CFqCoThemeMgr::GetThemeValue| reference cycle: n.g.self -> n.g.self (closed in " + file + ")"}),
              asserts)
        << "a missing target is no cycle";
}

TEST_F(ThemeMgr, AGroupWithABaseRefersToTheBaseEntriesUntilItSetsItsOwn)
{
    ASSERT_EQ(S_OK, Parse(Write(L"base.xml", "<Theme namespace=\"n\">"
                                             "<TG name=\"plain\"><TV name=\"a\" type=\"t\" value=\"A\"/>"
                                             "<TV name=\"b\" type=\"t\" value=\"B\"/></TG>"
                                             "<TG name=\"dark\" base=\"n.plain\"><TV name=\"b\" type=\"t\" value=\"dark B\"/></TG>"
                                             "<TG name=\"lost\" base=\"n.nothing\"><TV name=\"c\" type=\"t\" value=\"C\"/></TG>"
                                             "</Theme>")));
    // "dark" sets only "b" itself; its "a" comes from "plain".
    EXPECT_EQ(L"A", Value(L"n.dark.a"));
    EXPECT_EQ(L"dark B", Value(L"n.dark.b"));
    EXPECT_EQ(L"C", Value(L"n.lost.c")) << "a base that does not resolve is ignored";
    // The base's later change shows through the reference.
    ASSERT_EQ(S_OK, Parse(Write(L"base2.xml", "<Theme namespace=\"n\"><TG name=\"plain\">"
                                              "<TV name=\"a\" type=\"t\" value=\"A2\"/></TG></Theme>")));
    // The second document does not mention "dark", so a value copied from the base at load time
    // would still read "A" here.
    EXPECT_EQ(L"A2", Value(L"n.dark.a"));
}

struct MalformedCase {
    const char *document;
    const char *logged; // a fragment of the log line
};

TEST_F(ThemeMgr, AMalformedDocumentStopsAtItsFirstBadGroupKeepsWhatCameBeforeAndLogsFileAndNode)
{
    // Each document has a good group, a faulty one and a sound one after it. The faults are a
    // group without a name, then a value without a name, without a type, without any value, and
    // with only an empty Value child. The logged node path uses the element's tag where the name
    // is absent (n.TG, n.bad.TV) and the name once it is known (n.bad.w).
    const MalformedCase cases[] = {
        {"<Theme namespace=\"n\"><TG name=\"good\"><TV name=\"v\" type=\"t\" value=\"1\"/></TG>"
         "<TG><TV name=\"w\" type=\"t\" value=\"2\"/></TG><TG name=\"after\"><TV name=\"x\" type=\"t\" value=\"3\"/></TG></Theme>",
         "n.TG has no \"name\""},
        {"<Theme namespace=\"n\"><TG name=\"good\"><TV name=\"v\" type=\"t\" value=\"1\"/></TG>"
         "<TG name=\"bad\"><TV type=\"t\" value=\"2\"/></TG><TG name=\"after\"><TV name=\"x\" type=\"t\" value=\"3\"/></TG></Theme>",
         "n.bad.TV has no \"name\""},
        {"<Theme namespace=\"n\"><TG name=\"good\"><TV name=\"v\" type=\"t\" value=\"1\"/></TG>"
         "<TG name=\"bad\"><TV name=\"w\" value=\"2\"/></TG><TG name=\"after\"><TV name=\"x\" type=\"t\" value=\"3\"/></TG></Theme>",
         "n.bad.w has no \"type\""},
        {"<Theme namespace=\"n\"><TG name=\"good\"><TV name=\"v\" type=\"t\" value=\"1\"/></TG>"
         "<TG name=\"bad\"><TV name=\"w\" type=\"t\"/></TG><TG name=\"after\"><TV name=\"x\" type=\"t\" value=\"3\"/></TG></Theme>",
         "n.bad.w has no value"},
        {"<Theme namespace=\"n\"><TG name=\"good\"><TV name=\"v\" type=\"t\" value=\"1\"/></TG>"
         "<TG name=\"bad\"><TV name=\"w\" type=\"t\"><Value/></TV></TG><TG name=\"after\"><TV name=\"x\" type=\"t\" value=\"3\"/></TG></Theme>",
         "n.bad.w has no value"},
    };
    int index = 0;
    for (const MalformedCase &c : cases) {
        // A file name for each case, bad0.xml to bad4.xml, lets the log check below tell which
        // document the line is about.
        std::wstring name = L"bad" + std::to_wstring(index++) + L".xml";
        ASSERT_EQ(E_FAIL, Parse(Write(name.c_str(), c.document))) << c.document;
        EXPECT_EQ(L"1", Value(L"n.good.v")) << c.document;
        // The group after the faulty one is well formed, so its absence shows that loading stopped
        // and did not just skip the bad group.
        EXPECT_EQ(L"<failed>", Value(L"n.after.x")) << c.document;
        std::vector<std::string> asserts = AssertTexts();
        ASSERT_EQ(1u, asserts.size()) << c.document;
        EXPECT_NE(std::string::npos, asserts[0].find(c.logged)) << asserts[0];
        EXPECT_NE(std::string::npos, asserts[0].find(Utf8(name) + ": ")) << asserts[0];
        // Reading closed the log, so the capture is restarted for the next case. The calls are
        // qualified to reach only the base class; the fixture's own TearDown would also release
        // the manager and remove the directory.
        LogCapture::TearDown();
        LogCapture::SetUp();
    }
}

TEST_F(ThemeMgr, AMissingFileOrAnotherRootFailsWithALogLine)
{
    EXPECT_EQ(E_FAIL, Parse(files + L"\\none.xml"));
    // The root's name is compared with its case: "theme" is refused although its content would
    // load under "Theme". Nothing of it is kept, so the namespace "n" does not resolve afterwards.
    EXPECT_EQ(E_FAIL, Parse(Write(L"root.xml", "<theme namespace=\"n\"><TG name=\"g\"/></theme>")));
    EXPECT_EQ(L"<failed>", Value(L"n"));
    std::vector<std::string> asserts = AssertTexts();
    ASSERT_EQ(2u, asserts.size());
    EXPECT_NE(std::string::npos, asserts[0].find("none.xml: document cannot be loaded")) << asserts[0];
    EXPECT_NE(std::string::npos, asserts[1].find("root.xml: theme is not a theme document")) << asserts[1];
    // Comes after the log has been read, so whatever this call logs is not part of the two lines
    // counted above.
    EXPECT_EQ(E_FAIL, themes->ParseThemeGroup(nullptr, nullptr));
}

TEST_F(ThemeMgr, ASuccessfulLoadLogsItsStartupTime)
{
    std::wstring path = Write(L"perf.xml", kColours);
    ASSERT_EQ(S_OK, Parse(path));
    auto lines = Lines();
    // Exactly one line in all, so the load logged no Assert line either. The field count is
    // asserted before fields 3, 7 and 8 are indexed.
    ASSERT_EQ(1u, lines.size());
    ASSERT_EQ(10u, lines[0].size());
    EXPECT_EQ("Perf.Summary.Startup", lines[0][3]);
    EXPECT_EQ("CFqCoThemeMgr::ParseThemeGroup", lines[0][7]);
    EXPECT_EQ(Utf8(path), lines[0][8]);
}

TEST_F(ThemeMgr, AValueReadFromADocumentReachesTheSubscribersOfItsFullPathOnly)
{
    // The first load comes before the subscriptions because Subscribe refuses a path that does not
    // resolve yet.
    ASSERT_EQ(S_OK, Parse(Write(L"v1.xml", kColours)));
    RecordingListener full, other, group;
    ASSERT_EQ(S_OK, themes->Subscribe(atl::CComBSTR(L"ui.colours.text"), &full));
    ASSERT_EQ(S_OK, themes->Subscribe(atl::CComBSTR(L"ui.colours.back"), &other));
    ASSERT_EQ(S_OK, themes->Subscribe(atl::CComBSTR(L"ui.colours"), &group));
    EXPECT_EQ(2u, full.refs) << "a subscription holds a reference";

    ASSERT_EQ(S_OK, Parse(Write(L"v2.xml", "<Theme namespace=\"ui\"><TG name=\"colours\">"
                                           "<TV name=\"text\" type=\"color\" value=\"#000000\"/></TG>"
                                           "<TG name=\"other\"><TV name=\"text\" type=\"color\" value=\"#ffffff\"/></TG>"
                                           "</Theme>")));
    // The second document sets "text" in two groups, but only ui.colours.text is subscribed to.
    // The listeners on the sibling entry and on the group itself hear nothing.
    ASSERT_EQ(1u, full.heard.size()) << "the same entry name in another group is not this path";
    // The announcement carries the entry's own name, "text", not the path subscribed to.
    EXPECT_EQ(Announcement(L"text", L"#000000", L"color"), full.heard[0]);
    EXPECT_TRUE(other.heard.empty());
    EXPECT_TRUE(group.heard.empty());

    // A subscription by a path written with empty pieces names the same entry.
    RecordingListener spelled;
    ASSERT_EQ(S_OK, themes->Subscribe(atl::CComBSTR(L"ui..colours.text"), &spelled));
    ASSERT_EQ(S_OK, Parse(Write(L"v3.xml", "<Theme namespace=\"ui\"><TG name=\"colours\">"
                                           "<TV name=\"text\" type=\"color\" value=\"#010101\"/></TG></Theme>")));
    // One announcement from v2.xml and one from v3.xml; the new listener heard only the latter.
    EXPECT_EQ(2u, full.heard.size());
    ASSERT_EQ(1u, spelled.heard.size());
    EXPECT_EQ(Announcement(L"text", L"#010101", L"color"), spelled.heard[0]);
    // The manager lives until TearDown, so it has to let go of these stack objects before the test
    // returns.
    themes->UnsubscribeAll(&full);
    themes->UnsubscribeAll(&other);
    themes->UnsubscribeAll(&group);
    themes->UnsubscribeAll(&spelled);
}

TEST_F(ThemeMgr, SubscriptionsArePairsOfAResolvingPathAndAListener)
{
    ASSERT_EQ(S_OK, Parse(Write(L"s.xml", kColours)));
    RecordingListener a, b;
    atl::CComBSTR text(L"ui.colours.text"), back(L"ui.colours.back");
    EXPECT_EQ(E_FAIL, themes->Subscribe(text, nullptr));
    EXPECT_EQ(E_FAIL, themes->Subscribe(atl::CComBSTR(L"ui.colours.none"), &a));
    EXPECT_EQ(E_FAIL, themes->Subscribe(atl::CComBSTR(L""), &a));
    EXPECT_EQ(S_OK, themes->Subscribe(text, &a));
    EXPECT_EQ(E_FAIL, themes->Subscribe(text, &a)) << "the pair exists";
    EXPECT_EQ(S_OK, themes->Subscribe(back, &a));
    EXPECT_EQ(S_OK, themes->Subscribe(text, &b));
    // The test's own reference plus one for each path: 1 + 2 = 3. Unsubscribing from "text" brings
    // it to 2, and UnsubscribeAll to 1.
    EXPECT_EQ(3u, a.refs);

    EXPECT_EQ(E_FAIL, themes->Unsubscribe(text, nullptr));
    EXPECT_EQ(S_OK, themes->Unsubscribe(text, &a));
    EXPECT_EQ(E_FAIL, themes->Unsubscribe(text, &a));
    EXPECT_EQ(2u, a.refs);
    EXPECT_EQ(S_OK, themes->UnsubscribeAll(&a));
    EXPECT_EQ(1u, a.refs);
    // A null listener is accepted and removes nobody: b still has its subscription, as its count
    // of 2 shows.
    EXPECT_EQ(S_OK, themes->UnsubscribeAll(nullptr));
    EXPECT_EQ(2u, b.refs);
    // Removes by path instead of by listener, whoever subscribed; a null path also succeeds.
    EXPECT_EQ(S_OK, themes->ClearSubscriptions(text));
    EXPECT_EQ(1u, b.refs);
    EXPECT_EQ(S_OK, themes->ClearSubscriptions(nullptr));
    EXPECT_EQ(S_OK, themes->Reserved());

    // Destroying the manager releases what it still holds.
    EXPECT_EQ(S_OK, themes->Subscribe(text, &b));
    // Releases the fixture's only reference while b is still in scope. TearDown's own Release then
    // finds an empty pointer.
    themes.Release();
    EXPECT_EQ(1u, b.refs);
}

TEST_F(ThemeMgr, IsOneProcessWideServiceReachedByItsGetter)
{
    // Asks the getter twice and compares the pointers; the manager made by the fixture is not
    // involved.
    atl::CComPtr<IFqThemeMgr> first, second;
    ASSERT_TRUE(Util::Fq::GetThemeMgr(&first));
    ASSERT_TRUE(Util::Fq::GetThemeMgr(&second));
    EXPECT_EQ(first.p, second.p);
    EXPECT_FALSE(Util::Fq::GetThemeMgr(nullptr));
}

} // namespace
