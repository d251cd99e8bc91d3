/*
 * Runs the Flash element through states that two members tell apart: without m_site it is
 * unattached or in error mode, with m_site and m_awaitsWindow the player is still to be made, and
 * with m_site alone its creation has been tried. AttachTo picks the state and EnsurePlayer ends
 * the waiting, so the accessors call it before they ask Player() for the interface. A movie,
 * colour or variable set while waiting is stored, and ApplyKeptSettings hands it on.
 * HandleFrameMsg turns input into window messages for m_windowless, and Paint draws the player or
 * the error picture. Uninit disconnects events before it closes the site.
 */
#include "CFqFlash.h"

#include "atl/ComBSTR.h"
#include "atl/ComVariant.h"
#include "atl/ConnectionPoint.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqFileApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "mirrane/JvFileSystem.h"
#include "mirrane/JvSysUtil.h"
#include "pentrix/Pentrix.h"
#include "runtime/FqDrawSupport.h"
#include "CFlashContainer.h"
#include "CFqDispatchHost.h"

namespace {

// The player's registered class and its published interface (dual).
const CLSID kFlashPlayerClass = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const IID kShockwaveFlash = {0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const wchar_t kPlayerProgId[] = L"ShockwaveFlash.ShockwaveFlash";
// Paint skips its background fill for this value, so whatever is already on the canvas stays under
// the movie.
const LONG kNoBackground = -1;
// One opener serves all instances of the element, so replacing it through SetUrlOpener affects
// them all.
CFqFlash::UrlOpener g_urlOpener = &Util::UrlBase::OpenUrlWithDefault;

// One call by member name; result may be null.
HRESULT CallByName(IDispatch *player, LPCWSTR name, WORD flags, VARIANT *args, UINT count, VARIANT *result)
{
    // Lets callers pass the result of Player() unchecked, as SetVariable does; they get a failure
    // code and no call is made.
    if (!player)
        return E_NOINTERFACE;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = player->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        return hr;
    // IDispatch requires the new value of a property put to be a named argument with this id.
    // Method calls and property reads carry no named arguments, so both the pointer and the count
    // stay empty for them.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params = {args, (flags & DISPATCH_PROPERTYPUT) ? &put : nullptr, count,
                         (flags & DISPATCH_PROPERTYPUT) ? 1u : 0u};
    return player->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
}

// The CComVariant owns a copy of the text and frees it on return, so the caller's string is not
// touched.
HRESULT PutText(IDispatch *player, LPCWSTR name, LPCWSTR text)
{
    atl::CComVariant value(text);
    return CallByName(player, name, DISPATCH_PROPERTYPUT, &value, 1, nullptr);
}

} // namespace

CFqFlash::CFqFlash()
    : m_paint(true), m_cookie(0), m_eventIid(IID_NULL), m_errorRect(), m_background(kNoPlayerBackground),
      m_awaitsWindow(false), m_backgroundKept(false), m_movieKept(false)
{
}

CFqFlash::~CFqFlash() {}

// Null puts the default opener back, so g_urlOpener can be called without a check.
void CFqFlash::SetUrlOpener(UrlOpener opener) { g_urlOpener = opener ? opener : &Util::UrlBase::OpenUrlWithDefault; }

bool CFqFlash::IsPlayerInstalled()
{
    const CJvStringW server = Util::Fq::GetInprocServerPath(kFlashPlayerClass);
    DWORD ms = 0, ls = 0;
    // The tests run left to right: without a registered server path no file version is read. The
    // major version sits in the high word of ms, so 8.0 gives 0x80000 and passes, while 7.9 gives
    // 0x70009 and does not.
    return server.GetLength() > 0 && Util::Fq::GetFileVersion(server, &ms, &ls) && ms >= kMinPlayerVersionMS;
}

atl::CComPtr<IDispatch> CFqFlash::Player() const
{
    // Asks the control for its Flash interface but holds it as IDispatch. That works because the
    // interface is dual, so its table begins with the IDispatch methods. Each failing step leaves
    // the pointer null, which callers take as "no player".
    atl::CComPtr<IDispatch> player;
    if (m_site) {
        atl::CComPtr<IUnknown> control;
        if (SUCCEEDED(m_site->GetObject(&control.p)) && control)
            player.QueryFrom(control, kShockwaveFlash);
    }
    return player;
}

HRESULT CFqFlash::ParseAttributes(IJvData *node)
{
    // The returned code is the base class's; what the setters below answer is dropped, so a setter
    // that fails does not fail the parse.
    HRESULT hr = CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Text(L"movie", [&](BSTR v) { put_movie(v); });
    read.Text(L"errpic", [&](BSTR v) { put_errpic(v); });
    read.Text(L"errtip", [&](BSTR v) { put_errtip(v); });
    read.Text(L"downloadurl", [&](BSTR v) { put_downloadurl(v); });
    read.Int(L"backgroundColor", [&](int v) { put_backgroundColor(v); });
    return hr;
}

RECT CFqFlash::ClientRectInWindow()
{
    // The padding is taken off each side. A window rectangle of (10, 20, 210, 120) with a padding
    // of 5 all round gives (15, 25, 205, 115).
    RECT window = GetWindowRectInternal();
    RECT padding = GetPaddingRect();
    return {window.left + padding.left, window.top + padding.top, window.right - padding.right,
            window.bottom - padding.bottom};
}

HRESULT CFqFlash::AttachTo(IFqElement *host, IJvData *metadata)
{
    m_cookie = 0;
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    if (FAILED(hr))
        return hr;
    put_config(atl::CComBSTR(L"flash"));
    put_client(TRUE);
    // Error mode returns before CreatePlayer, so m_site stays null. The other methods test exactly
    // that, and m_paint keeps its initial true, which lets Paint draw the error picture.
    if (!IsPlayerInstalled()) {
        SetCursorByName(atl::CComBSTR(L"hand"));
        // Calls the CFqFrame version because this class's own put_toolTip merely stores the text
        // while there is no site.
        CFqFrame::put_toolTip(atl::CComBSTR(m_errTip));
        put_ncHitTest(HTCLIENT);
        return S_OK;
    }
    // A tip set before the site existed was only stored by put_toolTip, so it is passed to the
    // frame here.
    if (m_toolTip.GetLength() > 0)
        CFqFrame::put_toolTip(atl::CComBSTR(m_toolTip));
    // Painting is off until PlacePlayer finds a windowless control. Without that interface Paint
    // draws nothing for the player.
    m_paint = false;
    hr = CreatePlayer();
    put_ncHitTest(HTCLIENT);
    return hr;
}

HRESULT CFqFlash::CreatePlayer()
{
    CLSID clsid;
    // The class is looked up before the site is created, so a missing registration leaves m_site
    // null. PlacePlayer looks it up again because it can run much later, from EnsurePlayer.
    if (FAILED(CLSIDFromProgID(kPlayerProgId, &clsid)))
        return E_FAIL;
    SetAuxFlag(TRUE); // the flag native and ActiveX hosts set
    if (FAILED(CFlashContainer::Create(&m_site.p)) || !m_site)
        return E_NOINTERFACE;
    HRESULT hr = PlacePlayer();
    if (hr == S_FALSE) {
        // Built with its tree before the window: the player is made once the window is there.
        m_awaitsWindow = true;
        return S_OK;
    }
    return hr;
}

bool CFqFlash::EnsurePlayer()
{
    // S_FALSE alone means the window is still missing. Any other answer, a failure included, ends
    // the waiting, so a failed creation is not tried again on each paint.
    if (m_awaitsWindow && PlacePlayer() != S_FALSE) {
        // Must be cleared before the settings are applied: SetVariable calls EnsurePlayer again,
        // and with the flag still set that would place a second player.
        m_awaitsWindow = false;
        ApplyKeptSettings();
    }
    // True says that the waiting is over, not that a player exists; callers still check Player()
    // for null.
    return m_site && !m_awaitsWindow;
}

void CFqFlash::ApplyKeptSettings()
{
    atl::CComPtr<IDispatch> player = Player();
    if (!player)
        return;
    if (m_backgroundKept) {
        atl::CComVariant value(static_cast<LONG>(m_background));
        CallByName(player, L"BackgroundColor", DISPATCH_PROPERTYPUT, &value, 1, nullptr);
    }
    // The movie goes in before the variables, which are set on the movie the player has loaded.
    // The path is converted here because put_movie stores it as given.
    if (m_movieKept)
        PutText(player, L"Movie", FS::ConvertToPureFile(m_keptMovie));
    std::vector<std::pair<CJvStringW, CJvStringW>> variables;
    // The list is emptied into a local before the loop, since SetVariable may append to
    // m_keptVariables and the loop must not walk a vector that can change under it.
    variables.swap(m_keptVariables);
    for (const auto &v : variables)
        SetVariable(atl::CComBSTR(v.first), atl::CComBSTR(v.second));
}

HRESULT CFqFlash::PlacePlayer()
{
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(kPlayerProgId, &clsid)))
        return E_FAIL;
    // The window test comes before any use of the site, so an early call changes nothing and can
    // be repeated.
    HWND window = nullptr;
    GetHwnd(&window);
    if (!window || !IsWindow(window))
        return S_FALSE;
    atl::CComPtr<IUnknown> control;
    if (FAILED(m_site->CreateObj(window, ClientRectInWindow(), clsid, &control.p)) || !control)
        return E_FAIL;
    m_site->SetInvalidateOnce(TRUE);
    m_site->SetInvalidateReady(TRUE);
    atl::CComPtr<IProvideClassInfo2> classInfo;
    IID events = IID_NULL;
    // The control names its own default event interface, and m_eventIid is stored only when the
    // connection succeeded. Uninit needs this same interface id together with m_cookie to
    // disconnect.
    if (SUCCEEDED(classInfo.QueryFrom(control)) && classInfo &&
        SUCCEEDED(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events)) &&
        SUCCEEDED(atl::AtlAdvise(control, m_site, events, &m_cookie)))
        m_eventIid = events;
    atl::CComPtr<IOleInPlaceObjectWindowless> windowless;
    if (atl::CComPtr<IDispatch> player = Player()) {
        // Only a control with the windowless interface turns painting and message forwarding on.
        // WMode is put before Active() below, so the control is already transparent when it is
        // activated.
        if (SUCCEEDED(windowless.QueryFrom(control)) && windowless) {
            m_windowless = windowless;
            m_paint = true;
            PutText(player, L"WMode", L"transparent");
        }
    }
    return m_site->Active();
}

HRESULT CFqFlash::Uninit()
{
    m_awaitsWindow = false;
    m_keptVariables.clear();
    m_windowless = nullptr;
    if (m_site) {
        // The connection is taken down while the site still hands out the control; after Close()
        // there might be nothing left to ask. A zero cookie means no connection was made.
        if (m_cookie) {
            atl::CComPtr<IUnknown> control;
            if (SUCCEEDED(m_site->GetObject(&control.p)) && control)
                atl::AtlUnadvise(control, m_eventIid, m_cookie);
            m_cookie = 0;
        }
        m_site->Close();
        m_site = nullptr;
    }
    return CFqControl::Uninit();
}

HRESULT CFqFlash::put_toolTip(BSTR text)
{
    m_toolTip = text ? text : L"";
    // Without a site the text is only remembered, so in error mode the error tip stays on the
    // frame. AttachTo applies the remembered text once it takes the player path.
    if (m_site)
        return CFqFrame::put_toolTip(text);
    return S_OK;
}

HRESULT CFqFlash::get_toolTip(BSTR *text)
{
    if (!m_site)
        return CopyText(m_errTip, text);
    return CFqFrame::get_toolTip(text);
}

HRESULT CFqFlash::SetVariable(BSTR name, BSTR value)
{
    // While waiting, each pair is appended and not merged by name, so a name set twice is replayed
    // twice and the later value wins.
    if (m_site && !EnsurePlayer()) {
        m_keptVariables.emplace_back(CJvStringW(name ? name : L""), CJvStringW(value ? value : L""));
        return S_OK;
    }
    atl::CComPtr<IDispatch> player = Player();
    // Invoke takes its arguments last first: the name is the first parameter and so sits at index
    // 1.
    atl::CComVariant args[2] = {atl::CComVariant(value), atl::CComVariant(name)}; // reversed
    if (SUCCEEDED(CallByName(player, L"SetVariable", DISPATCH_METHOD, args, 2, nullptr))) {
        // Also reversed, so this calls TCallFrame("/", 0), which runs the actions of frame 0 of
        // the main timeline. It is skipped when setting the variable failed.
        atl::CComVariant frame[2] = {atl::CComVariant(0L), atl::CComVariant(L"/")};
        CallByName(player, L"TCallFrame", DISPATCH_METHOD, frame, 2, nullptr);
    }
    return S_OK;
}

HRESULT CFqFlash::SetHost(IDispatch *host)
{
    if (!m_site)
        return E_NOINTERFACE;
    atl::CComPtr<IActiveXHost> adapter;
    // Create returns an object that already carries one reference, and Attach takes it over
    // without adding another. A null host leaves the adapter null, and the site is given null.
    if (host)
        adapter.Attach(CFqDispatchHost::Create(host));
    return m_site->SetHost(adapter);
}

HRESULT CFqFlash::get_backgroundColor(LONG *color)
{
    if (!color)
        return E_POINTER;
    // The colour is still delivered along with the failure code, so a caller that ignores the code
    // gets a usable value.
    if (!m_site) {
        *color = static_cast<LONG>(m_background);
        return E_NOINTERFACE;
    }
    if (!EnsurePlayer()) {
        *color = static_cast<LONG>(m_background);
        return S_OK;
    }
    atl::CComPtr<IDispatch> player = Player();
    if (!player)
        return E_FAIL;
    atl::CComVariant value;
    HRESULT hr = CallByName(player, L"BackgroundColor", DISPATCH_PROPERTYGET, nullptr, 0, &value);
    // When the answer cannot be turned into a number, *color keeps what the caller put there.
    // Paint relies on this and fills in m_background beforehand.
    if (SUCCEEDED(hr) && SUCCEEDED(value.ChangeType(VT_I4)))
        *color = V_I4(&value);
    return hr;
}

HRESULT CFqFlash::put_backgroundColor(LONG color)
{
    // The colour is stored despite the failure code, because Paint uses it as the background in
    // error mode. m_backgroundKept marks only a colour given while a player is awaited.
    if (!m_site) {
        m_background = static_cast<DWORD>(color);
        return E_NOINTERFACE;
    }
    if (!EnsurePlayer()) {
        m_background = static_cast<DWORD>(color);
        m_backgroundKept = true;
        return S_OK;
    }
    atl::CComPtr<IDispatch> player = Player();
    if (!player)
        return E_FAIL;
    atl::CComVariant value(color);
    return CallByName(player, L"BackgroundColor", DISPATCH_PROPERTYPUT, &value, 1, nullptr);
}

HRESULT CFqFlash::get_movie(BSTR *path)
{
    if (!path)
        return E_POINTER;
    *path = nullptr;
    if (!m_site)
        return E_NOINTERFACE;
    // While waiting, this returns the path as it was given; afterwards it returns what the player
    // reports, which may differ because put_movie converts the path.
    if (!EnsurePlayer())
        return CopyText(m_keptMovie, path);
    atl::CComPtr<IDispatch> player = Player();
    if (!player)
        return E_FAIL;
    atl::CComVariant value;
    HRESULT hr = CallByName(player, L"Movie", DISPATCH_PROPERTYGET, nullptr, 0, &value);
    // Copies the string, since value frees its own on return. A result of another type leaves
    // *path null with a success code.
    if (SUCCEEDED(hr) && V_VT(&value) == VT_BSTR)
        *path = SysAllocString(V_BSTR(&value));
    return hr;
}

HRESULT CFqFlash::put_movie(BSTR path)
{
    if (!m_site)
        return E_NOINTERFACE;
    // Only the latest path is kept, so several calls while waiting load one movie.
    if (!EnsurePlayer()) {
        m_keptMovie = path ? path : L"";
        m_movieKept = true;
        return S_OK;
    }
    atl::CComPtr<IDispatch> player = Player();
    if (!player)
        return E_FAIL;
    return PutText(player, L"Movie", FS::ConvertToPureFile(path ? path : L""));
}

HRESULT CFqFlash::get_errpic(BSTR *path)
{
    if (!path)
        return E_POINTER;
    *path = nullptr;
    if (!m_errorPicture)
        return E_NOINTERFACE;
    return m_errorPicture->get_file(path);
}

HRESULT CFqFlash::put_errpic(BSTR path)
{
    atl::CComPtr<IFqTexture> texture;
    if (FAILED(Util::Fq::CreateObject(IID_IFqTexture, texture)) || !texture)
        return E_FAIL;
    texture->put_file(path);
    // Stays zero when the texture cannot be measured, which makes the rectangle below empty. A 100
    // by 50 picture gives (2, 2, 102, 52).
    SIZE size = {};
    atl::CComPtr<IFqCalcSizeSupporter> measure;
    if (SUCCEEDED(measure.QueryFrom(texture)) && measure)
        measure->CalcSize(0, 0, &size);
    m_errorPicture = texture;
    m_errorRect = {kErrorPictureOffset, kErrorPictureOffset, size.cx + kErrorPictureOffset,
                   size.cy + kErrorPictureOffset};
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqFlash::get_errtip(BSTR *text) { return CopyText(m_errTip, text); }

HRESULT CFqFlash::put_errtip(BSTR text)
{
    m_errTip = text ? text : L"";
    return S_OK;
}

HRESULT CFqFlash::get_downloadurl(BSTR *url) { return CopyText(m_downloadUrl, url); }

HRESULT CFqFlash::put_downloadurl(BSTR url)
{
    m_downloadUrl = url ? url : L"";
    return S_OK;
}

HRESULT CFqFlash::get_flash(IDispatch **player)
{
    if (!player)
        return E_POINTER;
    *player = nullptr;
    // The result can be ignored because Player() gives null both while waiting and after a failed
    // creation.
    EnsurePlayer();
    atl::CComPtr<IDispatch> found = Player();
    if (!found)
        return E_FAIL;
    return found.CopyTo(player);
}

bool CFqFlash::ToPlayer(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    if (!m_windowless)
        return false;
    LRESULT answer = 0;
    // What the player returns as its status is not examined: true from this method means the
    // message was delivered, not that the player acted on it.
    m_windowless->OnWindowMessage(message, wParam, lParam, &answer);
    if (result)
        *result = answer;
    return true;
}

bool CFqFlash::MouseLParam(int x, int y, LPARAM *lParam)
{
    HWND window = nullptr;
    if (FAILED(GetHwnd(&window)) || !window)
        return false;
    POINT point = {x, y};
    // Points left of or above the client area become negative, and the casts to short keep the
    // sign. With a client origin at (300, 200), the screen point (310, 195) becomes (10, -5),
    // packed as 0xFFFB000A.
    ScreenToClient(window, &point);
    *lParam = MAKELPARAM(static_cast<short>(point.x), static_cast<short>(point.y));
    return true;
}

HRESULT CFqFlash::MouseToPlayer(UINT message, WPARAM wParam, int x, int y, IFqFrame *target, tagBaseArg *record,
                                BOOL *handled, LRESULT *result, BOOL *continueRoute, BOOL keepRoute)
{
    LPARAM lParam = 0;
    // Without a windowless player or a window, the base class handles the original record, and
    // keepRoute has no effect.
    if (!m_windowless || !MouseLParam(x, y, &lParam))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    if (continueRoute)
        *continueRoute = keepRoute;
    ToPlayer(message, wParam, lParam, result);
    if (handled)
        *handled = TRUE;
    return S_OK;
}

void CFqFlash::Paint(tagBaseArg *record)
{
    // The first paint comes once the window exists: a waiting player is made now.
    EnsurePlayer();
    // Tested after EnsurePlayer, because placing the player is what can turn m_paint on. The size
    // test guards the cast to the larger paint record.
    if (!m_paint || record->dwSize < sizeof(tagPaintArg))
        return;
    HPCANVAS canvas = reinterpret_cast<HPCANVAS>(reinterpret_cast<const tagPaintArg *>(record)->hCanvas);
    HDC dc = canvas ? GetCanvasHandle(canvas) : nullptr;
    if (!dc)
        return;
    const RECT client = GetClientRect();
    // Preset because get_backgroundColor may leave the value alone when the player fails to
    // answer.
    LONG color = static_cast<LONG>(m_background);
    if (m_site)
        get_backgroundColor(&color);
    if (color != kNoBackground) {
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(color));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    }
    if (m_site) {
        atl::CComPtr<IViewObjectEx> view;
        if (atl::CComPtr<IDispatch> player = Player())
            if (SUCCEEDED(view.QueryFrom(player)) && view)
                Util::Fq::DrawViewObjectToCanvas(canvas, view, &client);
        m_site->SetInvalidateReady(TRUE);
    } else if (m_errorPicture) {
        m_errorPicture->Draw(canvas, &m_errorRect);
    }
}

HRESULT CFqFlash::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                 BOOL *continueRoute)
{
    if (!record || target != GetSelfFrame())
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    const DWORD id = record->dwMsgId;
    auto mouse = reinterpret_cast<const tagMouseArg *>(record);
    switch (id) {
    case FQMSG_MOUSEMOVE:
    case FQMSG_LBUTTONUP:
    case FQMSG_RBUTTONUP:
    case FQMSG_LDBLCLICK: {
        static const struct {
            DWORD id;
            UINT message;
        } kMouse[] = {{FQMSG_MOUSEMOVE, WM_MOUSEMOVE},
                      {FQMSG_LBUTTONUP, WM_LBUTTONUP},
                      {FQMSG_RBUTTONUP, WM_RBUTTONUP},
                      {FQMSG_LDBLCLICK, WM_LBUTTONDBLCLK}};
        UINT message = 0;
        for (const auto &m : kMouse)
            if (m.id == id)
                message = m.message;
        return MouseToPlayer(message, mouse->dwKeyState, mouse->x, mouse->y, target, record, handled, result,
                             continueRoute, TRUE);
    }
    case FQMSG_LBUTTONDOWN:
    case FQMSG_RBUTTONDOWN: {
        auto down = reinterpret_cast<const tagMouseButtonDownArg *>(record);
        // A press on the movie is the movie's: it does not travel on to the ancestors.
        return MouseToPlayer(id == FQMSG_LBUTTONDOWN ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, down->dwKeyState, down->x,
                             down->y, target, record, handled, result, continueRoute, id != FQMSG_LBUTTONDOWN);
    }
    case FQMSG_MOUSEWHEEL: {
        auto wheel = reinterpret_cast<const tagMouseWheelArg *>(record);
        // Key state goes into the low word and the signed wheel step into the high word: a step of
        // -120 with no keys held gives 0xFF880000.
        return MouseToPlayer(WM_MOUSEWHEEL, MAKEWPARAM(wheel->dwKeyState, static_cast<short>(wheel->nDelta)),
                             wheel->x, wheel->y, target, record, handled, result, continueRoute, TRUE);
    }
    case FQMSG_LCLICK:
        if (!m_site && m_downloadUrl.GetLength() > 0)
            g_urlOpener(m_downloadUrl);
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_SETCURSOR:
        if (continueRoute)
            *continueRoute = TRUE;
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_CHAR: {
        auto ch = reinterpret_cast<const tagCharArg *>(record);
        // The key counts as handled even without a windowless player; the result is then set to 0
        // and the base class does not see it.
        if (!ToPlayer(WM_CHAR, ch->dwChar, static_cast<LPARAM>(ch->nRepeat), result) && result)
            *result = 0;
        if (handled)
            *handled = TRUE;
        return S_OK;
    }
    case FQMSG_KEYDOWN:
    case FQMSG_KEYUP:
    case FQMSG_SYSKEYDOWN:
    case FQMSG_SYSKEYUP: {
        static const UINT kKeys[] = {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP};
        auto key = reinterpret_cast<const tagKeyArg *>(record);
        // Rebuilds the lParam of a key message, with the repeat count in the low word and the
        // flags above it: flags 0x1E and one repeat give 0x001E0001.
        const LPARAM data = static_cast<LPARAM>((key->dwFlags << 16) | (static_cast<DWORD>(key->nRepeat) & 0xFFFF));
        // The table is indexed by distance from FQMSG_KEYDOWN, so the four ids must stay
        // consecutive and in this order.
        if (!ToPlayer(kKeys[id - FQMSG_KEYDOWN], key->dwVirtualKey, data, result) && result)
            *result = 0;
        if (handled)
            *handled = TRUE;
        return S_OK;
    }
    case FQMSG_PAINT:
        // Runs before the base class, so anything the base class paints lands on top of the movie.
        Paint(record);
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_ERASEBACKGROUND:
    case FQMSG_PAINTOVER:
        if (result)
            *result = 0;
        return S_OK;
    case FQMSG_FOCUSCHANGE: {
        auto focus = reinterpret_cast<const tagControlArg *>(record);
        if (ToPlayer(focus->dwValue ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, result))
            return S_OK;
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    }
    case FQMSG_SIZECHANGE:
    case FQMSG_LOCATIONCHANGE: {
        // The base class goes first, so ClientRectInWindow reads the geometry as it stands after
        // the change.
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        if (m_site)
            m_site->Resize(ClientRectInWindow());
        return hr;
    }
    case FQMSG_WINDOWRECTCHANGE: {
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        if (m_site)
            m_site->Resize(reinterpret_cast<const tagRectChangeArg *>(record)->rcNew);
        return hr;
    }
    case FQMSG_HIDDENCHANGE:
        // A hidden movie's repaint requests stop at the site until it shows again.
        if (m_site)
            m_site->SetInvalidateReady(reinterpret_cast<const tagStateChangeArg *>(record)->dwValue ? FALSE : TRUE);
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_INHERITEDSHOWCHANGE:
        // The value has the opposite sense of the one in FQMSG_HIDDENCHANGE: here nonzero means
        // shown.
        if (m_site)
            m_site->SetInvalidateReady(reinterpret_cast<const tagStateChangeArg *>(record)->dwValue ? TRUE : FALSE);
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    default:
        break;
    }
    if (id >= FQMSG_IMESETCONTEXT && id <= FQMSG_IMEKEYUP) {
        // Indexed like the key table, so its order must follow the ids from FQMSG_IMESETCONTEXT to
        // FQMSG_IMEKEYUP. Without a windowless player the message falls through to the base class.
        static const UINT kIme[] = {WM_IME_SETCONTEXT, WM_IME_NOTIFY, WM_IME_CONTROL, WM_IME_COMPOSITIONFULL,
                                    WM_IME_SELECT, WM_IME_CHAR, WM_IME_REQUEST, WM_IME_KEYDOWN, WM_IME_KEYUP};
        auto ime = reinterpret_cast<const tagImeArg *>(record);
        if (ToPlayer(kIme[id - FQMSG_IMESETCONTEXT], ime->wParam, ime->lParam, result))
            return S_OK;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
