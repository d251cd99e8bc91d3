// The skin manager over the skin folders of skin_fixture: colour info in both notations against the
// base colour, the config agents' and the xtml manager's skin tables, skin files kept inside the skin
// folder, replacement images, failures, the empty skin and the listeners.
#include <gtest/gtest.h>

#include <functional>
#include <wctype.h>
#include <string>
#include <vector>

#include "atl/ComBSTR.h"
#include "fq/FqFrameworkApi.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqSkinApi.h"
#include "markup/CFqCoSkinMgr.h"
#include "runtime/FqSkinState.h"

#include "MarkupFakes.h"
#include "MarkupTestSupport.h"
#include "XmlNodeListSteps.h"

namespace {

// Written without a leading '#'. As bytes it is 51, 102, 153. kBlueTriple, kRedTriple and the row
// "base" of the colour test are all worked out against it, so a change here means recalculating
// them.
const char kBaseColour[] = "336699";
// The triples are fractions of 255, where one byte step is about 0.0039. This tolerance absorbs
// floating-point rounding but still fails on a result that is one step off.
const double kTolerance = 1e-12;

// Builds the absolute path of one fixture skin from the source directory baked in at build time.
// With the source directory "/src" and the skin "blue" the result is
// Z:\src\tests\fq\markup\skin_fixture\blue. The path is widened character by character, which
// holds for plain ASCII paths.
std::wstring FixtureFolder(const std::wstring &skin)
{
    std::string source = FQ_SOURCE_DIR;
    std::wstring folder = L"Z:" + std::wstring(source.begin(), source.end()) + L"\\tests\\fq\\markup\\skin_fixture\\" + skin;
    for (wchar_t &c : folder)
        if (c == L'/')
            c = L'\\';
    return folder;
}

// Differences between the skin colour and the base colour, not a colour itself. Saturation and
// lightness are byte differences over 255. The hue difference counts double: for blue, 153 - 149 =
// 4 becomes 8/255.
struct Triple {
    double h, s, l;
};

Triple SkinTriple()
{
    // Starts at zero, so a getter that writes nothing reads as the identity triple instead of
    // stack garbage.
    Triple t = {};
    Util::Fq::GetSkinColorizeInfo(t.h, t.s, t.l);
    return t;
}

void ExpectTriple(const Triple &expected, const Triple &got, const std::string &what)
{
    EXPECT_NEAR(expected.h, got.h, kTolerance) << what;
    EXPECT_NEAR(expected.s, got.s, kTolerance) << what;
    EXPECT_NEAR(expected.l, got.l, kTolerance) << what;
}

// HSL bytes of 2B5797: 153, 142, 97; of the base colour 336699: 149, 127, 102.
const Triple kBlueTriple = {8.0 / 255, 15.0 / 255, -5.0 / 255};
// rgb(200,40,40): 0, 170, 120; its hue difference lies beyond -1 and is clamped.
const Triple kRedTriple = {-1.0, 43.0 / 255, 18.0 / 255};
// Expected both for a skin whose colour equals the base colour and when no skin is loaded.
const Triple kIdentity = {0, 0, 0};

// The brush colour of a window's markup node, without its alpha.
DWORD ColourOf(IJvData *node)
{
    // Stays 0 when the node has no properties or no clrFrom, so a missing brush reads as black.
    // The markup in these tests therefore uses colours other than black, such as #010101.
    DWORD colour = 0;
    atl::CComPtr<IJvData> properties;
    if (SUCCEEDED(node->GetData(L"properties", &properties)) && properties)
        Util::Metadata::Get(properties, L"clrFrom", &colour);
    // A six-digit colour is stored as opaque, for example 0xFF2B5797; the mask leaves 0x2B5797 to
    // compare with the markup.
    return colour & 0x00FFFFFFu;
}

// Records what the manager tells it and can call back into the manager while being told. The
// objects are fixture members, not heap objects, so they must be unregistered before the fixture
// goes away.
class SkinListener : public TestStackDispatch<IFqSkinChangeListener, &IID_IFqSkinChangeListener> {
public:
    STDMETHOD(OnSkinChanged)() override
    {
        // The count and the flag are taken before the hook runs, so whatever the hook does to the
        // manager cannot change what this call recorded.
        ++told;
        changingWhenTold = Util::Fq::IsSkinChanging();
        if (onTold)
            onTold();
        return S_OK;
    }
    int told = 0;
    BOOL changingWhenTold = FALSE;
    // Empty unless a test sets it. Hooks may capture locals of the test body by reference, so they
    // must not run once that body has returned.
    std::function<void()> onTold;
};

class SkinMgr : public MarkupFixture {
protected:
    // Gives each test the same start: a known base colour, no skin and an empty call list. The
    // base colour goes in before the empty skin is loaded, and the call list is cleared last so
    // that nothing from the setup shows up in a test's expectations.
    void SetUp() override
    {
        MarkupFixture::SetUp();
        ASSERT_TRUE(Util::Fq::GetSkinMgr(&manager));
        ASSERT_TRUE(manager);
        // The framework's base colour, from a platform configuration of the platform core.
        atl::CComPtr<IFqbaseMgr> framework;
        ASSERT_TRUE(Util::Fq::GetFqbaseMgr(&framework));
        const std::wstring config =
            Write(L"platform.xml", std::string("<?xml version='1.0'?><platform><colorinfo color='") + kBaseColour +
                                       "'/></platform>");
        ASSERT_EQ(S_OK, framework->LoadPlatformConfig(CJvBSTR(config.c_str())));
        ASSERT_EQ(S_OK, manager->LoadSkin(atl::CComBSTR(L"")));
        Calls().clear();
    }
    // Undoes the registrations first, then the skin, then the call list. Loading the empty skin
    // tells listeners, so one that is still registered would run a hook whose captured locals
    // ended with the test body.
    void TearDown() override
    {
        // A removal takes out one entry, so the loop repeats until the manager reports that the
        // listener is unknown. A listener that stands in the vector twice is harmless: its second
        // turn fails on the first call.
        for (SkinListener *l : added)
            while (manager->RemoveListener(l) == S_OK) {
            }
        manager->LoadSkin(atl::CComBSTR(L""));
        manager = nullptr;
        Calls().clear();
        MarkupFixture::TearDown();
    }
    // The xtml manager of the platform core, whose skin table the skin manager fills.
    atl::CComPtr<IFqXtmlMgr> PlatformXtml()
    {
        atl::CComBSTR core;
        Util::Fq::GetPlatformCoreName(&core);
        atl::CComPtr<IFqXtmlMgr> xtml;
        Util::Fq::GetService(IID_IFqXtmlMgr, core, reinterpret_cast<void **>(&xtml));
        return xtml;
    }
    // Every log line so far, one text (the log can be read once).
    std::string LogText()
    {
        // Keeps the last field of each log line and ends each entry with a line break, so a text
        // searched for cannot match across two entries.
        std::string text;
        for (const auto &fields : Lines())
            if (!fields.empty())
                text += fields.back() + "\n";
        return text;
    }
    HRESULT Load(const std::wstring &skin) { return manager->LoadSkin(atl::CComBSTR(FixtureFolder(skin).c_str())); }
    void Listen(SkinListener &l)
    {
        // A failed assertion leaves just this helper. The listener is then not noted in the
        // vector, which therefore holds successful registrations.
        ASSERT_EQ(S_OK, manager->AddListener(&l));
        added.push_back(&l);
    }
    // Returns the markup tree for a name of the form file|element, or null when the xtml manager
    // or the markup cannot be had. Callers assert on the result before reading a colour from it.
    atl::CComPtr<IJvData> Window(const std::wstring &name)
    {
        atl::CComPtr<IFqXtmlMgr> xtml = PlatformXtml();
        atl::CComPtr<IJvData> tree;
        if (!xtml || FAILED(xtml->GetXtmlMetadata(CJvBSTR(name.c_str()), &tree)))
            return nullptr;
        return tree;
    }

    atl::CComPtr<IFqSkinMgr> manager;
    // Plain pointers in order of registration, repeated when a listener was added twice. They hold
    // no reference; TearDown uses them to find what is still registered.
    std::vector<SkinListener *> added;
    // Outlive TearDown, which removes them before it changes the skin.
    SkinListener listener, first, second, third;
};

TEST_F(SkinMgr, ASkinFolderGivesItsColourConfigsAndWindows)
{
    // The platform's own markup for the window "main"; the skin's file stands in for it.
    const std::wstring own = Write(L"own.xtml", "<?xml version='1.0'?><xtml><Brush name='main' clrFrom='#010101'/></xtml>");
    atl::CComPtr<IFqXtmlMgr> xtml = PlatformXtml();
    ASSERT_TRUE(xtml);
    const std::wstring ownName = own + L"|main";
    // Ties the window name "main" to the platform's own markup. The skin names its replacement by
    // window, and this link lets a request for ownName be answered from the skin's file.
    xtml->SetXtmlWindow(CJvBSTR(L"main"), CJvBSTR(ownName.c_str()));
    atl::CComPtr<IJvData> before = Window(ownName);
    ASSERT_TRUE(before);
    EXPECT_EQ(0x010101u, ColourOf(before));

    Listen(listener);
    ASSERT_EQ(S_OK, Load(L"blue"));

    ExpectTriple(kBlueTriple, SkinTriple(), "hexadecimal colour against the base colour");
    // The order matters: the earlier configuration is reverted before the skin's files are handed
    // over, and these are applied only once both are in. The refused entries must leave no call
    // here, just a log line.
    const std::vector<std::wstring> expected = {L"applySkin:0", L"skinConfig:platformskin:look.xml",
                                                L"skinConfig:platformskin:extra.xml", L"applySkin:1"};
    EXPECT_EQ(expected, Calls()) << "revert, the skin's files in order, apply; entries leaving the folder refused";
    const std::string log = LogText();
    // One path climbs out with "..", one starts at another root and one is a window's markup file.
    // The log quotes each path as the skin wrote it.
    for (const wchar_t *refused : {L"..\\red\\skin-config.xml", L"OSRoot:C:\\windows\\win.ini", L"..\\..\\outside.xtml|main"})
        EXPECT_NE(std::string::npos, log.find("\"" + Utf8(refused) + "\" leaves the skin folder")) << Utf8(refused);

    atl::CComPtr<IJvData> skinned = Window(ownName);
    ASSERT_TRUE(skinned) << "the window's markup now comes from the skin";
    EXPECT_EQ(0x2B5797u, ColourOf(skinned));

    EXPECT_EQ(1, listener.told);
    EXPECT_TRUE(listener.changingWhenTold) << "listeners are told while the skin change runs";
    // The fixture path may contain capitals from the source directory, while the alias is stored
    // in lower case, so the expectation is lowered too.
    std::wstring folder = FixtureFolder(L"blue");
    for (wchar_t &c : folder)
        c = static_cast<wchar_t>(towlower(c));
    EXPECT_STREQ(folder.c_str(), FindPathAlias(L"PlatformSkin:").GetString()) << "the skin root's alias, lower-cased";
    EXPECT_FALSE(Util::Fq::IsSkinChanging()) << "the flag is restored afterwards";

    // Removing the skin: identity triple, the base configuration, the platform's own markup again.
    Calls().clear();
    ASSERT_EQ(S_OK, manager->LoadSkin(atl::CComBSTR(L"")));
    ExpectTriple(kIdentity, SkinTriple(), "no skin");
    // There is a revert but no applySkin:1, since the empty skin brings no configuration to apply.
    EXPECT_EQ(std::vector<std::wstring>{L"applySkin:0"}, Calls());
    EXPECT_EQ(2, listener.told) << "removing the skin is a skin change too";
    EXPECT_TRUE(FindPathAlias(L"platformskin:").IsEmpty());
    atl::CComPtr<IJvData> after = Window(ownName);
    // The same name gives the platform's colour again, so the skin's entry must be withdrawn on
    // removal and not merely hidden.
    ASSERT_TRUE(after);
    EXPECT_EQ(0x010101u, ColourOf(after));
}

// A skin configuration of many entries is read in node-list steps that grow with the entries, not with
// their square (a list read by index walks from the first child).
TEST_F(SkinMgr, ManyEntriesAreReadInStepsThatGrowWithTheEntries)
{
    // Two sizes with one bound per entry show linear growth. Each document holds count configs and
    // count windows, so 4 * count allows two steps per entry: 800 for 200 configs and 200 windows.
    // Walking from the first child for every index would need about 20,000 steps for one list of
    // 200.
    for (int count : {200, 800}) {
        // The test writes just the skin configuration. Neither w.xtml nor the config files it
        // names are created, so the load has to succeed without opening them.
        std::string xml = "<?xml version='1.0'?><skin><configs>";
        for (int i = 0; i < count; ++i)
            xml += "<config file='c" + std::to_string(i) + ".xml'/>";
        xml += "</configs><windows>";
        for (int i = 0; i < count; ++i)
            xml += "<xtml window='w" + std::to_string(i) + "' file='w.xtml|main'/>";
        xml += "</windows></skin>";
        const std::wstring folder = L"many" + std::to_wstring(count);
        Write(folder + L"\\skin-config.xml", xml);
        Calls().clear();
        // Created after the document is written and right before the load, so that it covers the
        // manager's own reading.
        XmlNodeListSteps steps;
        ASSERT_TRUE(steps.Installed());
        ASSERT_EQ(S_OK, manager->LoadSkin(atl::CComBSTR(Path(folder).c_str())));
        // For 200 entries this is 202 calls, which also proves that no entry was dropped to save
        // steps.
        EXPECT_EQ(size_t(count + 2), Calls().size()) << "revert, every configuration, apply";
        EXPECT_LE(XmlNodeListSteps::Steps(), 4LL * count) << count << " entries";
    }
}

TEST_F(SkinMgr, ColourInfoInBothNotationsAndWithoutAColour)
{
    // The rows form one sequence, and each starts from the state the previous one left. "nocolour"
    // appears twice for that reason: after "red" it must keep red's triple and after "base" the
    // identity. Reordering the rows changes what they expect.
    struct Case {
        const wchar_t *skin;
        Triple triple;
        // A COLORREF keeps red in its lowest byte, so the expectation is built with RGB() and not
        // written as a hexadecimal RRGGBB number.
        COLORREF colour; // what Util::Fq::GetSkinColor answers after it
        const char *what;
    } const cases[] = {
        {L"blue", kBlueTriple, RGB(0x2B, 0x57, 0x97), "RRGGBB"},
        {L"blue_rgb", kBlueTriple, RGB(43, 87, 151), "rgb(r,g,b) of the same colour"},
        {L"red", kRedTriple, RGB(200, 40, 40), "hue clamped to -1"},
        {L"nocolour", kRedTriple, RGB(200, 40, 40), "no usable colour: the previous skin colour stays"},
        {L"base", kIdentity, RGB(0x33, 0x66, 0x99), "the base colour itself"},
        {L"nocolour", kIdentity, RGB(0x33, 0x66, 0x99), "and stays again"},
    };
    for (const Case &c : cases) {
        Calls().clear();
        ASSERT_EQ(S_OK, Load(c.skin)) << c.what;
        ExpectTriple(c.triple, SkinTriple(), c.what);
        COLORREF colour = 0;
        EXPECT_TRUE(Util::Fq::GetSkinColor(&colour)) << c.what;
        EXPECT_EQ(c.colour, colour) << c.what;
        // Of these skins "blue" is the one whose configs reach the agents. "blue_rgb" follows it
        // directly, and even then no applySkin:0 is expected.
        if (std::wstring(c.skin) != L"blue") {
            EXPECT_TRUE(Calls().empty()) << c.what << ": without configs the config agents are left alone";
        }
    }
}

TEST_F(SkinMgr, ASkinThatCannotBeReadFailsAndTellsNobody)
{
    // Loaded before the listener registers and before the calls are cleared, so the counters below
    // start at zero while a real skin is in place to be kept.
    ASSERT_EQ(S_OK, Load(L"blue"));
    Listen(listener);
    Calls().clear();
    // Each folder is tried through the manager and through the export, which makes four failed
    // changes. None may tell the listener, reach the config agents or touch the triple.
    for (const wchar_t *skin : {L"broken", L"missing"}) {
            EXPECT_EQ(E_FAIL, Load(skin)) << skin;
            EXPECT_FALSE(Util::Fq::ChangeSkin(FixtureFolder(skin).c_str())) << skin << ": the export reports the failure";
    }
    EXPECT_EQ(0, listener.told);
    EXPECT_TRUE(Calls().empty());
    ExpectTriple(kBlueTriple, SkinTriple(), "the previous triple stays");
    EXPECT_FALSE(Util::Fq::IsSkinChanging());
    EXPECT_TRUE(Logged({L"skin-config.xml", L"not applied"}));

    // A good skin after the failures must load and tell the listener once, so a failed change
    // leaves nothing behind that blocks the next.
    EXPECT_TRUE(Util::Fq::ChangeSkin(FixtureFolder(L"red").c_str()));
    EXPECT_EQ(1, listener.told);
    EXPECT_TRUE(Util::Fq::ChangeSkin(L""));
}

TEST_F(SkinMgr, ReplacementImagesGoByFileNameOnly)
{
    // Filled beforehand to show that S_FALSE leaves the caller's string alone. Callers can keep
    // their original path when there is no replacement.
    atl::CComBSTR out(L"untouched");
    EXPECT_EQ(S_FALSE, manager->GetReplaceTexture(atl::CComBSTR(L"C:\\images\\badge.bmp"), &out)) << "no skin";
    EXPECT_STREQ(L"untouched", out.m_str);

    ASSERT_EQ(S_OK, Load(L"blue"));
    // Backslash, slash and alias colon all end the folder part, so each of these forms comes down
    // to badge.bmp. The answer is a path under the skin's alias, not a full path.
    for (const wchar_t *file : {L"C:\\images\\badge.bmp", L"D:/other/place/badge.bmp", L"platform:badge.bmp", L"badge.bmp"}) {
        atl::CComBSTR found;
        ASSERT_EQ(S_OK, manager->GetReplaceTexture(atl::CComBSTR(file), &found)) << file;
        EXPECT_STREQ(L"platformskin:ReplaceTexture\\badge.bmp", found.m_str) << file;
    }
    // Three ways to have no replacement: a name the skin has no image for, a last part that is
    // ".." and not a file, and an empty path.
    for (const wchar_t *file : {L"C:\\images\\missing.bmp", L"C:\\images\\..", L""}) {
        atl::CComBSTR found(L"untouched");
        EXPECT_EQ(S_FALSE, manager->GetReplaceTexture(atl::CComBSTR(file), &found)) << file;
        EXPECT_STREQ(L"untouched", found.m_str);
    }
}

// Works on the path text through a static function, so it needs neither the fixture nor a loaded
// skin.
TEST(SkinPaths, FilesStayUnderTheSkinRoot)
{
    const std::wstring root = L"platformskin:";
    // A relative file gets the root put in front. A root already present is matched in any letter
    // case and written back in the root's spelling, and the part after '|' is kept. Any ".." is
    // refused, even in sub\..\look.xml, which would end up inside the folder again. So is any
    // further colon, be it a drive, another alias or a stream.
    struct Case {
        const wchar_t *file;
        const wchar_t *path; // null: refused
    } const cases[] = {
        {L"look.xml", L"platformskin:look.xml"},
        {L"platformskin:look.xml", L"platformskin:look.xml"},
        {L"PlatformSkin:sub\\look.xml", L"platformskin:sub\\look.xml"},
        {L"main.xtml|main", L"platformskin:main.xtml|main"},
        {L"sub\\..\\look.xml", nullptr},
        {L"..\\look.xml", nullptr},
        {L"platformskin:..\\..\\look.xml", nullptr},
        {L"C:\\windows\\win.ini", nullptr},
        {L"OSRoot:C:\\x.xml", nullptr},
        {L"otherskin:look.xml", nullptr},
        {L"look.xml:stream", nullptr},
        {L"", nullptr},
    };
    for (const Case &c : cases) {
        CJvStringW path(L"untouched");
        BOOL ok = CFqCoSkinMgr::ToSkinPath(root, c.file, &path);
        // Compares the two as truth values, because the function answers with a BOOL and the table
        // marks a refusal by a null path.
        EXPECT_EQ(c.path != nullptr, ok != FALSE) << c.file;
        if (c.path) {
            EXPECT_STREQ(c.path, path.GetString()) << c.file;
        }
    }
}

TEST_F(SkinMgr, ListenersAreToldInOrderAndMayLeaveWhileTold)
{
    // Captured by reference in all three hooks. The third listener is still registered when the
    // test ends, so TearDown has to remove it before its own skin change.
    std::vector<int> order;
    first.onTold = [&] {
        order.push_back(1);
        manager->RemoveListener(&first);  // itself
        manager->RemoveListener(&third);  // one not reached yet: still told this time
    };
    second.onTold = [&] { order.push_back(2); };
    third.onTold = [&] { order.push_back(3); };
    Listen(first);
    Listen(second);
    Listen(third);
    Listen(second); // twice: told twice

    // Even with no skin loaded, the empty skin counts as a change and tells the listeners, so this
    // test needs no fixture folder.
    ASSERT_EQ(S_OK, manager->LoadSkin(atl::CComBSTR(L"")));
    // The list as it stood when the change began: first, second, third, second. The hook of the
    // first listener removes two of these entries, yet the round runs to its end.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 2}), order);
    order.clear();
    ASSERT_EQ(S_OK, manager->LoadSkin(atl::CComBSTR(L"")));
    EXPECT_EQ((std::vector<int>{2, 2}), order) << "the removals count from the next change";

    // The exports work on the same list as the manager's own methods: these calls take out entries
    // that were added through the manager. Each call removes one entry, and the third finds none
    // and fails.
    EXPECT_EQ(S_OK, Util::Fq::DelSkinChangeListener(&second));
    EXPECT_EQ(S_OK, Util::Fq::DelSkinChangeListener(&second)) << "added twice, removed twice";
    EXPECT_EQ(E_FAIL, Util::Fq::DelSkinChangeListener(&second));
    EXPECT_EQ(E_FAIL, Util::Fq::AddSkinChangeListener(nullptr));
    EXPECT_EQ(E_FAIL, manager->RemoveListener(nullptr));
    // Two additions and two removals leave the count at one. A higher number would mean a
    // reference that was not given back, a lower one a release too many.
    EXPECT_EQ(1u, second.refs) << "every reference the manager took went back";

    // Of a listener added twice its first entry goes: the others keep their order.
    Listen(third);
    Listen(second);
    Listen(third);
    EXPECT_EQ(S_OK, manager->RemoveListener(&third));
    order.clear();
    ASSERT_EQ(S_OK, manager->LoadSkin(atl::CComBSTR(L"")));
    // From third, second, third the first entry goes, leaving second, third. Removing the last
    // entry instead would give 3, 2.
    EXPECT_EQ((std::vector<int>{2, 3}), order);
}

} // namespace
