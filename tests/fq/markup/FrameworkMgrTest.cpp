// The framework manager and the platform configuration: sections handed to their services in order,
// only the first of a section, colours, failures of the file, and the popup list. The xtml manager's
// two tables are checked through the window markup the configuration names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fq/FqFrameworkApi.h"
#include "mirrane/JvExtensionFramework.h"
#include "FqWin.h"

#include "MarkupFakes.h"
#include "MarkupTestSupport.h"

namespace {

// The type-definition service's loader face, recording the documents it is handed.
class TypedefLoaderFake : public IFqTypedefLoader {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IFqTypedefLoader || iid == IID_IFqTypedefMgr) {
            // Only the loader is ever called; the service GUID is answered so GetService hands it out.
            *out = static_cast<IFqTypedefLoader *>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    // The counter never deletes anything, because the object lives on the test's stack. It starts
    // at 1 for the test's own hold.
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    // The loader is called directly through its interface, so the IDispatch calls by name are all
    // declined.
    STDMETHOD(GetTypeInfoCount)(UINT *) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(LoadTypedefs)(BSTR path) override
    {
        // Goes into the same list that themes and configs are recorded in, which lets one
        // comparison check the order across services.
        Calls().push_back(L"typedef:" + Text(path));
        return S_OK;
    }
    ULONG refs = 1;
};

// Fetches the framework manager for each test and starts with an empty call list. Load passes a
// file path to LoadPlatformConfig, and the fakes' records in Calls() show what the manager did
// with the sections.
class FrameworkMgr : public MarkupFixture {
protected:
    void SetUp() override
    {
        MarkupFixture::SetUp();
        Calls().clear();
        framework = Service<IFqbaseMgr>(IID_IFqbaseMgr);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use the
        // pointer without checking it.
        ASSERT_TRUE(framework);
    }
    void TearDown() override
    {
        framework = nullptr;
        // The sections test replaces the typedef service and then withdraws it with null.
        // Restoring it here puts the shipped typedefs back for later tests.
        ProvideShippedTypedefs();
        MarkupFixture::TearDown();
    }
    HRESULT Load(const std::wstring &path) { return framework->LoadPlatformConfig(CJvBSTR(path.c_str())); }

    atl::CComPtr<IFqbaseMgr> framework;
};

// The order is the manager's, not the file's: typedefs come first, then themes, then configs,
// although the file lists them the other way round. The second themes section adds nothing, and a
// typedef without a file attribute causes no call.
TEST_F(FrameworkMgr, SectionsGoToTheirServicesInOrderAndOnlyTheFirstOfEachCounts)
{
    TypedefLoaderFake loader;
    Util::Fq::ProvideService(IID_IFqTypedefMgr, &loader);
    const std::wstring config = Write(L"platform.xml",
                                      "<?xml version='1.0'?><platform>"
                                      "<windows><xtml window='w' file='m.xtml|main'/></windows>"
                                      "<configs><config file='c1.xml'/><config file='c2.xml'/></configs>"
                                      "<themes><theme file='t1.xml'/><theme file='t2.xml'/></themes>"
                                      "<themes><theme file='ignored.xml'/></themes>"
                                      "<typedefs><typedef file='d1.xml'/><typedef/></typedefs>"
                                      "<colorinfo color='rgb(255,0,0)'/><fs name='x' path='y' type='z'/>"
                                      "</platform>");
    ASSERT_EQ(S_OK, Load(config));
    // Theme records carry the core name after an "@". Typedef and config records have only the
    // file.
    const std::wstring core = L"@" + m_core;
    EXPECT_EQ((std::vector<std::wstring>{L"typedef:d1.xml", L"theme:t1.xml" + core, L"theme:t2.xml" + core,
                                         L"config:c1.xml", L"config:c2.xml"}),
              Calls());
    // A COLORREF keeps red in its low byte, so rgb(255,0,0) reads back as 0x000000FF.
    COLORREF color = 0;
    framework->GetBaseColor(&color);
    EXPECT_EQ(0x000000FFu, color);

    // Applied again: the files are handed over again.
    Calls().clear();
    // A repeated load of the same file is not skipped: one typedef, two themes and two configs
    // make five calls again.
    ASSERT_EQ(S_OK, Load(config));
    EXPECT_EQ(5u, Calls().size());
    // The loader is a local object, so the service must stop pointing to it before the test
    // returns.
    Util::Fq::ProvideService(IID_IFqTypedefMgr, nullptr);
}

// The order of the cases matters, since the manager keeps its colour from one load to the next.
// For rgb(0,128,255), green gives 128 << 8 = 0x8000 and blue 255 << 16 = 0xFF0000, together
// 0x00FF8000. The last two texts do not parse, so they still expect that value.
TEST_F(FrameworkMgr, BaseColours)
{
    struct Case {
        const char *text;
        COLORREF expected;
    } cases[] = {{"FF0000", 0x000000FF}, {"rgb(0,128,255)", 0x00FF8000}, {"red", 0x00FF8000}, {"", 0x00FF8000}};
    for (const Case &c : cases) {
        // Each file has a second colorinfo that would give 0x0000FF00. It is not used even when
        // the first one does not parse.
        const std::wstring config =
            Write(L"colour.xml", std::string("<?xml version='1.0'?><platform><colorinfo color='") + c.text +
                                     "'/><colorinfo color='00FF00'/></platform>");
        ASSERT_EQ(S_OK, Load(config)) << c.text;
        COLORREF color = 0;
        framework->GetBaseColor(&color);
        EXPECT_EQ(c.expected, color) << "'" << c.text << "': a value that does not parse keeps the colour";
    }
}

// The third file is well-formed XML with a usable themes section, but under another root. The
// empty call list shows that its theme is not handed over.
TEST_F(FrameworkMgr, AFileThatCannotBeReadOrConvertedIsAFailureAndAppliesNothing)
{
    struct Case {
        const char *what;
        std::string text; // empty: no file
    } cases[] = {
        {"missing", ""},
        {"not XML", "<platform><themes>"},
        {"another root", "<?xml version='1.0'?><settings><themes><theme file='t.xml'/></themes></settings>"},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case has a file name of its own, so the log check cannot be met by a message from
        // an earlier case.
        const std::wstring name = L"broken" + std::to_wstring(n++) + L".xml";
        const std::wstring path = c.text.empty() ? Path(name) : Write(name, c.text);
        Calls().clear();
        EXPECT_EQ(E_FAIL, Load(path)) << c.what;
        EXPECT_TRUE(Calls().empty()) << c.what;
        EXPECT_TRUE(Logged({path})) << c.what << ": the log names the file";
    }
    EXPECT_EQ(E_FAIL, framework->ParseConfig(nullptr, nullptr));
    EXPECT_EQ(E_FAIL, framework->SetSysResPath(CJvBSTR(L"C:\\res")));
    CJvBSTR prefix;
    EXPECT_EQ(S_OK, framework->GetSysResPrefix(&prefix));
    EXPECT_STREQ(L"sysres:", prefix.GetString());
}

// The right edge of each file's frame, 1, 2 or 3, tells which file a lookup ended in.
TEST_F(FrameworkMgr, WindowTablesOfThePlatformAndTheSkin)
{
    const char head[] = "<?xml version='1.0'?><xtml>";
    const std::wstring plain = Write(L"plain.xtml", std::string(head) + "<Frame name='main' rect='0,0,1,1'/></xtml>");
    const std::wstring skinned = Write(L"skinned.xtml", std::string(head) + "<Frame name='main' rect='0,0,2,2'/></xtml>");
    const std::wstring other = Write(L"other.xtml", std::string(head) + "<Frame name='main' rect='0,0,3,3'/></xtml>");
    const std::wstring plainName = plain + L"|main";
    ASSERT_EQ(S_OK, Load(Write(L"platform.xml", "<?xml version='1.0'?><platform><windows>"
                                                "<xtml window='main' file='" +
                                                    std::string(plainName.begin(), plainName.end()) +
                                                    "'/><xtml file='no window'/></windows></platform>")));
    atl::CComPtr<IFqXtmlMgr> xtml = Service<IFqXtmlMgr>(IID_IFqXtmlMgr);
    ASSERT_TRUE(xtml);
    // Returns -1 for a failure at any step, which none of the three files can give. It is written
    // -1L because both returns of the lambda must deduce the same type, and RECT's right is a
    // LONG.
    auto right = [&](const std::wstring &name) {
        atl::CComPtr<IJvData> node, props;
        RECT r = {};
        if (FAILED(xtml->GetXtmlMetadata(CJvBSTR(name.c_str()), &node)) || !node ||
            FAILED(node->GetData(L"properties", &props)) || FAILED(props->GetBinary(L"rect", &r, sizeof(r), nullptr)))
            return -1L;
        return r.right;
    };
    EXPECT_EQ(1, right(plainName)) << "no skin entry: the name itself";
    // The lookup takes two steps. The platform table leads from the file name to the window id
    // "main", and the skin table leads from that id to the skin's file, so asking for the plain
    // name gives 2.
    xtml->SetSkinWindow(CJvBSTR(L"main"), CJvBSTR((skinned + L"|main").c_str()));
    EXPECT_EQ(2, right(plainName)) << "the skin's file for the window";
    xtml->SetSkinWindow(CJvBSTR(L"main"), CJvBSTR((other + L"|main").c_str()));
    EXPECT_EQ(3, right(plainName)) << "a later skin entry replaces the earlier";
    // The entry stays in the skin table but its file does not exist, so the answer comes from the
    // plain file again.
    xtml->SetSkinWindow(CJvBSTR(L"main"), CJvBSTR(Path(L"missing.xtml").c_str()));
    EXPECT_EQ(1, right(plainName)) << "a skin file that fails falls back to the name";
    // A working skin entry is put back first. Without it the 1 after clearing could just as well
    // come from the fallback tested above.
    xtml->SetSkinWindow(CJvBSTR(L"main"), CJvBSTR((skinned + L"|main").c_str()));
    EXPECT_EQ(S_OK, xtml->ClearSkinWindows());
    EXPECT_EQ(1, right(plainName)) << "cleared: the name itself";
    EXPECT_EQ(-1, right(L"main")) << "a window id is no markup name";
}

// Starts with the answers of an empty list, then follows one list through its changes: a, b, a
// after the adds, b, a after the first removal, and empty at the end. Removing what is not there
// gives S_FALSE, not an error, while an index out of range gives E_FAIL.
TEST_F(FrameworkMgr, PopupsKeepDuplicatesAndRemoveTheFirst)
{
    atl::CComPtr<IFqPopupWin> none;
    EXPECT_EQ(E_FAIL, framework->GetPopupAt(0, &none));
    EXPECT_EQ(S_FALSE, framework->ForwardToActiveWindow(1)) << "no main popup";
    atl::CComPtr<IJvArray> popups;
    ASSERT_EQ(S_OK, framework->GetPopups(&popups));
    EXPECT_EQ(0, popups->GetCount());
    EXPECT_EQ(S_FALSE, framework->RemovePopup(nullptr));

    // The popup class is not built: window elements stand in. The list uses only slots that
    // IFqPopupWin shares with IFqWin, which it continues (references, the window handle).
    atl::CComPtr<IFqWin> first, second;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqWin, IID_IFqWin, reinterpret_cast<void **>(&first)));
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqWin, IID_IFqWin, reinterpret_cast<void **>(&second)));
    IFqPopupWin *a = reinterpret_cast<IFqPopupWin *>(first.p); // borrowed
    IFqPopupWin *b = reinterpret_cast<IFqPopupWin *>(second.p); // borrowed
    EXPECT_EQ(S_OK, framework->AddPopup(a));
    EXPECT_EQ(S_OK, framework->AddPopup(b));
    EXPECT_EQ(S_OK, framework->AddPopup(a));
    EXPECT_EQ(S_OK, framework->SetActivePopup(a));
    EXPECT_EQ(S_OK, framework->RemovePopup(a)) << "only the first entry goes";
    // Emptied before it is filled again, because CComPtr's address-of operator expects a null
    // pointer and would let the held reference be overwritten.
    popups = nullptr;
    ASSERT_EQ(S_OK, framework->GetPopups(&popups));
    EXPECT_EQ(2, popups->GetCount());
    atl::CComPtr<IFqPopupWin> at0, at1, at2;
    EXPECT_EQ(S_OK, framework->GetPopupAt(0, &at0));
    EXPECT_EQ(b, at0.p);
    EXPECT_EQ(S_OK, framework->GetPopupAt(1, &at1));
    EXPECT_EQ(a, at1.p);
    // With two entries left, 2 is the first index past the end. Both failing calls can share one
    // pointer because it stays null.
    EXPECT_EQ(E_FAIL, framework->GetPopupAt(2, &at2));
    EXPECT_EQ(E_FAIL, framework->GetPopupAt(-1, &at2));
    atl::CComPtr<IFqPopupWin> found;
    EXPECT_EQ(E_FAIL, framework->FindPopupByHwnd(reinterpret_cast<HWND>(0x1234), &found)) << "no such window";
    // This takes the second entry of the popup that was added twice, so each add needs a removal
    // of its own.
    EXPECT_EQ(S_OK, framework->RemovePopup(a));
    EXPECT_EQ(S_OK, framework->RemovePopup(b));
    EXPECT_EQ(S_FALSE, framework->RemovePopup(b));
    EXPECT_EQ(S_OK, framework->RepaintAllWindows());
    at0 = at1 = nullptr;
    popups = nullptr;
    first->Destroy();
    second->Destroy();
}

} // namespace

namespace {

// A popup listener written for the test, entered with the platform's extension service.
class PopupListener : public IJvPopupListenerAgent {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IJvPopupListenerAgent)
            return E_NOINTERFACE;
        *out = static_cast<IJvPopupListenerAgent *>(this);
        AddRef();
        return S_OK;
    }
    // Counts without deleting, as the listeners are locals of the test. The test reads the counter
    // at the end to see that all references were returned.
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    STDMETHOD(OnPopupAdded)(IUnknown *popup) override
    {
        // A record is the listener's tag, a sign for added or removed, and whether a popup came
        // with it: "a+p" means listener a was told of an added popup that was not null.
        calls.push_back(std::string(tag) + "+" + (popup ? "p" : "0"));
        // The failure has a use: the second listener must still be told after the first has
        // returned it.
        return E_FAIL; // ignored
    }
    STDMETHOD(OnPopupRemoved)(IUnknown *popup) override
    {
        calls.push_back(std::string(tag) + "-" + (popup ? "p" : "0"));
        return S_OK;
    }
    const char *tag = "";
    ULONG refs = 1;
    // Shared by all listeners, so the order between them shows in one list. It outlives the
    // objects, which is why the test clears it first.
    static std::vector<std::string> calls;
};
std::vector<std::string> PopupListener::calls;

} // namespace

TEST_F(FrameworkMgr, PopupListenersAreToldOfEveryPopupAddedAndRemoved)
{
    PopupListener::calls.clear();
    PopupListener first, second;
    first.tag = "a";
    second.tag = "b";
    // The two ids differ only in their last byte. Each agent is entered under its own id, so
    // removing one leaves the other in place.
    const GUID idA = {0x50B0F001u, 1, 2, {3, 4, 5, 6, 7, 8, 9, 1}};
    const GUID idB = {0x50B0F001u, 1, 2, {3, 4, 5, 6, 7, 8, 9, 2}};
    ASSERT_EQ(S_OK, Util::Extension::AddServiceAgent(SID_JvPopupListener, idA, &first, nullptr));
    ASSERT_EQ(S_OK, Util::Extension::AddServiceAgent(SID_JvPopupListener, idB, &second, nullptr));
    atl::CComPtr<IFqWin> window;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqWin, IID_IFqWin, reinterpret_cast<void **>(&window)));
    IFqPopupWin *popup = reinterpret_cast<IFqPopupWin *>(window.p); // borrowed; see above
    framework->AddPopup(popup);
    framework->RemovePopup(popup);
    // The popup is already gone, so nobody is told. The list below has four entries, two listeners
    // times one add and one removal, and they are called in the order they were entered.
    EXPECT_EQ(S_FALSE, framework->RemovePopup(popup));
    EXPECT_EQ((std::vector<std::string>{"a+p", "b+p", "a-p", "b-p"}), PopupListener::calls);
    Util::Extension::RemoveServiceAgent(SID_JvPopupListener, idA);
    // With the first listener removed, another add and removal bring just "b+p" and "b-p".
    framework->AddPopup(popup);
    framework->RemovePopup(popup);
    EXPECT_EQ((std::vector<std::string>{"a+p", "b+p", "a-p", "b-p", "b+p", "b-p"}), PopupListener::calls);
    Util::Extension::RemoveServiceAgent(SID_JvPopupListener, idB);
    // A count of 1 is the test's own hold. Anything higher would mean that the service still
    // refers to a listener about to leave scope.
    EXPECT_EQ(1u, first.refs);
    EXPECT_EQ(1u, second.refs);
    window->Destroy();
}
