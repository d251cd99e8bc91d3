/*
 * Runs a popup window whose caption is either drawn here (title, icon, logo, system buttons, size
 * grip) or left to Windows, with a client area for content and a status bar. AttachTo creates the
 * native window first and the remaining parts after it, so setters that need a part fail or skip
 * it before then. Setters store a value, and many then call Layout, which computes the rectangles
 * PaintCaption draws at. HandleFrameMsg ties this to frame messages: size changes lay out,
 * activation recolours the title, paint draws the caption. m_sysCaption picks the mode, and
 * geometry, painting and message handling all branch on it.
 */
#include "CFqStandardWin.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "elements/kit/FqControlAttributes.h"
#include "runtime/FqTextureRegion.h"
#include "fq/FqEventIds.h"
#include "fq/FqFileApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "CFqSysButton.h"
#include "FqWindowHelpers.h"
#include "elements/frames/FqFrameChildren.h"

using FqWindows::ElementOf;
using FqWindows::FrameOf;
using FqWindows::NewObject;

namespace {

// WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX
const DWORD kStandardStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME |
                             WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
const DWORD kStandardExStyle = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
// The native caption and frame bits switched by "sysCaption".
const DWORD kNativeFrameBits = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
const UINT kTitleFormat = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
const int kStatusBarOrientation = 1;
const int kZOrderSysButtons = 1, kZOrderSizeGrip = 2, kZOrderClientArea = 3;
// The client area's own level (a lower level lies higher): set after the client area's, the status bar
// lies just above it and below the size grip.
const int kZOrderStatusBar = kZOrderClientArea;
// Height of the band the title is centred on when the icon rectangle has no height.
const int kTitleBandHeight = 16;
// MeasureFree gives this for a null object, one that cannot be measured, or a failed measurement.
const SIZE kUnmeasured = {-1, -1};
const DWORD kOpaqueBlack = 0xFF000000;
const WPARAM kSizeRestored = SIZE_RESTORED, kSizeMaximized = SIZE_MAXIMIZED;

// Takes each side of by off r: {0, 0, 100, 50} shrunk by 5 all round is {5, 5, 95, 45}. Negative
// amounts grow the rectangle.
RECT Shrink(RECT r, const RECT &by)
{
    return RECT{r.left + by.left, r.top + by.top, r.right - by.right, r.bottom - by.bottom};
}

// One COM object can be reached through different interface pointers, so identity is asked for
// instead of comparing addresses. Null matches nothing, so a part that was not created is never
// taken for a null child.
bool Same(IUnknown *a, IUnknown *b)
{
    return a && b && atl::IsSameObject(a, b);
}

// Null means the texture object could not be created. The result of put_file is not looked at, so
// a non-null texture does not prove that the file was loaded.
atl::CComPtr<IFqTexture> NewTexture(LPCWSTR path)
{
    atl::CComPtr<IFqTexture> texture = NewObject<IFqTexture>(IID_IFqTexture);
    if (texture) {
        texture->put_trans(TRUE);
        CJvBSTR file(path);
        texture->put_file(file);
        texture->put_smooth(TRUE);
    }
    return texture;
}

void SetName(IUnknown *object, LPCWSTR name)
{
    if (atl::CComPtr<IFqElement> element = ElementOf(object)) {
        CJvBSTR text(name);
        element->put_name(text);
    }
}

} // namespace

// The client area is created here, the other parts in AttachTo. The default small icon size of 16
// by 16 makes Layout use that size instead of measuring the icon picture.
CFqStandardWin::CFqStandardWin()
    : m_sysCaption(FALSE), m_ncArea{0, 0, 0, 0}, m_titleTextRect{0, 0, 0, 0}, m_iconRect{0, 0, 0, 0},
      m_sizeGripRect{0, 0, 0, 0}, m_sysButtonsRect{0, 0, 0, 0}, m_statusBarOffset{0, 0},
      m_statusBarInternalMargin{0, 0, 0, 0}, m_showMinButton(TRUE), m_showMaxButton(TRUE), m_showCloseButton(TRUE),
      m_titleOffset{0, 0}, m_titleGap(0), m_ownerDrawTitle(FALSE), m_sysButtonOffset{0, 0}, m_sizeGripOffset{0, 0},
      m_titleActiveColor(kOpaqueBlack), m_titleInactiveColor(kOpaqueBlack), m_smallIcon(nullptr),
      m_bigIcon(nullptr), m_smallIconSize{16, 16}, m_layoutPending(false)
{
    m_logo.offset = {0, 0};
    m_logo.rect = {0, 0, 0, 0};
    m_logo.size = {0, 0};
    m_logo.region = nullptr;
    // Created and bound here, but registered with the system buttons in AttachTo, once they exist.
    m_sysButtonListener.Create(this)->Bind(&CFqStandardWin::OnSysButtonCommand);
    m_clientArea = NewObject<IFqClientArea>(IID_IFqClientArea);
}

CFqStandardWin::~CFqStandardWin()
{
    m_sysButtonListener.Reset();
    if (m_logo.region)
        ::DeleteObject(m_logo.region);
    m_logo.texture = nullptr;
    m_statusBar = nullptr;
    m_iconDraw = nullptr;
    m_titleText = nullptr;
    m_sizeGrip = nullptr;
    m_sysButtons = nullptr;
    m_clientArea = nullptr;
    // Uninit clears both handles after destroying them, so each icon is destroyed once, whether or
    // not Uninit ran before.
    if (m_smallIcon)
        ::DestroyIcon(m_smallIcon);
    if (m_bigIcon)
        ::DestroyIcon(m_bigIcon);
}

// ---- attaching

HRESULT CFqStandardWin::AttachTo(IFqElement *host, IJvData *metadata)
{
    // The styles are settled before Create: a "sysCaption" already in force adds WS_CAPTION here,
    // and the metadata may then take bits away again.
    DWORD style = kStandardStyle;
    if (m_sysCaption)
        style |= WS_CAPTION;
    if (!m_hidden)
        style |= WS_VISIBLE;
    DWORD exStyle = kStandardExStyle;
    // Stays null when the host has no frame or no window yet; the popup then has no owner.
    HWND owner = nullptr;
    if (atl::CComPtr<IFqFrame> hostFrame = FrameOf(host))
        hostFrame->GetHwnd(&owner);
    if (metadata) {
        BOOL remove = FALSE;
        if (SUCCEEDED(Util::Metadata::GetBOOL(metadata, L"bRemoveSizeBoxStyle", &remove)) && remove)
            style &= ~WS_THICKFRAME;
        // Reset so that the answer to the first key cannot stand in for the second if that lookup
        // leaves the variable untouched.
        remove = FALSE;
        if (SUCCEEDED(Util::Metadata::GetBOOL(metadata, L"bRemoveOverlapExStyle", &remove)) && remove)
            exStyle = 0;
    }
    // The frame's rectangle as set so far is the window's first place.
    HRESULT hr = Create(owner, style, exStyle, L"", GetRectInternal(), metadata);
    if (FAILED(hr))
        return hr;
    FollowHost(host);
    if (m_sysCaption)
        ModifyStyleEx(WS_EX_CLIENTEDGE, 0, 0);
    // The first non-client sizing ran before the window had its route: ask again, so the drawn
    // caption gets the whole window.
    if (HWND hwnd = GetLiveHwnd())
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The client area is the one part attaching cannot do without, and it is null if the
    // constructor failed to create it or Uninit released it. The other parts may be null, which is
    // why each use of them is guarded.
    if (!m_clientArea) {
        Detach();
        return E_FAIL;
    }
    IFqElement *self = GetSelfElement();
    atl::CComPtr<IFqElement> area = ElementOf(m_clientArea);
    area->AttachTo(self, nullptr);
    SetName(m_clientArea, L"ClientArea");

    // The title text and the icon are not attached as child elements. PaintCaption draws them
    // directly at the rectangles Layout computed, while the grip, the buttons and the status bar
    // are attached to this window.
    m_titleText = NewObject<IFqFontString>(IID_IFqFontString);
    m_iconDraw = NewObject<IFqTexture>(IID_IFqTexture);
    m_sizeGrip = NewObject<IFqSizeGrip>(IID_IFqSizeGrip);
    m_sysButtons = NewObject<IFqSysButton>(IID_IFqSysButton);
    m_statusBar = NewObject<IFqStackPanel>(IID_IFqStackPanel);
    if (m_titleText) {
        // The title starts in the inactive colour; FQMSG_ACTIVATE switches it through
        // ApplyTitleColor.
        m_titleText->put_format(kTitleFormat);
        m_titleText->put_color(m_titleInactiveColor);
    }
    // InsertChild and RemoveChild recognise the window's own parts by comparing with the members.
    // A member must therefore hold its part before that part is attached, or the part would be
    // taken for content and sent to the client area.
    if (m_sysButtons) {
        m_sysButtons->AttachTo(self, nullptr);
        SetName(m_sysButtons, L"SysButton");
    }
    if (m_sizeGrip) {
        m_sizeGrip->AttachTo(self, nullptr);
        SetName(m_sizeGrip, L"SizeGrip");
    }
    if (m_statusBar) {
        m_statusBar->AttachTo(self, nullptr);
        SetName(m_statusBar, L"StatusBar");
        m_statusBar->put_orientation(kStatusBarOrientation);
        CJvBSTR anchor(L"BOTTOMRIGHT");
        m_statusBar->put_anchor(anchor);
        m_statusBar->put_autoHeight(TRUE);
        m_statusBar->put_autoWidth(TRUE);
    }
    if (m_sysButtons) {
        // One listener serves all four events; OnSysButtonCommand tells them apart by the event
        // id.
        atl::CComPtr<IFqEventSupporter> events;
        events.QueryFrom(m_sysButtons);
        if (events)
            for (int id : {FQEVT_SYSBUTTON_MAXIMIZE, FQEVT_SYSBUTTON_RESTORE, FQEVT_SYSBUTTON_MINIMIZE,
                           FQEVT_SYSBUTTON_CLOSE})
                events->AddEventListener(id, m_sysButtonListener.Get());
        m_sysButtons->put_zOrder(kZOrderSysButtons);
    }
    if (m_sizeGrip)
        m_sizeGrip->put_zOrder(kZOrderSizeGrip);
    m_clientArea->put_zOrder(kZOrderClientArea);
    // The client area spans the whole body when no ncArea keeps it clear of the status bar: the bar lies
    // above it, else the client area would take its items' clicks.
    if (m_statusBar)
        m_statusBar->put_zOrder(kZOrderStatusBar);
    // Comes last, so that a listener finds the parts created, attached and ordered.
    FireEvent(FQEVT_ATTACHED, nullptr);
    return S_OK;
}

// Releases the parts while the object itself lives on. The status bar, the logo texture and the
// logo region are kept until the destructor. With m_clientArea null, InsertChild no longer routes
// to the client area and RemoveChild answers S_FALSE for content.
HRESULT CFqStandardWin::Uninit()
{
    m_clientArea = nullptr;
    m_titleText = nullptr;
    m_iconDraw = nullptr;
    m_sizeGrip = nullptr;
    if (m_sysButtons) {
        // Someone else may still hold a reference to the buttons, so their listeners are cleared
        // before ours is dropped; otherwise a later click could still reach this window.
        atl::CComPtr<IFqEventSupporter> events;
        events.QueryFrom(m_sysButtons);
        if (events)
            events->ClearEventListeners();
    }
    m_sysButtonListener.Reset();
    m_sysButtons = nullptr;
    if (m_smallIcon) {
        ::DestroyIcon(m_smallIcon);
        m_smallIcon = nullptr;
    }
    if (m_bigIcon) {
        ::DestroyIcon(m_bigIcon);
        m_bigIcon = nullptr;
    }
    return CFqPopupWin::Uninit();
}

// Attributes take effect in the order of the calls below, not in the order they have in the node.
// That order matters where one setter uses what another has stored, as the rectangle setters do
// with the border and ncArea.
HRESULT CFqStandardWin::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    FqAttributeReader read(node);
    // An offset of the layout: stored, then the window laid out again.
    auto layoutOffset = [this](POINT &field) {
        // The handler runs after layoutOffset has returned, so the field it refers to must be a
        // member of this window and not a local variable.
        return [this, &field](POINT value) {
            field = value;
            Layout();
        };
    };
    read.Bool(L"sysCaption", [this](BOOL v) { put_sysCaption(v); });
    read.Rect(L"ncArea", [this](RECT v) { put_ncArea(v); });
    read.Text(L"sizeGripFile", [this](BSTR v) { put_sizeGripFile(v); });
    // Stored without a layout of its own, as is sizeGripOffset below; the next Layout picks it up.
    // The setters put_titleGap and put_sizeGripOffset work the same way.
    read.Int(L"titleGap", m_titleGap);
    read.Point(L"sysButtonOffset", layoutOffset(m_sysButtonOffset));
    read.Point(L"sizeGripOffset", m_sizeGripOffset);
    read.Text(L"titleText", [this](BSTR v) { put_titleText(v); });
    read.Bool(L"ownerDrawTitle", [this](BOOL v) { m_ownerDrawTitle = v == 1 ? TRUE : FALSE; });
    read.Size(L"smallIconSize", [this](SIZE v) {
        m_smallIconSize = v;
        Layout();
    });
    read.Text(L"smallIcon", [this](BSTR v) { put_smallIcon(v); });
    read.Text(L"bigIcon", [this](BSTR v) { put_bigIcon(v); });
    read.Rect(L"border", [this](RECT r) { put_border(r.left, r.top, r.right, r.bottom); });
    read.Color(L"titleTextActivateColor", [this](DWORD v) { put_titleTextActivateColor(v); });
    read.Color(L"titleTextInactivateColor", [this](DWORD v) { put_titleTextInactivateColor(v); });
    read.Font(L"titleTextFont", [this](IFqFont *v) { put_titleTextFont(v); });
    read.Bool(L"drawClientBkg", [this](BOOL v) {
        if (m_clientArea)
            m_clientArea->put_drawClientBkg(v);
    });
    read.Text(L"sysButtonConfig", [this](BSTR v) { put_sysButtonConfig(v); });
    read.Bool(L"showMinButton", [this](BOOL v) { put_showMinButton(v); });
    read.Bool(L"showMaxButton", [this](BOOL v) { put_showMaxButton(v); });
    read.Bool(L"showCloseButton", [this](BOOL v) { put_showCloseButton(v); });
    read.Draw(L"windowBkg", [this](IFqDraw *v) { put_windowBkg(v); });
    read.Draw(L"clientBkg", [this](IFqDraw *v) { put_clientBkg(v); });
    read.Point(L"titleOffset", layoutOffset(m_titleOffset));
    read.Point(L"statusBarOffset", [this](POINT v) { put_statusBarOffset(v.x, v.y); });
    read.Rect(L"statusBarInternalMargin", [this](RECT v) { put_statusBarInternalMargin(v); });
    CFqPopupWin::ParseAttributes(node);
    // Comes after the base attributes, so it overrides a frame rectangle set there, and after
    // ncArea and border, because the insets are computed from them. With ncArea.left 4,
    // border.left 3 and no logo margin, a client left of 100 puts the frame's left at 93.
    read.Rect(L"clientAreaScreenRect", [this](RECT v) { put_clientAreaScreenRect(v); });
    // The logo attributes come after the rectangle: their margins then grow the frame outwards
    // through ResizeKeepingBody, and the client area keeps its place on the screen.
    read.Text(L"titleLogo", [this](BSTR v) { put_titleLogo(v); });
    read.Point(L"titleLogoOffset", [this](POINT v) { put_titleLogoOffset(v.x, v.y); });
    read.Text(L"titleLogoAnchor", [this](BSTR v) { put_titleLogoAnchor(v); });
    return S_OK;
}

// ---- children

HRESULT CFqStandardWin::InsertChild(IFqFrame *child, IJvData *attachParam)
{
    // The window's own parts become its direct children. Anything else is content and is routed by
    // the "client" value of attachParam.
    if (Same(child, m_clientArea) || Same(child, m_sysButtons) || Same(child, m_sizeGrip) ||
        Same(child, m_statusBar))
        return CFqPopupWin::InsertChild(child, attachParam);
    // Content without a "client" value goes to the client area. If the chosen container is null,
    // or the value names neither container, the child lands directly in the window.
    int place = FQCLIENT_AREA;
    if (attachParam)
        Util::Metadata::Get(attachParam, L"client", &place);
    if (place == FQCLIENT_AREA && m_clientArea)
        return m_clientArea->InsertChild(child, attachParam);
    if (place == FQCLIENT_STATUSBAR && m_statusBar)
        return child ? AddStatusBarItem(child) : E_FAIL;
    return CFqPopupWin::InsertChild(child, attachParam);
}

HRESULT CFqStandardWin::RemoveChild(IFqFrame *child)
{
    if (Same(child, m_clientArea) || Same(child, m_sysButtons) || Same(child, m_sizeGrip) ||
        Same(child, m_statusBar))
        return CFqPopupWin::RemoveChild(child);
    // Once the client area is released, content is no longer looked for, not even in the status
    // bar.
    if (!m_clientArea)
        return S_FALSE;
    // S_FALSE from a container means "not my child": only S_OK ends the search.
    BOOL valid = FALSE;
    // The child does not say where InsertChild put it, so the places are tried in turn: client
    // area, status bar, then the window itself.
    if (SUCCEEDED(m_clientArea->IsValid(&valid)) && valid && m_clientArea->RemoveChild(child) == S_OK)
        return S_OK;
    if (m_statusBar && m_statusBar->RemoveChild(child) == S_OK)
        return S_OK;
    return CFqPopupWin::RemoveChild(child);
}

HRESULT CFqStandardWin::AddStatusBarItem(IFqFrame *frame)
{
    if (!m_statusBar)
        return E_FAIL;
    if (!frame)
        return E_FAIL;
    // The margin is given to the item when it is added; put_statusBarInternalMargin later updates
    // the items already there.
    frame->put_margin(m_statusBarInternalMargin);
    return m_statusBar->InsertChild(frame, nullptr);
}

HRESULT CFqStandardWin::RemoveStatusBarItem(IFqFrame *frame)
{
    if (!m_statusBar)
        return E_FAIL;
    return m_statusBar->RemoveChild(frame);
}

HRESULT CFqStandardWin::ClearClientArea()
{
    if (!m_clientArea)
        return S_OK;
    // Detaching a child moves the next one to index 0, so the loop takes index 0 each time: three
    // children need three rounds. The count is read once beforehand and bounds the loop even if a
    // child stays in place after Detach.
    int count = 0;
    m_clientArea->GetChildCount(&count);
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqFrame> child;
        if (FAILED(m_clientArea->GetChild(0, &child)) || !child)
            break;
        child->Detach();
    }
    return S_OK;
}

// ---- system buttons

HRESULT CFqStandardWin::OnSysButtonCommand(int eventId, IFqEventSupporter *, IJvData *)
{
    // Turns a button event into the matching WM_SYSCOMMAND, so a drawn button takes the same path
    // as the native system menu. Other events are accepted and ignored.
    WPARAM command = 0;
    switch (eventId) {
    case FQEVT_SYSBUTTON_MINIMIZE:
        command = SC_MINIMIZE;
        break;
    case FQEVT_SYSBUTTON_MAXIMIZE:
        command = SC_MAXIMIZE;
        break;
    case FQEVT_SYSBUTTON_CLOSE:
        command = SC_CLOSE;
        break;
    case FQEVT_SYSBUTTON_RESTORE:
        command = SC_RESTORE;
        break;
    default:
        return S_OK;
    }
    // Posted: the command must not run inside the button's own event.
    if (HWND hwnd = GetLiveHwnd())
        ::PostMessageW(hwnd, WM_SYSCOMMAND, command, 0);
    return S_OK;
}

// Common part of the three show setters. The flag argument refers to the member for one button,
// and it must be written before the style is built, because the style is put together from all
// three members. Hiding the minimise button with the others shown gives FQSYSBTN_CLOSE |
// FQSYSBTN_MAXIMIZE.
HRESULT CFqStandardWin::SetShowButton(BOOL value, BOOL &flag, DWORD nativeBit)
{
    if (!m_sysButtons)
        return E_FAIL;
    // Only 1 counts as true here; another nonzero value hides the button.
    flag = value == 1 ? TRUE : FALSE;
    int style = (m_showCloseButton ? FQSYSBTN_CLOSE : 0) | (m_showMaxButton ? FQSYSBTN_MAXIMIZE : 0) |
                (m_showMinButton ? FQSYSBTN_MINIMIZE : 0);
    HRESULT hr = m_sysButtons->put_style(style);
    Layout();
    // Keeps the native window style in step with the drawn button. The close button passes 0, so
    // no style bit is touched for it.
    if (nativeBit && GetLiveHwnd())
        ModifyStyle(flag ? 0 : nativeBit, flag ? nativeBit : 0, 0);
    return hr;
}

HRESULT CFqStandardWin::put_showMinButton(BOOL value)
{
    return SetShowButton(value, m_showMinButton, WS_MINIMIZEBOX);
}

HRESULT CFqStandardWin::put_showMaxButton(BOOL value)
{
    return SetShowButton(value, m_showMaxButton, WS_MAXIMIZEBOX);
}

HRESULT CFqStandardWin::put_showCloseButton(BOOL value)
{
    return SetShowButton(value, m_showCloseButton, 0);
}

HRESULT CFqStandardWin::get_showMinButton(BOOL *value)
{
    // Fails without the buttons, as the setter does, even though the flag itself could be read.
    if (!m_sysButtons || !value)
        return E_FAIL;
    *value = m_showMinButton;
    return S_OK;
}

HRESULT CFqStandardWin::get_showMaxButton(BOOL *value)
{
    if (!m_sysButtons || !value)
        return E_FAIL;
    *value = m_showMaxButton;
    return S_OK;
}

HRESULT CFqStandardWin::get_showCloseButton(BOOL *value)
{
    if (!m_sysButtons || !value)
        return E_FAIL;
    *value = m_showCloseButton;
    return S_OK;
}

HRESULT CFqStandardWin::put_sysButtonConfig(BSTR name)
{
    if (m_sysButtons)
        m_sysButtons->put_config(name);
    // Another configuration can change the size of the buttons, and both their own place and the
    // title's right limit depend on it.
    Layout();
    return S_OK;
}

HRESULT CFqStandardWin::get_sysButtonConfig(BSTR *name)
{
    if (m_sysButtons)
        m_sysButtons->get_config(name);
    return S_OK;
}

// ---- geometry

RECT CFqStandardWin::LogoMargins(bool zoomAware)
{
    // Tells how far the logo sticks out of the window body on each side. The frame is larger than
    // the body by these margins, so GetClientRect, the insets and the window region must all use
    // them in the same way.
    RECT m = {0, 0, 0, 0};
    HWND hwnd = GetLiveHwnd();
    // A maximised window gives the logo no room outside the body. Callers that need the margins of
    // the normal state pass false.
    if (zoomAware && hwnd && ::IsZoomed(hwnd))
        return m;
    // A positive offset points outwards and needs room; a negative one pulls the logo into the
    // body and needs none. Anchored top left, (20, 10) gives {20, 10, 0, 0} and (-5, 10) gives {0,
    // 10, 0, 0}.
    const LONG x = std::max<LONG>(m_logo.offset.x, 0), y = std::max<LONG>(m_logo.offset.y, 0);
    DWORD anchor = 0;
    m_logo.anchor.GetAnchor(&anchor);
    switch (anchor) {
    // An anchor value of 0 is given the margins of the top left corner.
    case 0:
    case FQANCHOR_TOPLEFT:
        m = {x, y, 0, 0};
        break;
    case FQANCHOR_TOPRIGHT:
        m = {0, y, x, 0};
        break;
    case FQANCHOR_BOTTOMLEFT:
        m = {x, 0, 0, y};
        break;
    case FQANCHOR_BOTTOMRIGHT:
        m = {0, 0, x, y};
        break;
    // A logo centred on a side sticks out across that side alone, so the other part of its offset
    // needs no margin.
    case FQANCHOR_TOPCENTER:
        m = {0, y, 0, 0};
        break;
    case FQANCHOR_BOTTOMCENTER:
        m = {0, 0, 0, y};
        break;
    case FQANCHOR_LEFTCENTER:
        m = {x, 0, 0, 0};
        break;
    case FQANCHOR_RIGHTCENTER:
        m = {0, 0, x, 0};
        break;
    default:
        break;
    }
    return m;
}

HRESULT CFqStandardWin::GetTitleLogoMargins(RECT *margins)
{
    if (!margins)
        return E_INVALIDARG;
    *margins = LogoMargins(false);
    return S_OK;
}

RECT CFqStandardWin::GetClientRect()
{
    // Gives the window body. In native caption mode that is the Win32 client rectangle; otherwise
    // it is the base class's rectangle without the strips the logo sticks out into. Layout anchors
    // the caption parts to this rectangle.
    HWND hwnd = GetLiveHwnd();
    if (m_sysCaption && hwnd) {
        RECT r = {0, 0, 0, 0};
        ::GetClientRect(hwnd, &r);
        return r;
    }
    return Shrink(CFqPopupWin::GetClientRect(), LogoMargins(true));
}

HRESULT CFqStandardWin::PlaceClientArea()
{
    if (!m_clientArea)
        return S_OK;
    RECT r = GetClientRect();
    // With the native caption the client area fills the whole body. Otherwise ncArea and border
    // come off too: a body of {0, 0, 400, 300} with a border of 4 all round and ncArea.top 30
    // leaves {4, 34, 396, 296}.
    if (!m_sysCaption)
        r = RECT{r.left + m_ncArea.left + m_border.left, r.top + m_ncArea.top + m_border.top,
                 r.right - m_ncArea.right - m_border.right, r.bottom - m_ncArea.bottom - m_border.bottom};
    return m_clientArea->put_rect(r);
}

// A failed CalcSize may have written part of the size, so the result is set back to kUnmeasured in
// that case.
SIZE CFqStandardWin::MeasureFree(IUnknown *object)
{
    atl::CComPtr<IFqCalcSizeSupporter> measure;
    SIZE size = kUnmeasured;
    if (object && SUCCEEDED(measure.QueryFrom(object)) &&
        measure && FAILED(measure->CalcSize(-1, -1, &size)))
        size = kUnmeasured;
    return size;
}

HRESULT CFqStandardWin::Layout()
{
    HWND hwnd = GetLiveHwnd();
    // A minimised window has no useful body to lay out; the rectangles from before are kept.
    if (hwnd && ::IsIconic(hwnd))
        return S_OK;
    // The pass still runs while the window is locked, but it is marked to be repeated: the first
    // FQMSG_PAINT after unlocking calls Layout again.
    if (CheckLocked())
        m_layoutPending = true;
    PlaceClientArea();
    const RECT R = GetClientRect();
    // Windows draws the caption in this mode, so the drawn buttons and the grip are hidden. The
    // title and icon need no hiding, because PaintCaption skips them.
    if (m_sysCaption) {
        if (m_sizeGrip)
            m_sizeGrip->put_hidden(TRUE);
        if (m_sysButtons)
            m_sysButtons->put_hidden(TRUE);
        return S_OK;
    }
    // A window of fixed size keeps its grip as put_fixSize left it.
    if (m_sizeGrip && !m_fixSize)
        m_sizeGrip->put_hidden(FALSE);
    if (m_sysButtons)
        m_sysButtons->put_hidden(FALSE);
    const POINT titleOrigin = {m_titleOffset.x + m_border.left, m_titleOffset.y + m_border.top};
    if (m_iconDraw) {
        CFqAnchor anchor;
        anchor.AddAnchor(FQANCHOR_TOPLEFT, FQANCHOR_TOPLEFT, R, titleOrigin);
        // The configured size counts if both sides are at least 1; a size such as {0, 16} makes
        // the icon picture be measured instead.
        SIZE size = m_smallIconSize.cx >= 1 && m_smallIconSize.cy >= 1 ? m_smallIconSize : MeasureFree(m_iconDraw);
        CFqFixedSize fixed(size);
        m_iconRect = anchor.GetAnchorResult(&fixed, &size);
    }
    if (m_sizeGrip) {
        CFqAnchor anchor;
        anchor.AddAnchor(FQANCHOR_BOTTOMRIGHT, FQANCHOR_BOTTOMRIGHT, R, m_sizeGripOffset);
        SIZE size = MeasureFree(m_sizeGrip);
        CFqFixedSize fixed(size);
        m_sizeGripRect = anchor.GetAnchorResult(&fixed, &size);
        m_sizeGrip->put_rect(m_sizeGripRect);
    }
    // Must come before the title text, whose right limit is the left edge of m_sysButtonsRect. The
    // icon is placed earlier for the same reason: the title starts next to it.
    if (m_sysButtons) {
        CFqAnchor anchor;
        anchor.AddAnchor(FQANCHOR_TOPRIGHT, FQANCHOR_TOPRIGHT, R, m_sysButtonOffset);
        SIZE size = MeasureFree(m_sysButtons);
        CFqFixedSize fixed(size);
        m_sysButtonsRect = anchor.GetAnchorResult(&fixed, &size);
        m_sysButtons->put_rect(m_sysButtonsRect);
    }
    if (m_titleText) {
        // The title is placed beside the icon, or beside an empty band at the title origin if the
        // icon has no height. With the body at (0, 0), titleOffset (6, 5) and a border of 4 the
        // origin is (10, 9) and the band is {10, 9, 10, 25}. It has no width, so the text starts
        // at the origin plus the gap.
        RECT reference;
        if (m_iconDraw && m_iconRect.bottom - m_iconRect.top > 0)
            reference = m_iconRect;
        else
            reference = RECT{R.left + titleOrigin.x, R.top + titleOrigin.y, R.left + titleOrigin.x,
                             R.top + titleOrigin.y + kTitleBandHeight};
        CFqAnchor anchor;
        anchor.AddAnchor(FQANCHOR_LEFT | FQANCHOR_VCENTER, FQANCHOR_RIGHT | FQANCHOR_VCENTER, reference,
                         POINT{m_titleGap, -1});
        // The second anchor ties the right edge to the system buttons, so the title gets the space
        // between the icon and the buttons.
        anchor.AddAnchor(FQANCHOR_RIGHT, FQANCHOR_LEFT, m_sysButtonsRect, POINT{-1, 0});
        SIZE size = MeasureFree(m_titleText);
        CFqFixedSize fixed(size);
        m_titleTextRect = anchor.GetAnchorResult(&fixed, &size);
    }
    if (m_logo.texture) {
        CFqFixedSize fixed(m_logo.size);
        // The logo is first anchored inside the body and then moved outwards by its offset in the
        // switch below.
        RECT placed = m_logo.anchor.GetAnchorResult(R, RECT{0, 0, 0, 0}, &fixed);
        DWORD anchor = 0;
        m_logo.anchor.GetAnchor(&anchor);
        const LONG x = m_logo.offset.x, y = m_logo.offset.y;
        POINT move = {0, 0};
        // The directions must mirror LogoMargins. Anchored top left with offset (20, 10), the
        // margins move the body's corner from (0, 0) to (20, 10), and the move of (-20, -10)
        // brings the logo back to (0, 0), so it fills the strip kept free for it.
        switch (anchor) {
        case FQANCHOR_TOPLEFT:
            move = {-x, -y};
            break;
        case FQANCHOR_TOPRIGHT:
            move = {x, -y};
            break;
        case FQANCHOR_BOTTOMLEFT:
            move = {-x, y};
            break;
        case FQANCHOR_BOTTOMRIGHT:
            move = {x, y};
            break;
        case FQANCHOR_TOPCENTER:
            move = {0, -y};
            break;
        case FQANCHOR_BOTTOMCENTER:
            move = {0, y};
            break;
        case FQANCHOR_LEFTCENTER:
            move = {-x, 0};
            break;
        case FQANCHOR_RIGHTCENTER:
            move = {x, 0};
            break;
        default:
            break;
        }
        ::OffsetRect(&placed, move.x, move.y);
        m_logo.rect = placed;
    }
    return S_OK;
}

HRESULT CFqStandardWin::HitTestSizingBorder(POINT point, int *code)
{
    if (!code)
        return E_POINTER;
    // The sizing border runs around the body, so the strips the logo sticks out into are taken off
    // the screen rectangle before the point is tested.
    RECT window = {0, 0, 0, 0};
    GetScreenRect(&window);
    *code = SizingBorderCode(point, m_border, Shrink(window, LogoMargins(true)));
    return S_OK;
}

// Grows or shrinks the frame rectangle on each side by how much the side's inner amount changed, so
// that the window body stays where it is.
HRESULT CFqStandardWin::PutOwnRect(RECT rect)
{
    // Through the element's own interface, so that overrides of the COM object count.
    return GetSelfFrame() ? GetSelfFrame()->put_rect(rect) : put_rect(rect);
}

// If the left amount goes from 2 to 5, a frame left of 100 becomes 97: the body began at 100 + 2
// and still begins at 97 + 5. On the right and bottom the same change is added instead.
HRESULT CFqStandardWin::ResizeKeepingBody(RECT before, RECT after)
{
    RECT r = {0, 0, 0, 0};
    get_rect(&r);
    r.left -= after.left - before.left;
    r.top -= after.top - before.top;
    r.right += after.right - before.right;
    r.bottom += after.bottom - before.bottom;
    return PutOwnRect(r);
}

HRESULT CFqStandardWin::put_border(int left, int top, int right, int bottom)
{
    // The old border must be copied before the base call, which changes m_border; the difference
    // between the two is what the frame grows by.
    RECT before = m_border;
    HRESULT hr = CFqPopupWin::put_border(left, top, right, bottom);
    ResizeKeepingBody(before, m_border);
    return hr;
}

HRESULT CFqStandardWin::put_ncArea(RECT area)
{
    RECT before = m_ncArea;
    m_ncArea = area;
    return ResizeKeepingBody(before, area);
}

HRESULT CFqStandardWin::get_ncArea(RECT *area)
{
    if (!area)
        return E_INVALIDARG;
    *area = m_ncArea;
    return S_OK;
}

// Both arguments are logo margins, not places of the logo. The order matters: the frame is resized
// first, Layout then moves m_logo.rect, and the window region comes last because it is built from
// that rectangle.
HRESULT CFqStandardWin::ReplaceLogoRect(RECT before, RECT after)
{
    ResizeKeepingBody(before, after);
    Layout();
    return Util::Fq::UpdateWindowRegion(GetSelfFrame());
}

HRESULT CFqStandardWin::put_titleLogoOffset(int x, int y)
{
    // While the window is maximised both margin sets are zero, so the frame keeps its size and the
    // new offset shows in the margins after restoring.
    RECT before = LogoMargins(true);
    m_logo.offset = {x, y};
    // With the native caption the offset is stored, but neither the frame nor the region is
    // adjusted.
    if (m_sysCaption)
        return S_OK;
    ReplaceLogoRect(before, LogoMargins(true));
    return S_OK;
}

HRESULT CFqStandardWin::get_titleLogoOffset(int *x, int *y)
{
    if (!x || !y)
        return E_INVALIDARG;
    *x = m_logo.offset.x;
    *y = m_logo.offset.y;
    return S_OK;
}

HRESULT CFqStandardWin::put_titleLogoAnchor(BSTR anchor)
{
    RECT before = LogoMargins(false);
    m_logo.anchor.SetAnchor(anchor ? anchor : L"");
    if (m_sysCaption)
        return S_OK;
    ReplaceLogoRect(before, LogoMargins(false));
    return S_OK;
}

HRESULT CFqStandardWin::get_titleLogoAnchor(BSTR *anchor)
{
    if (!anchor)
        return E_INVALIDARG;
    return m_logo.anchor.GetAnchor(anchor);
}

HRESULT CFqStandardWin::put_titleLogo(BSTR path)
{
    // Replaces the picture, its size and its region together. The size must be known before
    // Layout, which places the logo by it, and the region must exist before the window region is
    // rebuilt.
    CJvStringW resolved = ResolveOsSkinPath(path ? path : L"");
    if (m_logo.region) {
        ::DeleteObject(m_logo.region);
        m_logo.region = nullptr;
    }
    m_logo.rect = {0, 0, 0, 0};
    m_logo.size = {0, 0};
    m_logo.texture = NewTexture(resolved.GetString());
    if (m_logo.texture) {
        SIZE size = {0, 0};
        atl::CComPtr<IFqCalcSizeSupporter> measure;
        if (SUCCEEDED(measure.QueryFrom(m_logo.texture)) &&
            measure)
            measure->CalcSize(0, 0, &size);
        m_logo.size = size;
        m_logo.rect = {0, 0, size.cx, size.cy};
        // Without a measured size there is no logo region, and the window's shape then comes from
        // the background alone.
        if (size.cx > 0 && size.cy > 0)
            m_logo.region = Util::Fq::CreateTextureRegion(m_logo.texture, size.cx, size.cy);
    }
    Layout();
    Util::Fq::UpdateWindowRegion(GetSelfFrame());
    return m_logo.texture ? S_OK : E_FAIL;
}

HRESULT CFqStandardWin::get_titleLogo(BSTR *)
{
    return E_NOTIMPL;
}

// What lies between the frame rectangle and the client area on each side: the native frame and caption
// with "sysCaption", else the non-client area, the border and the logo margins.
RECT CFqStandardWin::ClientAreaInsets()
{
    if (m_sysCaption) {
        // A window of fixed size has a different native frame from a sizable one, so the metrics
        // follow m_fixSize.
        const int cx = ::GetSystemMetrics(m_fixSize ? SM_CXFIXEDFRAME : SM_CXFRAME);
        const int cy = ::GetSystemMetrics(m_fixSize ? SM_CYFIXEDFRAME : SM_CYFRAME);
        return RECT{cx, cy + ::GetSystemMetrics(SM_CYCAPTION), cx, cy};
    }
    const RECT logo = LogoMargins(true);
    return RECT{m_ncArea.left + m_border.left + logo.left, m_ncArea.top + m_border.top + logo.top,
                m_ncArea.right + m_border.right + logo.right, m_ncArea.bottom + m_border.bottom + logo.bottom};
}

HRESULT CFqStandardWin::put_clientAreaScreenRect(RECT rect)
{
    // The reverse of get_clientAreaScreenRect. With insets of {5, 30, 5, 5}, a client area of
    // {100, 100, 500, 400} needs the frame {95, 70, 505, 405}.
    const RECT in = ClientAreaInsets();
    PutOwnRect(RECT{rect.left - in.left, rect.top - in.top, rect.right + in.right, rect.bottom + in.bottom});
    return S_OK;
}

HRESULT CFqStandardWin::get_clientAreaScreenRect(RECT *rect)
{
    if (!rect)
        return E_INVALIDARG;
    RECT r = {0, 0, 0, 0};
    get_rect(&r);
    *rect = Shrink(r, ClientAreaInsets());
    return S_OK;
}

// ---- caption

CJvStringW CFqStandardWin::ResolveOsSkinPath(LPCWSTR path)
{
    // Replaces each "#os" in a path with the name of a skin folder. The whole path is put in lower
    // case first, so "#OS" is found too, and the result stays in lower case: "Skin\#OS\a.png"
    // becomes "skin\xp\a.png" on newer systems.
    std::wstring text(path ? path : L"");
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(::towlower(c));
    // The low byte holds the major version and the next one the minor version; the top bit marks
    // the Windows 9x line. Version 5.0 and older give "2000", while 5.1 and everything later give
    // "xp".
    const DWORD version = ::GetVersion();
    const BYTE major = LOBYTE(LOWORD(version)), minor = HIBYTE(LOWORD(version));
    const bool old = (version & 0x80000000u) || major == 4 || (major == 5 && minor == 0);
    const std::wstring marker = L"#os", name = old ? L"2000" : L"xp";
    // The search goes on behind the inserted name, so replaced text is not scanned again.
    for (size_t at = text.find(marker); at != std::wstring::npos; at = text.find(marker, at + name.size()))
        text.replace(at, marker.size(), name);
    return CJvStringW(text.c_str());
}

HRESULT CFqStandardWin::put_titleText(BSTR text)
{
    // The native window text is set as well as the drawn one, and this works even without a title
    // object.
    SetWindowText(text);
    if (m_titleText)
        m_titleText->put_text(text);
    // Invalidated both before and after the layout: the first call covers the old title's place,
    // the second the new one. Without the first, the end of a longer old title could stay on the
    // screen.
    Invalidate(&m_titleTextRect);
    Layout();
    Invalidate(&m_titleTextRect);
    return S_OK;
}

HRESULT CFqStandardWin::get_titleText(BSTR *text)
{
    if (!text)
        return E_FAIL;
    *text = nullptr;
    if (!m_titleText)
        return S_OK;
    // An empty title is reported as null with S_OK, and its string is freed here. A string that is
    // returned belongs to the caller.
    BSTR value = nullptr;
    m_titleText->get_text(&value);
    if (value && ::SysStringLen(value))
        *text = value;
    else
        ::SysFreeString(value);
    return S_OK;
}

HRESULT CFqStandardWin::put_smallIcon(BSTR path)
{
    CJvStringW resolved = ResolveOsSkinPath(path ? path : L"");
    // The drawn caption uses a texture and the native window an icon handle, both loaded from the
    // same path. The texture is replaced only if AttachTo has already created one.
    if (m_iconDraw)
        m_iconDraw = NewTexture(resolved.GetString());
    HICON icon = nullptr;
    // If the file gives no icon, the previous handle stays in use.
    if (SUCCEEDED(Util::Fq::LoadIconFile(resolved, &icon)) && icon) {
        if (m_smallIcon)
            ::DestroyIcon(m_smallIcon);
        m_smallIcon = icon;
        SetIcon(ICON_SMALL, icon);
    }
    Layout();
    return S_OK;
}

HRESULT CFqStandardWin::get_smallIcon(BSTR *)
{
    return E_NOTIMPL;
}

HRESULT CFqStandardWin::put_bigIcon(BSTR path)
{
    CJvStringW resolved = ResolveOsSkinPath(path ? path : L"");
    // The drawn caption does not show the big icon, so no layout follows.
    HICON icon = nullptr;
    if (SUCCEEDED(Util::Fq::LoadIconFile(resolved, &icon)) && icon) {
        if (m_bigIcon)
            ::DestroyIcon(m_bigIcon);
        m_bigIcon = icon;
        SetIcon(ICON_BIG, icon);
    }
    return S_OK;
}

HRESULT CFqStandardWin::get_bigIcon(BSTR *)
{
    return E_NOTIMPL;
}

HRESULT CFqStandardWin::put_smallIconSize(int cx, int cy)
{
    m_smallIconSize = {cx, cy};
    return Layout();
}

HRESULT CFqStandardWin::get_smallIconSize(int *cx, int *cy)
{
    if (!cx || !cy)
        return E_INVALIDARG;
    *cx = m_smallIconSize.cx;
    *cy = m_smallIconSize.cy;
    return S_OK;
}

void CFqStandardWin::ApplyTitleColor(bool active)
{
    // Sets the colour without repainting; the FQMSG_ACTIVATE branch invalidates the title itself.
    if (m_titleText)
        m_titleText->put_color(active ? m_titleActiveColor : m_titleInactiveColor);
}

HRESULT CFqStandardWin::put_titleTextActivateColor(DWORD argb)
{
    m_titleActiveColor = argb;
    HWND hwnd = GetLiveHwnd();
    // A new colour is applied at once if it is the one showing now; otherwise it waits for the
    // next activation. GetActiveWindow knows only the windows of the calling thread.
    if (m_titleText && hwnd && ::GetActiveWindow() == hwnd)
        ApplyTitleColor(true);
    return S_OK;
}

HRESULT CFqStandardWin::get_titleTextActivateColor(DWORD *argb)
{
    if (!argb)
        return E_INVALIDARG;
    *argb = m_titleActiveColor;
    return S_OK;
}

HRESULT CFqStandardWin::put_titleTextInactivateColor(DWORD argb)
{
    m_titleInactiveColor = argb;
    HWND hwnd = GetLiveHwnd();
    // Without a live window the title counts as inactive, so the colour is applied then too.
    if (m_titleText && (!hwnd || ::GetActiveWindow() != hwnd))
        ApplyTitleColor(false);
    return S_OK;
}

HRESULT CFqStandardWin::get_titleTextInactivateColor(DWORD *argb)
{
    if (!argb)
        return E_INVALIDARG;
    *argb = m_titleInactiveColor;
    return S_OK;
}

HRESULT CFqStandardWin::put_titleTextFont(IFqFont *font)
{
    return m_titleText ? m_titleText->put_font(font) : E_FAIL;
}

HRESULT CFqStandardWin::get_titleTextFont(IFqFont **font)
{
    return m_titleText ? m_titleText->get_font(font) : E_FAIL;
}

HRESULT CFqStandardWin::put_titleGap(int gap)
{
    m_titleGap = gap;
    return S_OK;
}

HRESULT CFqStandardWin::get_titleGap(int *gap)
{
    if (!gap)
        return E_INVALIDARG;
    *gap = m_titleGap;
    return S_OK;
}

HRESULT CFqStandardWin::put_titleOffset(int x, int y)
{
    m_titleOffset = {x, y};
    return Layout();
}

HRESULT CFqStandardWin::get_titleOffset(int *x, int *y)
{
    if (!x || !y)
        return E_INVALIDARG;
    *x = m_titleOffset.x;
    *y = m_titleOffset.y;
    return S_OK;
}

HRESULT CFqStandardWin::put_ownerDrawTitle(BOOL value)
{
    m_ownerDrawTitle = value == 1 ? TRUE : FALSE;
    return S_OK;
}

HRESULT CFqStandardWin::get_ownerDrawTitle(BOOL *value)
{
    if (!value)
        return E_INVALIDARG;
    *value = m_ownerDrawTitle;
    return S_OK;
}

HRESULT CFqStandardWin::put_sysButtonOffset(int x, int y)
{
    m_sysButtonOffset = {x, y};
    return Layout();
}

HRESULT CFqStandardWin::get_sysButtonOffset(int *x, int *y)
{
    if (!x || !y)
        return E_INVALIDARG;
    *x = m_sysButtonOffset.x;
    *y = m_sysButtonOffset.y;
    return S_OK;
}

HRESULT CFqStandardWin::put_sizeGripOffset(int x, int y)
{
    m_sizeGripOffset = {x, y};
    return S_OK;
}

HRESULT CFqStandardWin::get_sizeGripOffset(int *x, int *y)
{
    if (!x || !y)
        return E_INVALIDARG;
    *x = m_sizeGripOffset.x;
    *y = m_sizeGripOffset.y;
    return S_OK;
}

// ---- backgrounds, grip and status bar

HRESULT CFqStandardWin::put_windowBkg(IFqDraw *draw)
{
    return GetSelfFrame() ? GetSelfFrame()->put_background(draw) : put_background(draw);
}

HRESULT CFqStandardWin::get_windowBkg(IFqDraw **draw)
{
    if (!draw)
        return E_FAIL;
    return get_background(draw);
}

HRESULT CFqStandardWin::put_clientBkg(IFqDraw *draw)
{
    if (m_clientArea)
        m_clientArea->put_background(draw);
    return S_OK;
}

HRESULT CFqStandardWin::get_clientBkg(IFqDraw **draw)
{
    if (!draw)
        return E_FAIL;
    *draw = nullptr;
    return m_clientArea ? m_clientArea->get_background(draw) : E_FAIL;
}

HRESULT CFqStandardWin::put_drawClientBkg(BOOL value)
{
    return m_clientArea ? m_clientArea->put_drawClientBkg(value) : E_FAIL;
}

HRESULT CFqStandardWin::get_drawClientBkg(BOOL *value)
{
    return m_clientArea ? m_clientArea->get_drawClientBkg(value) : E_FAIL;
}

HRESULT CFqStandardWin::put_sizeGripFile(BSTR path)
{
    // The grip may be missing, before AttachTo for instance; one is then created that takes its
    // size from its content.
    if (!m_sizeGrip) {
        m_sizeGrip = NewObject<IFqSizeGrip>(IID_IFqSizeGrip);
        if (!m_sizeGrip)
            return E_FAIL;
        m_sizeGrip->put_autoHeight(TRUE);
        m_sizeGrip->put_autoWidth(TRUE);
    }
    atl::CComPtr<IFqTexture> texture = NewObject<IFqTexture>(IID_IFqTexture);
    if (texture) {
        texture->put_trans(TRUE);
        texture->put_file(path);
        atl::CComPtr<IFqDraw> draw;
        draw.QueryFrom(texture);
        m_sizeGrip->put_background(draw);
    }
    // The grip must take on the size of the new picture before Layout measures and places it.
    if (atl::CComPtr<IFqFrame> grip = FrameOf(m_sizeGrip))
        grip->RefreshAutoSize();
    Layout();
    return S_OK;
}

HRESULT CFqStandardWin::get_sizeGripFile(BSTR *)
{
    return E_NOTIMPL;
}

HRESULT CFqStandardWin::put_fixSize(BOOL value)
{
    // Layout shows the grip again only while m_fixSize is off, so a grip hidden here stays hidden
    // through later layouts.
    CFqPopupWin::put_fixSize(value);
    if (!m_sizeGrip)
        return E_FAIL;
    return m_sizeGrip->put_hidden(value ? TRUE : FALSE);
}

HRESULT CFqStandardWin::put_statusBarOffset(int x, int y)
{
    m_statusBarOffset = {x, y};
    if (!m_statusBar)
        return E_FAIL;
    // The bar is anchored at the bottom right, so its offset is expressed through the right and
    // bottom margins with the sign turned: (-10, -4) gives margins of 10 and 4, which move the bar
    // left and up from the corner.
    return m_statusBar->put_margin(RECT{0, 0, -x, -y});
}

HRESULT CFqStandardWin::get_statusBarOffset(int *x, int *y)
{
    if (!x || !y)
        return E_INVALIDARG;
    *x = m_statusBarOffset.x;
    *y = m_statusBarOffset.y;
    return S_OK;
}

HRESULT CFqStandardWin::put_statusBarInternalMargin(RECT margin)
{
    // Stored for items added later; the items already in the bar are updated below.
    m_statusBarInternalMargin = margin;
    if (m_statusBar) {
        FqForEachChild(m_statusBar, [&margin](IFqFrame *child) { child->put_margin(margin); });
        Layout();
    }
    return S_OK;
}

HRESULT CFqStandardWin::get_statusBarInternalMargin(RECT *margin)
{
    if (!margin)
        return E_INVALIDARG;
    *margin = m_statusBarInternalMargin;
    return S_OK;
}

// ---- native caption

HRESULT CFqStandardWin::get_sysCaption(BOOL *value)
{
    if (!value)
        return E_INVALIDARG;
    *value = m_sysCaption;
    return S_OK;
}

HRESULT CFqStandardWin::put_sysCaption(BOOL value)
{
    if (value)
        ModifyStyleEx(WS_EX_CLIENTEDGE, 0, 0);
    else
        ModifyStyleEx(0, WS_EX_CLIENTEDGE, 0);
    Layout();
    BOOL flag = value == 1 ? TRUE : FALSE;
    // A call that does not change the mode sends no message. The member is set before the message
    // goes out, because HandleFrameMsg passes it to OnBorderChange, whose PlaceClientArea reads
    // m_sysCaption.
    if (flag != m_sysCaption) {
        m_sysCaption = flag;
        tagStateChangeArg arg;
        FqInitFrameMsg(&arg, FQMSG_BORDERCHANGE);
        arg.dwValue = flag;
        BOOL handled = FALSE;
        LRESULT result = 0;
        Util::Fq::DispatchFrameMsg(GetSelfFrame(), FqBaseArg(&arg), &handled, &result, TRUE);
    }
    return S_OK;
}

// Brings the native window in line with the mode put_sysCaption has just stored. Without a live
// window there is nothing to switch, since AttachTo picks the caption style when it creates one.
void CFqStandardWin::OnBorderChange(DWORD flag)
{
    HWND hwnd = GetLiveHwnd();
    if (!hwnd)
        return;
    const LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
    // The bits of the mask are switched together; the remaining style bits are kept.
    const LONG changed = flag ? (style | kNativeFrameBits) : (style & ~kNativeFrameBits);
    if (changed != style) {
        ::SetWindowLongW(hwnd, GWL_STYLE, changed);
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    }
    // The frame change can alter the size of the Win32 client rectangle, so the window rectangle
    // is refreshed before the client area is placed by it.
    UpdateWindowRect();
    PlaceClientArea();
}

// ---- frame messages

void CFqStandardWin::PaintCaption(tagBaseArg *record)
{
    auto *arg = reinterpret_cast<tagPaintArg *>(record);
    const UINT_PTR canvas = reinterpret_cast<UINT_PTR>(arg->hCanvas);
    // An owner-drawn title leaves out both the text and the icon, but Layout goes on computing
    // their rectangles. The logo is drawn in either case.
    if (!m_ownerDrawTitle && !m_sysCaption) {
        if (m_titleText)
            m_titleText->Draw(canvas, &m_titleTextRect);
        if (m_iconDraw)
            m_iconDraw->Draw(canvas, &m_iconRect);
    }
    if (m_logo.texture) {
        HWND hwnd = GetLiveHwnd();
        // Asks for the margins of the normal state, since the zoom-aware ones are zero in a
        // maximised window. A logo that sticks out is not drawn while maximised; one that lies
        // inside the body is drawn in both states.
        RECT table = LogoMargins(false);
        const bool sticksOut = table.left || table.top || table.right || table.bottom;
        if (!(hwnd && ::IsZoomed(hwnd)) || !sticksOut)
            m_logo.texture->Draw(canvas, &m_logo.rect);
    }
}

BOOL CFqStandardWin::OnQueryWindowRegion(tagBaseArg *record)
{
    // Builds the window's shape. TRUE means that arg->hrgn holds a region, which is handed over
    // and not deleted here; FALSE leaves the record as it was.
    auto *arg = reinterpret_cast<tagQueryWindowRegionArg *>(record);
    HWND hwnd = GetLiveHwnd();
    HRGN region = nullptr;
    if (hwnd && ::IsZoomed(hwnd)) {
        MONITORINFO info = {sizeof(info)};
        ::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
        // A maximised window is cut to a rectangle the size of the monitor's work area, starting
        // inside the border. With a border of 4 and a work area of 1920 by 1040 it runs from (4,
        // 4) to (1924, 1044).
        region = ::CreateRectRgn(m_border.left, m_border.top,
                                 m_border.left + info.rcWork.right - info.rcWork.left,
                                 m_border.top + info.rcWork.bottom - info.rcWork.top);
    } else {
        atl::CComPtr<IFqDraw> background;
        get_background(&background);
        atl::CComPtr<IFqTexture> texture;
        // The shape comes from a texture background. With another kind of background, or none, no
        // region is built, even if the logo has one.
        if (background)
            texture.QueryFrom(background);
        RECT window = {0, 0, 0, 0};
        GetWindowRect(&window);
        RECT logo = LogoMargins(true);
        // The background covers the body alone, so its region is made without the logo margins and
        // then moved in by the left and top ones.
        const int width = window.right - window.left - logo.left - logo.right;
        const int height = window.bottom - window.top - logo.top - logo.bottom;
        if (texture)
            region = Util::Fq::CreateTextureRegion(texture, width, height);
        if (region) {
            ::OffsetRgn(region, logo.left, logo.top);
            if (m_logo.region) {
                // The logo region is moved and merged as a copy. m_logo.region stays at its own
                // origin, so that the next query does not add its offset a second time. CombineRgn
                // needs an existing region as its target, hence the empty one.
                HRGN logoRegion = ::CreateRectRgn(0, 0, 0, 0);
                ::CombineRgn(logoRegion, m_logo.region, nullptr, RGN_COPY);
                ::OffsetRgn(logoRegion, m_logo.rect.left, m_logo.rect.top);
                ::CombineRgn(region, region, logoRegion, RGN_OR);
                ::DeleteObject(logoRegion);
            }
        }
    }
    if (!region)
        return FALSE;
    arg->hrgn = region;
    return TRUE;
}

HRESULT CFqStandardWin::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                       BOOL *continueRoute)
{
    // Messages aimed at other frames also pass through here; the base class deals with them.
    if (!record || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqPopupWin::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_NCACTIVATE:
        // Returning without setting handled leaves the message to Windows, which runs its own
        // frame in this mode. The other m_sysCaption branches in this switch do the same.
        if (m_sysCaption)
            return S_OK;
        if (m_ownWindow) {
            // Windows paints no caption of its own over ours.
            *handled = TRUE;
            *result = TRUE;
            return S_OK;
        }
        break;
    case FQMSG_NCCALCSIZE:
    case FQMSG_NCHITTEST:
    case FQMSG_NCPAINT:
        if (m_sysCaption)
            return S_OK;
        break;
    case FQMSG_PAINT:
        // Makes up for a layout done while the window was locked, before anything is drawn at the
        // old rectangles.
        if (m_layoutPending && !CheckLocked()) {
            m_layoutPending = false;
            Layout();
        }
        PaintCaption(record);
        return S_OK;
    case FQMSG_SIZE: {
        auto *arg = reinterpret_cast<tagSizeArg *>(record);
        // Keeps the maximise or restore button in step with the window, however the change came
        // about. Other size types, such as minimising, leave the buttons as they are.
        if (m_sysButtons) {
            if (arg->dwType == kSizeRestored)
                m_sysButtons->ShowRestored();
            else if (arg->dwType == kSizeMaximized)
                m_sysButtons->ShowMaximized();
        }
        break;
    }
    case FQMSG_ACTIVATE: {
        if (m_sysCaption)
            return S_OK;
        auto *arg = reinterpret_cast<tagActivateArg *>(record);
        // State 0 means deactivated; activation by mouse or by other means both give nonzero
        // values.
        ApplyTitleColor(arg->dwState != 0);
        Invalidate(&m_titleTextRect);
        *handled = TRUE;
        *result = 0;
        // The base class still gets the message, although it is already marked as handled.
        break;
    }
    case FQMSG_SIZECHANGE:
        Layout();
        break;
    case FQMSG_BORDERCHANGE:
        OnBorderChange(reinterpret_cast<tagStateChangeArg *>(record)->dwValue);
        break;
    case FQMSG_QUERYWINDOWREGION:
        if (IsNonLayered()) {
            if (m_sysCaption)
                return S_OK;
            // If no region could be built, the query stays unhandled.
            if (OnQueryWindowRegion(record)) {
                *handled = TRUE;
                *result = 0;
            }
            return S_OK;
        }
        // A layered popup needs no region.
        *handled = TRUE;
        *result = 0;
        return S_OK;
    default:
        break;
    }
    return CFqPopupWin::HandleFrameMsg(target, record, handled, result, continueRoute);
}
