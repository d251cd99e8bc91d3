/*
 * Runs a message box on top of the standard window. AttachTo creates the text static and sets up
 * the status bar, AddButton puts buttons there, and the DoModal methods hand over to the popup
 * window's modal loop. A single listener serves both button commands and rich-text link clicks,
 * and OnListenerEvent turns them into the box's own events. Buttons described by child elements go
 * through AddButton too, so both kinds end up in m_buttons. Uninit takes the listener off its
 * sources before the base window is torn down.
 */
#include "CFqMessageBox.h"

#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "jv/JvData.h"
#include "FqWindowHelpers.h"

using FqWindows::CopyOut;
using FqWindows::NewObject;
using FqWindows::QueryAs;

namespace {

const SIZE kTextStaticSize = {245, 170};
// DT_NOPREFIX shows an ampersand in the text as it is instead of underlining the next letter.
const UINT kTextFormat = DT_WORDBREAK | DT_NOPREFIX;
// The buttons sit 6 pixels above the bottom edge with 8 pixels between them.
const int kStatusBarRise = -6;
const RECT kButtonGap = {0, 0, 8, 0};


// Gives an empty string for a null element or a failed call. The BSTR is freed on every path, as
// SysFreeString accepts null.
CJvStringW NameOf(IFqElement *element)
{
    CJvStringW name;
    BSTR text = nullptr;
    if (element && SUCCEEDED(element->get_name(&text)) && text)
        name = text;
    ::SysFreeString(text);
    return name;
}

} // namespace

CFqMessageBox::CFqMessageBox() : m_iconRect{0, 0, 0, 0}, m_textLocation{0, 0}
{
    m_listener.Create(this)->Bind(&CFqMessageBox::OnListenerEvent);
}

// The listener goes first, so it is already gone when the parts it listened to are released.
CFqMessageBox::~CFqMessageBox()
{
    m_listener.Reset();
    m_textStatic = nullptr;
    m_buttons.clear();
    m_icon = nullptr;
    m_userObject = nullptr;
}

// An index past the end or an empty slot gives null.
IFqButton *CFqMessageBox::ButtonAt(size_t index) const
{
    if (index >= m_buttons.size() || !m_buttons[index])
        return nullptr;
    atl::CComPtr<IFqButton> button;
    m_buttons[index]->get_button(&button);
    return button; // the element keeps its reference
}

// ---- attaching

HRESULT CFqMessageBox::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqStandardWin::AttachTo(host, metadata);
    if (FAILED(hr))
        return hr;
    CJvBSTR config(L"messageBox");
    put_config(config);
    m_textStatic = NewObject<IFqStatic>(IID_IFqStatic);
    if (!m_textStatic)
        return E_FAIL;
    m_textStatic->AttachTo(GetSelfElement(), nullptr);
    m_textStatic->put_size(kTextStaticSize);
    m_textStatic->put_autoHeight(TRUE);
    CJvBSTR name(L"RichStatic");
    m_textStatic->put_name(name);
    m_textStatic->put_format(kTextFormat);
    // Applies a location that put_textLocation stored before the static existed.
    m_textStatic->put_location(m_textLocation);
    put_statusBarOffset(0, kStatusBarRise);
    put_statusBarInternalMargin(kButtonGap);
    return hr;
}

// The listener must come off the buttons and link sources before it is reset, because
// DelEventListener needs the same pointer that was registered.
HRESULT CFqMessageBox::Uninit()
{
    for (const auto &element : m_buttons) {
        atl::CComPtr<IFqButton> button;
        if (element)
            element->get_button(&button);
        if (atl::CComPtr<IFqEventSupporter> events = QueryAs<IFqEventSupporter>(button, IID_IFqEventSupporter))
            events->DelEventListener(FQEVT_COMMAND, m_listener.Get());
    }
    for (const auto &source : m_linkSources)
        source->DelEventListener(FQEVT_RICHSTATIC_LINKCLICK, m_listener.Get());
    m_linkSources.clear();
    m_listener.Reset();
    return CFqStandardWin::Uninit();
}

// A child that describes a button gets its real button here and still goes on to the base class
// like any other child.
HRESULT CFqMessageBox::AddAttached(IFqElement *element, IJvData *attachParam)
{
    if (atl::CComPtr<IFqMessageBoxBtElement> described =
            QueryAs<IFqMessageBoxBtElement>(element, IID_IFqMessageBoxBtElement))
        AddButtonElement(described);
    return CFqStandardWin::AddAttached(element, attachParam);
}

HRESULT CFqMessageBox::InsertChild(IFqFrame *child, IJvData *attachParam)
{
    HRESULT hr = CFqStandardWin::InsertChild(child, attachParam);
    // Links are looked for only after the base has taken the child, so a refused child leaves no
    // listener behind.
    if (SUCCEEDED(hr))
        ListenToLinks(child);
    return hr;
}

// Walks the frame and all its descendants, so a rich static nested inside a panel is found too. It
// covers the tree as it stands at the time of the call. After Uninit there is no listener and it
// does nothing.
void CFqMessageBox::ListenToLinks(IFqFrame *frame)
{
    if (!frame || !m_listener.Get())
        return;
    if (atl::CComQIPtr<IFqRichStatic> link{frame}) {
        atl::CComQIPtr<IFqEventSupporter> events(link);
        // Only sources that accepted the listener are remembered, so Uninit removes just what was
        // added.
        if (events && SUCCEEDED(events->AddEventListener(FQEVT_RICHSTATIC_LINKCLICK, m_listener.Get())))
            m_linkSources.push_back(events);
    }
    int count = 0;
    frame->GetChildCount(&count);
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqFrame> child;
        if (SUCCEEDED(frame->GetChild(i, &child)))
            ListenToLinks(child);
    }
}

// ---- buttons

HRESULT CFqMessageBox::AddButton(BSTR name, BSTR text, int left, int top, int right, int bottom)
{
    atl::CComPtr<IFqMessageBoxBtElement> element = NewObject<IFqMessageBoxBtElement>(IID_IFqMessageBoxBtElement);
    if (!element)
        return S_OK;
    atl::CComPtr<IFqButton> button = NewObject<IFqButton>(IID_IFqButton);
    if (!button)
        return S_OK;
    atl::CComPtr<IJvData> place;
    // The bag tells InsertChild to place the button in the status bar; if it can't be created, the
    // button is inserted without a place.
    if (SUCCEEDED(Util::Data::CreateJvData(&place)) && place)
        Util::Metadata::Put(place, L"client", static_cast<int>(FQCLIENT_STATUSBAR));
    button->AttachTo(nullptr, nullptr);
    CJvBSTR config(L"button");
    button->put_config(config);
    InsertChild(button, place);
    button->put_rect(RECT{left, top, right, bottom});
    button->put_text(text);
    button->put_name(name);

    element->put_button(button);
    element->put_text(text);
    element->put_id(name);
    element->put_rect(left, top, right, bottom);
    // The position in m_buttons is the index ButtonAt takes, so buttons are numbered in the order
    // they were added.
    m_buttons.push_back(element);
    if (atl::CComPtr<IFqEventSupporter> events = QueryAs<IFqEventSupporter>(button, IID_IFqEventSupporter))
        events->AddEventListener(FQEVT_COMMAND, m_listener.Get());
    return S_OK;
}

HRESULT CFqMessageBox::AddButtonElement(IFqMessageBoxBtElement *element)
{
    if (!element)
        return E_INVALIDARG;
    for (const auto &known : m_buttons)
        if (atl::IsSameObject(known, element))
            return S_FALSE;
    CJvBSTR id, text;
    element->get_id(&id);
    element->get_text(&text);
    int l = 0, t = 0, r = 0, b = 0;
    element->get_rect(&l, &t, &r, &b);
    return AddButton(id, text, l, t, r, b);
}

// Compares ids exactly, including case. When nothing matches, the result is still S_OK and the
// returned button is null.
HRESULT CFqMessageBox::FindButton(BSTR name, IFqButton **button)
{
    if (!button)
        return E_INVALIDARG;
    *button = nullptr;
    const CJvStringW wanted(name);
    atl::CComPtr<IFqButton> found;
    for (const auto &element : m_buttons) {
        CJvBSTR id;
        if (!element || FAILED(element->get_id(&id)) || ::wcscmp(id.GetString(), wanted.GetString()) != 0)
            continue;
        // Releases an earlier match before its pointer is overwritten: with two buttons called
        // "ok", the first is let go here and the second is returned.
        found = nullptr;
        element->get_button(&found); // the last match wins
    }
    *button = found.Detach();
    return S_OK;
}

// Does nothing by itself. OnListenerEvent calls it before it fires the click event and ignores its
// result.
HRESULT CFqMessageBox::OnButtonCommand(int, IFqButton *, IJvData *)
{
    return 0;
}

HRESULT CFqMessageBox::OnListenerEvent(int eventId, IFqEventSupporter *sender, IJvData *args)
{
    if (eventId == FQEVT_RICHSTATIC_LINKCLICK && QueryAs<IFqRichStatic>(sender, IID_IFqRichStatic)) {
        atl::CComPtr<IFqFrame> keep = GetSelfFrame();
        FireEvent(FQEVT_MSGBOX_LINKCLICK, args);
        return 0;
    }
    atl::CComPtr<IFqButton> button = QueryAs<IFqButton>(sender, IID_IFqButton);
    if (!button || eventId != FQEVT_COMMAND)
        return 0;
    // The box may go while its listeners run: keep it to the end.
    atl::CComPtr<IFqFrame> keep = GetSelfFrame();
    OnButtonCommand(FQEVT_COMMAND, button, args);
    CJvStringW name = NameOf(button);
    // The sender's own bag is reused when there is one, so its other values travel on with the
    // button's name.
    atl::CComPtr<IJvData> bag(args);
    if (!bag)
        Util::Data::CreateJvData(&bag);
    if (bag)
        Util::Metadata::Put(bag, L"strBtName", name.GetString());
    FireEvent(FQEVT_MSGBOX_BUTTONCLICK, bag);
    return 0;
}

// ---- text and icon

HRESULT CFqMessageBox::get_userObject(IUnknown **object)
{
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    // CopyTo adds a reference, which the caller must release.
    m_userObject.CopyTo(object);
    return S_OK;
}

HRESULT CFqMessageBox::put_userObject(IUnknown *object)
{
    m_userObject = object;
    return S_OK;
}

HRESULT CFqMessageBox::get_userString(BSTR *value)
{
    return CopyOut(m_userString, value);
}

HRESULT CFqMessageBox::put_userString(BSTR value)
{
    m_userString = value;
    return S_OK;
}

HRESULT CFqMessageBox::get_text(BSTR *value)
{
    return CopyOut(m_text, value);
}

// Needs the text static, so text passed before AttachTo is not kept.
HRESULT CFqMessageBox::put_text(BSTR value)
{
    if (!m_textStatic)
        return S_OK;
    m_textStatic->put_text(value);
    // Reads the text back, so get_text reports what the static holds, which need not equal the
    // value passed in.
    CJvBSTR back;
    m_textStatic->get_text(&back);
    m_text = back.GetString();
    return S_OK;
}

HRESULT CFqMessageBox::get_textLocation(int *x, int *y)
{
    if (!x || !y)
        return E_INVALIDARG;
    *x = m_textLocation.x;
    *y = m_textLocation.y;
    return S_OK;
}

HRESULT CFqMessageBox::put_textLocation(int x, int y)
{
    m_textLocation = {x, y};
    if (m_textStatic)
        m_textStatic->put_location(m_textLocation);
    return S_OK;
}

HRESULT CFqMessageBox::get_iconFile(BSTR *path)
{
    if (!path)
        return E_INVALIDARG;
    if (!m_icon)
        return S_OK;
    return m_icon->get_file(path);
}

// The icon control is made on the first call and reused afterwards, so a later path only swaps the
// image. File and automatic sizing are set before insertion, so the control enters the window
// already prepared.
HRESULT CFqMessageBox::put_iconFile(BSTR path)
{
    bool made = false;
    if (!m_icon) {
        m_icon = NewObject<IFqImageStatic>(IID_IFqImageStatic);
        if (!m_icon)
            return E_FAIL;
        m_icon->AttachTo(nullptr, nullptr);
        made = true;
    }
    m_icon->put_file(path);
    m_icon->put_autoWidth(TRUE);
    m_icon->put_autoHeight(TRUE);
    if (made)
        InsertChild(m_icon, nullptr);
    return S_OK;
}

HRESULT CFqMessageBox::get_iconRect(RECT *rect)
{
    if (!rect)
        return E_INVALIDARG;
    *rect = m_iconRect;
    return S_OK;
}

HRESULT CFqMessageBox::put_iconRect(int left, int top, int right, int bottom)
{
    m_iconRect = {left, top, right, bottom};
    // Only the corner is used, because the icon sizes itself from its image: for 10, 20, 42, 52 it
    // moves to (10, 20) and the 32 by 32 extent is merely stored.
    if (m_icon)
        m_icon->put_location(POINT{left, top});
    return S_OK;
}

// ---- modal run

HRESULT CFqMessageBox::DoModal(IFqFrame *owner, BOOL center, int *)
{
    HWND ownerHwnd = nullptr;
    if (owner) {
        owner->GetHwnd(&ownerHwnd);
        // The tool window style keeps an owned box off the taskbar. It is set before the modal
        // loop, which holds this call until the box ends.
        ModifyStyleEx(0, WS_EX_TOOLWINDOW, 0);
    }
    CFqPopupWin::DoModal(ownerHwnd, center);
    return S_OK;
}

// Takes the owner as a window handle and, unlike DoModal, leaves the extended style alone.
HRESULT CFqMessageBox::DoModalOnHwnd(HWND owner, BOOL center, int *)
{
    CFqPopupWin::DoModal(owner, center);
    return S_OK;
}

void CFqMessageBox::PostClose()
{
    // Posting instead of sending lets the handler that asked for the close finish before the
    // window goes. Without a live window nothing is posted.
    if (HWND hwnd = GetLiveHwnd())
        ::PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// ---- frame messages

HRESULT CFqMessageBox::HandlePaintMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                      BOOL *continueRoute)
{
    return CFqStandardWin::HandleFrameMsg(target, record, handled, result, continueRoute);
}

HRESULT CFqMessageBox::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                      BOOL *continueRoute)
{
    // The message id is tested first, since the record may be read as tagKeyArg only for a key
    // message.
    if (record && record->dwMsgId == FQMSG_KEYDOWN &&
        reinterpret_cast<tagKeyArg *>(record)->dwVirtualKey == VK_ESCAPE) {
        // Escape closes the box from whichever of its controls has the focus, as its close button does.
        PostClose();
        if (handled)
            *handled = TRUE;
        return S_OK;
    }
    if (record && record->dwMsgId == FQMSG_PAINT && atl::IsSameObject(target, GetSelfFrame()))
        return HandlePaintMsg(target, record, handled, result, continueRoute);
    return CFqStandardWin::HandleFrameMsg(target, record, handled, result, continueRoute);
}
