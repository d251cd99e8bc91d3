// The Flash element in a window built from markup: its error mode (no player, one too old, one
// without a version) with its cursor, tip, picture, background and download click, and its player
// mode against our stand-in for the Flash control (registered under the player's ProgID and class for
// the test's run only): the player's properties, its input, its painting and its repaint gate.
#include "WebTestSupport.h"

#include "ControlsTestSupport.h"
#include "atl/ComBSTR.h"
#include "fq/FqFrameMsg.h"
#include "web/CFqCoFlash.h"
#include "web/CFqFlash.h"

namespace {

const CLSID kPlayerClass = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const wchar_t kPlayerProgId[] = L"ShockwaveFlash.ShockwaveFlash";
const COLORREF kWindowColour = RGB(0x20, 0x40, 0x60);
const COLORREF kPictureColour = RGB(0xC0, 0x10, 0x80);
const COLORREF kNoPlayerColour = 0xF5E29D;
const int kFlashLeft = 20, kFlashTop = 20;

std::vector<std::wstring> g_opened;
BOOL RecordOpen(LPCWSTR url)
{
    g_opened.push_back(url ? url : L"");
    return TRUE;
}

std::string Markup(const std::wstring &picture, const char *extra)
{
    std::string path(picture.begin(), picture.end());
    return std::string("<Win name='main' rect='0,0,300,200'>"
                       "<background><Brush clrFrom='#204060' clrTo='#204060'/></background><children>"
                       "<Flash name='flash' rect='20,20,220,170' errtip='Install the player' errpic='") +
           path + "' " + extra + "/></children></Win>";
}

class FlashElement : public MarkupWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        m_classes.reset(new TestControlClasses());
        m_picture = WriteSolidBmp(L"fq_web_errpic.bmp", 24, 16, kPictureColour);
        g_opened.clear();
        CFqFlash::SetUrlOpener(&RecordOpen);
    }
    void TearDown() override
    {
        MarkupWindowFixture::TearDown();
        CFqFlash::SetUrlOpener(nullptr);
        DeleteFileW(m_picture.c_str());
        m_server.reset();
        m_progId.reset();
        m_classes.reset();
        OleUninitialize();
    }
    // The player's class registered with a server file (null: not registered), and the ProgID naming
    // the stand-in.
    void Install(const wchar_t *server)
    {
        // The previous registration goes first: its removal would take the new one's keys with it.
        m_progId.reset();
        m_server.reset();
        m_server.reset(server ? new RegisteredServer(kPlayerClass, ProgramFolder() + server) : nullptr);
        m_progId.reset(new RegisteredProgId(kPlayerProgId, CLSID_TestFlashControl));
    }
    void OpenFlash(const char *extra = "")
    {
        Open(Markup(m_picture, extra).c_str(), 300, 200);
        m_flash = Find<IFqFlash>(L"flash");
        ASSERT_TRUE(m_flash);
    }
    // The markup's tree built and its element found, its window not yet created.
    void BuildFlash(const char *extra)
    {
        atl::CComPtr<IFqElement> root;
        ASSERT_EQ(S_OK, m_scope.Build(Markup(m_picture, extra).c_str(), &root));
        root->QueryInterface(IID_IFqWin, reinterpret_cast<void **>(&m_win));
        ASSERT_TRUE(m_win);
        m_flash = Find<IFqFlash>(L"flash");
        ASSERT_TRUE(m_flash);
    }
    // The built tree's window created and shown, as the host does after building.
    void CreateWindowNow()
    {
        ASSERT_EQ(S_OK, m_win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"controls", kLeft, kTop, 300, 200,
                                         nullptr, nullptr));
        m_win->GetHwnd(&m_hwnd);
        ASSERT_TRUE(m_hwnd);
        SetCursorPos(900, 900);
        PumpMessages();
    }
    // The element made and attached to the shown window that exists already.
    void AttachFlash()
    {
        Open("<Win name='main' rect='0,0,300,200'><background><Brush clrFrom='#204060' clrTo='#204060'/>"
             "</background></Win>",
             300, 200);
        ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqFlash, m_flash));
        RECT rect = {kFlashLeft, kFlashTop, 220, 170};
        m_flash->put_rect(rect);
        ASSERT_EQ(S_OK, m_flash->AttachTo(m_win, nullptr));
        PumpMessages();
    }
    CFqFlash &Impl() { return static_cast<CFqCoFlash *>(m_flash.p)->GetImpl(); }
    // Routes one frame message to the element as the window would.
    template <class T>
    LRESULT Send(T &record, BOOL *continueRoute = nullptr)
    {
        BOOL handled = FALSE, go = TRUE;
        LRESULT result = 77;
        atl::CComPtr<IFqFrame> frame;
        frame.QueryFrom(m_flash);
        Impl().HandleFrameMsg(frame, FqBaseArg(&record), &handled, &result, &go);
        if (continueRoute)
            *continueRoute = go;
        return result;
    }

    std::unique_ptr<TestControlClasses> m_classes;
    std::unique_ptr<RegisteredServer> m_server;
    std::unique_ptr<RegisteredProgId> m_progId;
    std::wstring m_picture;
    atl::CComPtr<IFqFlash> m_flash;
};

} // namespace

TEST_F(FlashElement, ErrorModeWithoutAUsablePlayer)
{
    const struct {
        const char *what;
        const wchar_t *server;
    } cases[] = {{"no player registered", nullptr},
                 {"player 7", L"FakeCtl700.dll"},
                 {"player without a version resource", L"FakeCtlNoVer.dll"},
                 {"player file missing", L"NoSuchPlayer.dll"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Install(c.server);
        ASSERT_NO_FATAL_FAILURE(OpenFlash("downloadurl='http://example.test/player'"));
        EXPECT_FALSE(Impl().Site());
        EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), Impl().GetCursorHandle());
        atl::CComBSTR tip;
        m_flash->get_toolTip(&tip.m_str);
        EXPECT_STREQ(L"Install the player", tip.m_str);
        // The kept background, the picture at (2, 2) in its own size.
        const int x0 = kFlashLeft, y0 = kFlashTop;
        EXPECT_EQ(kPictureColour, Pixel(x0 + 2, y0 + 2));
        EXPECT_EQ(kPictureColour, Pixel(x0 + 25, y0 + 17));
        EXPECT_EQ(kNoPlayerColour, Pixel(x0 + 26, y0 + 18));
        EXPECT_EQ(kNoPlayerColour, Pixel(x0 + 1, y0 + 1));
        EXPECT_EQ(kNoPlayerColour, Pixel(x0 + 150, y0 + 100));
        const RECT picture = Impl().ErrorPictureRect();
        EXPECT_EQ(2, picture.left);
        EXPECT_EQ(26, picture.right);
        EXPECT_EQ(18, picture.bottom);
        // Player operations answer that there is none.
        LONG colour = 0;
        EXPECT_EQ(E_NOINTERFACE, m_flash->get_backgroundColor(&colour));
        EXPECT_EQ(static_cast<LONG>(kNoPlayerColour), colour);
        EXPECT_EQ(E_NOINTERFACE, m_flash->put_movie(atl::CComBSTR(L"x.swf")));
        atl::CComPtr<IDispatch> player;
        EXPECT_EQ(E_FAIL, m_flash->get_flash(&player.p));
        EXPECT_EQ(E_NOINTERFACE, m_flash->SetHost(nullptr));
        // A click opens the download address once.
        Click(x0 + 100, y0 + 100);
        Click(x0 + 100, y0 + 100);
        EXPECT_EQ((std::vector<std::wstring>{L"http://example.test/player", L"http://example.test/player"}), g_opened);
        g_opened.clear();
        MarkupWindowFixture::TearDown();
    }
}

TEST_F(FlashElement, ErrorModeBackgroundsKeysAndAnEmptyAddress)
{
    Install(nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenFlash("backgroundColor='-1'"));
    EXPECT_EQ(kWindowColour, Pixel(kFlashLeft + 150, kFlashTop + 100)) << "-1 leaves the background unpainted";
    EXPECT_EQ(E_NOINTERFACE, m_flash->put_backgroundColor(RGB(0, 0, 255)));
    EXPECT_EQ(RGB(0, 0, 255), Pixel(kFlashLeft + 150, kFlashTop + 100)) << "kept for the error mode";
    Click(kFlashLeft + 100, kFlashTop + 100);
    EXPECT_TRUE(g_opened.empty()) << "no address, nothing opened";

    // Without a windowless player key and character messages are swallowed.
    tagKeyArg key;
    FqInitFrameMsg(&key, FQMSG_KEYDOWN);
    key.dwVirtualKey = 'A';
    EXPECT_EQ(0, Send(key));
    tagCharArg ch;
    FqInitFrameMsg(&ch, FQMSG_CHAR);
    ch.dwChar = 'a';
    EXPECT_EQ(0, Send(ch));
}

TEST_F(FlashElement, APlayerIsMadeInEitherOrderOfTreeAndWindow)
{
    // A host builds its tree, then creates the window; the element waits for the window and hands the
    // player what it was given meanwhile. Attached into a window that exists, it makes it at once.
    const struct {
        const char *what;
        bool treeFirst;
    } orders[] = {{"tree built before its window", true}, {"attached to a window that exists", false}};
    const std::vector<std::wstring> variables = {L"level=3", L"name=ann"};
    for (const auto &order : orders) {
        SCOPED_TRACE(order.what);
        Install(L"FakeCtl800.dll");
        TestControl::last = nullptr;
        if (order.treeFirst) {
            ASSERT_NO_FATAL_FAILURE(BuildFlash(
                "movie='C:\\movies\\intro.swf' backgroundColor='1193046' downloadurl='http://example.test/player'"));
            EXPECT_TRUE(Impl().AwaitsWindow());
            EXPECT_FALSE(TestControl::last) << "no player without a window";
            EXPECT_FALSE(Impl().Windowless());
            // What is given before the window is kept and read back.
            EXPECT_EQ(S_OK, m_flash->SetVariable(atl::CComBSTR(L"level"), atl::CComBSTR(L"3")));
            EXPECT_EQ(S_OK, m_flash->SetVariable(atl::CComBSTR(L"name"), atl::CComBSTR(L"ann")));
            atl::CComBSTR kept;
            EXPECT_EQ(S_OK, m_flash->get_movie(&kept.m_str));
            EXPECT_STREQ(L"C:\\movies\\intro.swf", kept.m_str);
            LONG colour = 0;
            EXPECT_EQ(S_OK, m_flash->get_backgroundColor(&colour));
            EXPECT_EQ(0x123456, colour);
            ASSERT_NO_FATAL_FAILURE(CreateWindowNow());
        } else {
            ASSERT_NO_FATAL_FAILURE(AttachFlash());
            m_flash->put_downloadurl(atl::CComBSTR(L"http://example.test/player"));
            EXPECT_FALSE(Impl().AwaitsWindow());
            ASSERT_TRUE(TestControl::last) << "made at the attach";
            EXPECT_EQ(S_OK, m_flash->put_movie(atl::CComBSTR(L"C:\\movies\\intro.swf")));
            EXPECT_EQ(S_OK, m_flash->put_backgroundColor(0x123456));
            EXPECT_EQ(S_OK, m_flash->SetVariable(atl::CComBSTR(L"level"), atl::CComBSTR(L"3")));
            EXPECT_EQ(S_OK, m_flash->SetVariable(atl::CComBSTR(L"name"), atl::CComBSTR(L"ann")));
        }
        EXPECT_FALSE(Impl().AwaitsWindow());
        TestControl *player = TestControl::last;
        ASSERT_TRUE(player);
        EXPECT_TRUE(player->windowless);
        EXPECT_EQ(L"transparent", player->wmode);
        EXPECT_TRUE(Impl().Windowless());
        EXPECT_TRUE(Impl().PaintsPlayer());
        EXPECT_EQ(L"C:\\movies\\intro.swf", player->movie);
        EXPECT_EQ(0x123456, player->backgroundColor);
        EXPECT_EQ(variables, player->variables);
        EXPECT_EQ((std::vector<std::wstring>{L"/:0", L"/:0"}), player->frameCalls);
        atl::CComPtr<IDispatch> flash;
        EXPECT_EQ(S_OK, m_flash->get_flash(&flash.p));
        EXPECT_TRUE(flash);
        // Placed over the element, painted, and the click is the movie's, not a download.
        const RECT placed = player->position;
        EXPECT_EQ(kFlashLeft, placed.left);
        EXPECT_EQ(kFlashTop, placed.top);
        EXPECT_EQ(kTestControlColor, Pixel(kFlashLeft + 100, kFlashTop + 75));
        player->messages.clear();
        Click(kFlashLeft + 100, kFlashTop + 75);
        EXPECT_TRUE(g_opened.empty());
        EXPECT_NE(player->messages.end(), std::find(player->messages.begin(), player->messages.end(),
                                                    static_cast<UINT>(WM_LBUTTONDOWN)));
        m_flash = nullptr;
        MarkupWindowFixture::TearDown();
    }
}

TEST_F(FlashElement, PlayerModeDrivesTheStandIn)
{
    Install(L"FakeCtl800.dll");
    ASSERT_NO_FATAL_FAILURE(AttachFlash());
    m_flash->put_downloadurl(atl::CComBSTR(L"http://example.test/player"));
    ASSERT_TRUE(Impl().Site());
    ASSERT_TRUE(Impl().Windowless());
    EXPECT_TRUE(Impl().PaintsPlayer());
    TestControl *player = TestControl::last;
    ASSERT_TRUE(player);
    EXPECT_EQ(TestControlKind::Flash, player->kind);
    EXPECT_TRUE(player->windowless);
    EXPECT_EQ(L"transparent", player->wmode);

    // The movie as a plain file path, the background and the variables through the player.
    ASSERT_EQ(S_OK, m_flash->put_movie(atl::CComBSTR(L"C:\\movies\\intro.swf")));
    EXPECT_EQ(L"C:\\movies\\intro.swf", player->movie);
    atl::CComBSTR movie;
    EXPECT_EQ(S_OK, m_flash->get_movie(&movie.m_str));
    EXPECT_STREQ(L"C:\\movies\\intro.swf", movie.m_str);
    EXPECT_EQ(S_OK, m_flash->put_backgroundColor(0x123456));
    LONG colour = 0;
    EXPECT_EQ(S_OK, m_flash->get_backgroundColor(&colour));
    EXPECT_EQ(0x123456, colour);
    EXPECT_EQ(S_OK, m_flash->SetVariable(atl::CComBSTR(L"level"), atl::CComBSTR(L"3")));
    EXPECT_EQ(std::vector<std::wstring>{L"level=3"}, player->variables);
    EXPECT_EQ(std::vector<std::wstring>{L"/:0"}, player->frameCalls);
    atl::CComPtr<IDispatch> flash;
    EXPECT_EQ(S_OK, m_flash->get_flash(&flash.p));
    EXPECT_TRUE(flash);
    // Scripts see the element through its proxy, whose "flash" is the player.
    atl::CComPtr<IDispatch> proxy;
    ASSERT_EQ(S_OK, m_flash->GetScriptObject(&proxy.p));
    ASSERT_TRUE(proxy);
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(L"flash");
    ASSERT_EQ(S_OK, proxy->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
    VARIANT value;
    VariantInit(&value);
    DISPPARAMS none = {};
    ASSERT_EQ(S_OK, proxy->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr));
    EXPECT_EQ(VT_DISPATCH, V_VT(&value));
    EXPECT_TRUE(atl::IsSameObject(V_DISPATCH(&value), flash));
    VariantClear(&value);

    // The player's view painted over the kept background; a click is the player's, not a download.
    EXPECT_EQ(kTestControlColor, Pixel(kFlashLeft + 100, kFlashTop + 75));
    player->messages.clear();
    Click(kFlashLeft + 100, kFlashTop + 75);
    EXPECT_TRUE(g_opened.empty());
    ASSERT_GE(player->messages.size(), 2u);
    EXPECT_NE(player->messages.end(), std::find(player->messages.begin(), player->messages.end(),
                                                static_cast<UINT>(WM_LBUTTONDOWN)));
    EXPECT_NE(player->messages.end(), std::find(player->messages.begin(), player->messages.end(),
                                                static_cast<UINT>(WM_LBUTTONUP)));
}

TEST_F(FlashElement, PlayerInputAndTheRepaintGate)
{
    Install(L"FakeCtl800.dll");
    ASSERT_NO_FATAL_FAILURE(AttachFlash());
    TestControl *player = TestControl::last;
    ASSERT_TRUE(player && Impl().Windowless());
    RECT window = {};
    GetWindowRect(m_hwnd, &window);

    // A left press stays with the movie; the other mouse messages travel on.
    const struct {
        DWORD id;
        UINT message;
        BOOL continues;
    } mouse[] = {{FQMSG_LBUTTONDOWN, WM_LBUTTONDOWN, FALSE},
                 {FQMSG_RBUTTONDOWN, WM_RBUTTONDOWN, TRUE},
                 {FQMSG_MOUSEMOVE, WM_MOUSEMOVE, TRUE},
                 {FQMSG_LBUTTONUP, WM_LBUTTONUP, TRUE},
                 {FQMSG_RBUTTONUP, WM_RBUTTONUP, TRUE},
                 {FQMSG_LDBLCLICK, WM_LBUTTONDBLCLK, TRUE}};
    for (const auto &m : mouse) {
        player->messages.clear();
        tagMouseButtonDownArg record; // the point is in the same words for every mouse shape
        FqInitFrameMsg(&record, m.id);
        record.x = window.left + kFlashLeft + 30;
        record.y = window.top + kFlashTop + 40;
        BOOL go = TRUE;
        Send(record, &go);
        EXPECT_EQ(m.continues, go) << m.id;
        ASSERT_EQ(1u, player->messages.size()) << m.id;
        EXPECT_EQ(m.message, player->messages[0]);
    }
    const struct {
        DWORD id;
        UINT message;
    } keys[] = {{FQMSG_KEYDOWN, WM_KEYDOWN}, {FQMSG_KEYUP, WM_KEYUP}, {FQMSG_SYSKEYDOWN, WM_SYSKEYDOWN},
                {FQMSG_SYSKEYUP, WM_SYSKEYUP}};
    for (const auto &k : keys) {
        player->messages.clear();
        tagKeyArg key;
        FqInitFrameMsg(&key, k.id);
        key.dwVirtualKey = VK_F10;
        Send(key);
        ASSERT_EQ(1u, player->messages.size());
        EXPECT_EQ(k.message, player->messages[0]);
    }
    player->messages.clear();
    tagControlArg focus;
    FqInitFrameMsg(&focus, FQMSG_FOCUSCHANGE);
    focus.dwValue = 1;
    Send(focus);
    focus.dwValue = 0;
    Send(focus);
    EXPECT_EQ((std::vector<UINT>{WM_SETFOCUS, WM_KILLFOCUS}), player->messages);

    // A hidden element keeps the player's repaint requests from the window until shown again.
    Repaint();
    ValidateRect(m_hwnd, nullptr);
    m_flash->put_hidden(TRUE);
    PumpMessages();
    ValidateRect(m_hwnd, nullptr);
    player->RequestRepaint();
    EXPECT_FALSE(GetUpdateRect(m_hwnd, nullptr, FALSE));
    m_flash->put_hidden(FALSE);
    PumpMessages();
    ValidateRect(m_hwnd, nullptr);
    player->RequestRepaint();
    EXPECT_TRUE(GetUpdateRect(m_hwnd, nullptr, FALSE));
}
