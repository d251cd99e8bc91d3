/*
 * Runs a combo box made of a text part, a button part and a floating list, with a state machine
 * that decides between normal, highlighted and pushed. Frame messages enter at HandleFrameMsg and
 * mostly end in SetState, which passes the new state to the parts, swaps the background and opens
 * or closes the list. The list answers through an event sink, so a list that hides also leads back
 * to SetState. Selection goes through SetCurSel, which copies the item's text and image into the
 * box. AttachTo has to run first, because it makes the parts, the machine and the list that the
 * other methods work on.
 */
#include "CFqComboBox.h"

#include <algorithm>

#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqControlAttributes.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "fq/FqFileApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "CFqComboBoxItem.h"
#include "FqAnimation.h"
#include "CFqComboEditPart.h"
#include "CFqComboTextPart.h"
#include "FqComboShared.h"

namespace {

const wchar_t kListName[] = L"ComboBoxList";
// An empty filtered list still shows its frame.
const int kEmptyFilteredHeight = 2;
// The image's width is followed by this gap.
const int kImageGap = 3;
// MakeTextPart registers these with the key forwarder of an editable part, so the box can act on
// arrows typed into the native window.
const UINT kEditKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};


// "UTF16" 3, "UTF8" 2, anything else GBK 1.
int LimitTypeOf(BSTR text)
{
    // The comparison is exact and case-sensitive: "utf8" gives 1, and so does a null string.
    if (text && wcscmp(text, L"UTF16") == 0)
        return 3;
    if (text && wcscmp(text, L"UTF8") == 0)
        return 2;
    return 1;
}

} // namespace

CFqComboBox::CFqComboBox()
    : m_style(FQCOMBOBOX_DROPLIST), m_border{0, 0, 0, 0}, m_textRect{0, 0, 0, 0}, m_buttonRect{0, 0, 0, 0},
      m_imageRect{0, 0, 0, 0}, m_listHeight(kDefaultListHeight), m_eraseButton(0),
      m_eraseButtonConfig(L"comboboxEraseButton"), m_editStyle(0)
{
    // The sink exists before there is a list; AttachTo then only has to register it.
    m_listSink.Create(this)->Bind(&CFqComboBox::OnListEvent);
}

CFqComboBox::~CFqComboBox()
{
    // After Uninit the text part is already gone, hence the null check.
    m_listSink.Reset();
    if (m_textPart)
        m_textPart->Destroy();
}

// The result is a borrowed pointer, so callers must not release it.
IFqComboBox *CFqComboBox::Self()
{
    atl::CComQIPtr<IFqComboBox> self(GetSelfFrame());
    // The owner holds this object: the pointer stays valid without the reference.
    return self;
}

// Finds the first attached padding effect whose mouse-down draw differs from the current padding
// draw. Null means there is no such draw, and the caller then paints as usual.
atl::CComPtr<IFqDraw> CFqComboBox::PressedPaddingDraw()
{
    int count = 0;
    GetAttachedCount(&count);
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqElement> attached;
        atl::CComPtr<IFqPaddingEffect> effect;
        atl::CComPtr<IFqDraw> draw;
        // An attached element that is no padding effect, or has no mouse-down draw, is passed
        // over.
        if (FAILED(GetAttached(i, &attached)) || !attached || FAILED(effect.QueryFrom(attached)) ||
            FAILED(draw.KeepIfSucceeded(effect->get_mouseDownDraw(&draw))) || !draw)
            continue;
        if (draw != m_paddingDraw)
            return draw;
    }
    return nullptr;
}

// The state is read from the machine at each call, so code that runs during a state change sees
// whatever the machine holds by then.
int CFqComboBox::CurrentState() { return FqComboState(m_machine); }

HRESULT CFqComboBox::AttachTo(IFqElement *host, IJvData *metadata)
{
    atl::CComQIPtr<IFqFrame> hostFrame(host);
    // The host must be a valid element that is also a frame; otherwise nothing has been created
    // yet and the call fails cleanly.
    if (!hostFrame || !Util::Fq::IsValidFqElement(host))
        return E_FAIL;
    m_style = FQCOMBOBOX_DROPLIST;
    m_textPart.reset(new CFqComboTextPart());
    m_textPart->SetOwner(this);
    m_textPart->Create(hostFrame);
    m_buttonPart.reset(new CFqComboButtonPart());

    // The machine is needed before any input arrives, since CurrentState and FeedState both read
    // it.
    FqMakeComboStateMachine(m_machine);

    // A list that can't be created does not fail the attach: m_list stays null, and calls such as
    // AddItem and GetList then return E_FAIL.
    atl::CComPtr<IFqComboBoxList> list;
    if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqComboBoxList, list)) &&
        list) {
        list->AttachTo(host, metadata);
        list->put_owner(Self());
        list->put_name(CJvBSTR(kListName));
        FqComboListenToList(list, m_listSink.Get());
        m_list = list;
    }

    SetAuxFlag(TRUE); // the native-child flag
    put_ncHitTest(HTCLIENT);
    SetNotifyWindowRect(TRUE); // moves in the window move the edit's native window
    // The base attaches after the parts, the machine and the list exist, so messages it may cause
    // find them in place. The enabled state is read afterwards and copied to the text part.
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    BOOL enabled = FALSE;
    IsEnabled(&enabled);
    m_textPart->Enable(enabled);
    put_tabStop(TRUE);
    return hr;
}

HRESULT CFqComboBox::Uninit()
{
    // The sink is reset ahead of the list's Detach, so that OnListEvent is not left working on a
    // box whose parts are being taken away.
    m_listSink.Reset();
    if (m_textPart)
        m_textPart->Destroy();
    m_textPart.reset();
    if (m_buttonPart)
        m_buttonPart->Destroy();
    m_buttonPart.reset();
    m_machine = nullptr;
    for (atl::CComPtr<IFqDraw> &draw : m_stateBkg)
        draw = nullptr;
    m_image = nullptr;
    m_selected = nullptr;
    m_hot = nullptr;
    if (m_list)
        m_list->Detach();
    m_list = nullptr;
    return CFqControl::Uninit();
}

HRESULT CFqComboBox::Lock()
{
    // The list is locked and unlocked together with the box, so the calls must stay paired.
    if (m_list)
        m_list->Lock();
    return CFqControl::Lock();
}

HRESULT CFqComboBox::Unlock()
{
    if (m_list)
        m_list->Unlock();
    // The base unlocks first because LayoutParts does nothing while the box is locked. The call
    // then makes up for the layouts skipped in the meantime.
    HRESULT hr = CFqControl::Unlock();
    LayoutParts();
    return hr;
}

// Applies the attributes in a fixed order; a null node gives S_FALSE and changes nothing.
HRESULT CFqComboBox::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    // Before the style, so that an editable part made by it takes the bits.
    read.UInt(L"editStyle", [&](unsigned int style) { m_editStyle = style; });
    // The style must precede the font, text, default text and number-only attributes: put_style
    // can replace the text part, and those values are handed to the part that exists at that
    // moment.
    read.Enum(L"style", this, &CFqComboBox::put_style);
    read.Draw(L"normalBkg", this, &CFqComboBox::put_normalBkg);
    read.Draw(L"highlightBkg", this, &CFqComboBox::put_highlightBkg);
    read.Draw(L"pushedBkg", this, &CFqComboBox::put_pushedBkg);
    read.Rect(L"borderSize", this, &CFqComboBox::put_borderSize);
    read.Rect(L"listBorderSize", this, &CFqComboBox::put_listBorderSize);
    read.Draw(L"buttonNormalDraw", this, &CFqComboBox::put_buttonNormalDraw);
    read.Draw(L"buttonHighlightDraw", this, &CFqComboBox::put_buttonHighlightDraw);
    read.Draw(L"buttonPushedDraw", this, &CFqComboBox::put_buttonPushedDraw);
    read.Draw(L"itemNormalBkg", this, &CFqComboBox::put_itemNormalBkg);
    read.Draw(L"itemHighlightBkg", this, &CFqComboBox::put_itemHighlightBkg);
    read.Draw(L"listBkg", this, &CFqComboBox::put_listBkg);
    read.Font(L"textFont", this, &CFqComboBox::put_textFont);
    read.Text(L"text", this, &CFqComboBox::put_text);
    read.Text(L"defaultText", this, &CFqComboBox::put_defaultText);
    read.Bool(L"numberOnly", this, &CFqComboBox::put_numberOnly);
    read.Draw(L"image", this, &CFqComboBox::put_image);
    read.Text(L"scrollviewConfig", this, &CFqComboBox::put_scrollviewConfig);
    read.Int(L"listHeight", this, &CFqComboBox::put_listHeight);
    read.Int(L"itemHeight", this, &CFqComboBox::put_itemHeight);
    read.Double(L"multiple", this, &CFqComboBox::put_multiple);
    read.Bool(L"autoSort", this, &CFqComboBox::put_autoSort);
    read.Bool(L"eraseButton", this, &CFqComboBox::put_eraseButton);
    return S_OK;
}

HRESULT CFqComboBox::InsertChild(IFqFrame *child, IJvData *attachParam)
{
    // Combo items go into the list instead of becoming children of the box; other frames take the
    // base's path.
    atl::CComQIPtr<IFqComboBoxItem> item(child);
    if (item)
        return AddItem(item);
    return CFqControl::InsertChild(child, attachParam);
}

// ---- parts

void CFqComboBox::MakeTextPart(int style)
{
    // The old part is destroyed before its successor is made, and its text and font are not
    // carried over. The new part is still bare here: put_style gives it an owner, a parent, an
    // enabled state and a font.
    if (m_textPart)
        m_textPart->Destroy();
    m_textPart.reset();
    if (style == FQCOMBOBOX_DROPLIST) {
        m_textPart.reset(new CFqComboTextPart());
    } else {
        // The edit type is kept in a local because its Window() and SetStyle are needed before it
        // is stored as a general part.
        auto *edit = new CFqComboEditPart();
        for (UINT key : kEditKeys)
            edit->Window().Forwarder().AddKey(key);
        BOOL visible = FALSE;
        IsVisible(&visible);
        // WS_VISIBLE follows the box and not the configured bits: 0x10000080 becomes 0x80 for a
        // hidden box, and 0x80 becomes 0x10000080 for a visible one. m_editStyle itself is
        // unchanged.
        edit->SetStyle(visible ? (m_editStyle | WS_VISIBLE) : (m_editStyle & ~WS_VISIBLE));
        edit->Window().Forwarder().Attach(GetSelfControl());
        m_textPart.reset(edit);
    }
}

// Switches between the plain text part and the editable one. Text and font set earlier have to be
// set again afterwards, because they went to the part that is replaced here.
HRESULT CFqComboBox::put_style(int style)
{
    // The same style is a no-op only while a text part exists; without one, the part is built
    // again.
    if (style == m_style && m_textPart)
        return S_OK;
    // A style out of range leaves the box without a text part, so get_text and put_text fail until
    // a valid style is set.
    if (style < FQCOMBOBOX_EDIT_BUTTON || style > FQCOMBOBOX_EDIT) {
        if (m_textPart)
            m_textPart->Destroy();
        m_textPart.reset();
        m_style = style;
        return E_FAIL;
    }
    m_style = style;
    MakeTextPart(style);
    atl::CComPtr<IFqFrame> parent;
    GetParent(&parent);
    m_textPart->SetOwner(this);
    m_textPart->Create(parent);
    m_textPart->SetParentElement(parent);
    // The preferred size includes the text part's, so the cached one no longer holds once the part
    // is replaced.
    InvalidateAutoSize();
    LayoutParts();
    BOOL enabled = FALSE;
    // A new part knows nothing of the box's enabled state and has to be told.
    IsEnabled(&enabled);
    m_textPart->Enable(enabled);
    if (atl::CComPtr<IFqFont> font = FqComboDefaultFont())
        m_textPart->SetFont(font);
    return S_OK;
}

HRESULT CFqComboBox::get_style(int *value) { return FqGetValue(m_style, value); }

// Splits the client area into image, text and button. With a client of 200 x 24, borders of 2, a
// button 20 wide and an image, the droplist style gives the button 180..200, the image 2..22 and
// the text 25..180, the last two between y 2 and 22.
void CFqComboBox::LayoutParts()
{
    // While locked the old rectangles stay; Unlock calls this again.
    if (CheckLocked() || !m_buttonPart)
        return;
    const RECT c = GetClientRect();
    SIZE button = {0, 0};
    if (FAILED(m_buttonPart->CalcSize(&button)))
        button = {0, 0};
    // The button sits against the right edge at full height, outside the border.
    m_buttonRect = {c.right - button.cx, c.top, c.right, c.bottom};
    LONG l = c.left + m_border.left, t = c.top, r = c.right - m_border.right, b = c.bottom;
    (void)r;
    if (m_style == FQCOMBOBOX_DROPLIST) {
        t += m_border.top;
        b -= m_border.bottom;
    } else if (m_style == FQCOMBOBOX_EDIT_BUTTON) {
        // The same height as in the droplist style, moved one pixel down: with a 24 high client
        // and borders of 2, the text runs from 3 to 23 instead of 2 to 22. The remaining style
        // ignores the top and bottom borders and uses the full height.
        t += m_border.top + 1;
        b += 1 - m_border.bottom;
    }
    int gap = 0;
    m_imageRect = {0, 0, 0, 0};
    if (m_image) {
        // The image gets a square as wide as the text area is high.
        m_imageRect = {l, t, l + (b - t), b};
        gap = b - t;
        // An area without height has no image to keep clear of, so the gap is left out too.
        if (gap)
            gap += kImageGap;
    }
    m_textRect = {l + gap, t, m_buttonRect.left, b};
    if (m_textPart)
        m_textPart->Place(m_textRect);
    if (m_list)
        m_list->UpdateLayout(0);
}

// The preferred width is the side borders plus button and text, and the height is the button's
// alone: borders 2 and 2, a 20 x 24 button and text 100 wide give 124 x 24. The two size hints are
// ignored, and a part that is absent or fails counts as zero.
HRESULT CFqComboBox::CalcSize(int, int, SIZE *size)
{
    if (!size)
        return E_POINTER;
    SIZE button = {0, 0}, text = {0, 0};
    if (!m_buttonPart || FAILED(m_buttonPart->CalcSize(&button)))
        button = {0, 0};
    if (!m_textPart || FAILED(m_textPart->CalcSize(&text)))
        text = {0, 0};
    size->cx = m_border.left + m_border.right + button.cx + text.cx;
    size->cy = button.cy;
    return S_OK;
}

HRESULT CFqComboBox::get_text(BSTR *text)
{
    if (!m_textPart)
        return E_FAIL;
    return m_textPart->GetText(text);
}

HRESULT CFqComboBox::put_text(BSTR text)
{
    // Without a text part there is nowhere to keep the text, so the call fails instead of
    // remembering it.
    if (!m_textPart)
        return E_FAIL;
    HRESULT hr = m_textPart->SetText(text);
    LayoutParts();
    Invalidate(nullptr);
    return hr;
}

HRESULT CFqComboBox::put_defaultText(BSTR text) { return FqGetFromPart(m_textPart, &CFqComboPart::SetDefaultText, text); }

HRESULT CFqComboBox::put_numberOnly(BOOL value) { return FqGetFromPart(m_textPart, &CFqComboPart::SetNumberOnly, value); }

HRESULT CFqComboBox::get_image(IFqDraw **draw)
{
    if (!m_image)
        return E_FAIL;
    return FqGetObject(m_image, draw);
}

HRESULT CFqComboBox::put_image(IFqDraw *draw)
{
    m_image = draw;
    LayoutParts();
    Invalidate(nullptr);
    return S_OK;
}

// Stores the draw for one state and shows it at once if the box is in that state; otherwise
// SetState picks it up later. The state is used as an array index without a check, so callers must
// pass one of the three state constants.
HRESULT CFqComboBox::PutStateBackground(int state, IFqDraw *draw)
{
    m_stateBkg[state] = draw;
    if (CurrentState() == state)
        put_background(draw);
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqComboBox::get_normalBkg(IFqDraw **draw) { return FqGetObject(m_stateBkg[FQCOMBOBOX_NORMAL], draw); }
HRESULT CFqComboBox::put_normalBkg(IFqDraw *draw) { return PutStateBackground(FQCOMBOBOX_NORMAL, draw); }
HRESULT CFqComboBox::get_highlightBkg(IFqDraw **draw) { return FqGetObject(m_stateBkg[FQCOMBOBOX_HIGHLIGHT], draw); }
HRESULT CFqComboBox::put_highlightBkg(IFqDraw *draw) { return PutStateBackground(FQCOMBOBOX_HIGHLIGHT, draw); }
HRESULT CFqComboBox::get_pushedBkg(IFqDraw **draw) { return FqGetObject(m_stateBkg[FQCOMBOBOX_PUSHED], draw); }
HRESULT CFqComboBox::put_pushedBkg(IFqDraw *draw) { return PutStateBackground(FQCOMBOBOX_PUSHED, draw); }

HRESULT CFqComboBox::get_listHeight(int *value)
{
    if (!m_list)
        return E_FAIL;
    return FqGetValue(m_listHeight, value);
}

HRESULT CFqComboBox::put_listHeight(int value)
{
    // The value is an upper limit, not a fixed height: PlaceList uses less when the items need
    // less. The width of 0 sent here is replaced by the box's width when the list is placed.
    m_listHeight = value;
    if (m_list)
        m_list->put_size(SIZE{0, value});
    return S_OK;
}

HRESULT CFqComboBox::get_listBkg(IFqDraw **draw) { return FqGetFromPart(m_list, &IFqComboBoxList::get_background, draw); }
HRESULT CFqComboBox::put_listBkg(IFqDraw *draw) { return FqGetFromPart(m_list, &IFqComboBoxList::put_background, draw); }

HRESULT CFqComboBox::put_buttonNormalDraw(IFqDraw *draw)
{
    if (!m_buttonPart)
        return E_FAIL;
    m_buttonPart->SetDraw(CFqComboButtonPart::kNormal, draw);
    // The button's width comes from its CalcSize, which a new draw may change, and the text area
    // ends where the button begins.
    LayoutParts();
    return S_OK;
}

HRESULT CFqComboBox::put_buttonHighlightDraw(IFqDraw *draw)
{
    if (!m_buttonPart)
        return E_FAIL;
    m_buttonPart->SetDraw(CFqComboButtonPart::kHighlight, draw);
    LayoutParts();
    return S_OK;
}

HRESULT CFqComboBox::put_buttonPushedDraw(IFqDraw *draw)
{
    if (!m_buttonPart)
        return E_FAIL;
    m_buttonPart->SetDraw(CFqComboButtonPart::kPushed, draw);
    LayoutParts();
    return S_OK;
}

HRESULT CFqComboBox::get_itemNormalBkg(IFqDraw **draw) { return FqGetFromPart(m_list, &IFqComboBoxList::get_itemNormalBkg, draw); }
HRESULT CFqComboBox::put_itemNormalBkg(IFqDraw *draw) { return FqGetFromPart(m_list, &IFqComboBoxList::put_itemNormalBkg, draw); }
HRESULT CFqComboBox::get_itemHighlightBkg(IFqDraw **draw)
{
    return FqGetFromPart(m_list, &IFqComboBoxList::get_itemHighlightBkg, draw);
}
HRESULT CFqComboBox::put_itemHighlightBkg(IFqDraw *draw)
{
    return FqGetFromPart(m_list, &IFqComboBoxList::put_itemHighlightBkg, draw);
}
HRESULT CFqComboBox::get_itemHeight(int *value) { return FqGetFromPart(m_list, &IFqComboBoxList::get_itemHeight, value); }
HRESULT CFqComboBox::put_itemHeight(int value) { return FqGetFromPart(m_list, &IFqComboBoxList::put_itemHeight, value); }
HRESULT CFqComboBox::get_multiple(double *value) { return FqGetFromPart(m_list, &IFqComboBoxList::get_multiple, value); }
HRESULT CFqComboBox::put_multiple(double value) { return FqGetFromPart(m_list, &IFqComboBoxList::put_multiple, value); }

HRESULT CFqComboBox::GetState(int *state) { return FqGetValue(CurrentState(), state); }

// The central state change: machine, parts, background and list are brought into line here.
// Changing the machine directly would leave the others behind.
HRESULT CFqComboBox::SetState(int state)
{
    if (state > FQCOMBOBOX_PUSHED || state < FQCOMBOBOX_NORMAL)
        return E_INVALIDARG;
    // Also ends the round trip in which the list's hidden event leads back here with the state
    // already set.
    if (state == CurrentState())
        return S_OK;
    // The machine takes the state before anything else, so a nested call caused by ShowDropDown
    // compares against the new state and not the old one.
    if (m_machine)
        m_machine->put_state(static_cast<BYTE>(state));
    if (m_textPart)
        m_textPart->SetState(state);
    if (m_buttonPart)
        m_buttonPart->SetState(state);
    put_background(m_stateBkg[state]);
    // Pushed is the one state with an open list, so entering it opens the list and leaving it
    // closes the list.
    ShowDropDown(state == FQCOMBOBOX_PUSHED);
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqComboBox::get_borderSize(RECT *value) { return FqGetValue(m_border, value); }

HRESULT CFqComboBox::put_borderSize(RECT value)
{
    m_border = value;
    LayoutParts();
    return S_OK;
}

HRESULT CFqComboBox::get_listBorderSize(RECT *value) { return FqGetFromPart(m_list, &IFqComboBoxList::get_listMargin, value); }
HRESULT CFqComboBox::put_listBorderSize(RECT value) { return FqGetFromPart(m_list, &IFqComboBoxList::put_listMargin, value); }

HRESULT CFqComboBox::get_scrollviewConfig(BSTR *name)
{
    // The configuration belongs to the list's scroll view and is not stored in the box; without a
    // list or a view the call fails.
    atl::CComPtr<IFqScrollView> view;
    if (!m_list || FAILED(m_list->GetListView(&view)) || !view)
        return E_FAIL;
    return view->get_config(name);
}

HRESULT CFqComboBox::put_scrollviewConfig(BSTR name)
{
    atl::CComPtr<IFqScrollView> view;
    if (!m_list || FAILED(m_list->GetListView(&view)) || !view)
        return E_FAIL;
    return view->put_config(name);
}

HRESULT CFqComboBox::get_textFont(IFqFont **font) { return FqGetFromPart(m_textPart, &CFqComboPart::GetFont, font); }
HRESULT CFqComboBox::put_textFont(IFqFont *font) { return FqGetFromPart(m_textPart, &CFqComboPart::SetFont, font); }

HRESULT CFqComboBox::get_eraseButton(BOOL *value) { return FqGetValue(m_eraseButton, value); }

HRESULT CFqComboBox::put_eraseButton(BOOL value)
{
    // The stored flag is for items that AddItem takes in later, and the list is told as well.
    m_eraseButton = value == 1;
    return FqGetFromPart(m_list, &IFqComboBoxList::put_eraseButton, value);
}

HRESULT CFqComboBox::get_eraseButtonConfig(BSTR *name) { return CopyText(m_eraseButtonConfig.GetString(), name); }

HRESULT CFqComboBox::put_eraseButtonConfig(BSTR name)
{
    // Reaches items added from now on, because AddItem copies the name into each item; the list is
    // not told here.
    m_eraseButtonConfig = name;
    return S_OK;
}

HRESULT CFqComboBox::get_eraseButtonTip(BSTR *text) { return CopyText(m_eraseButtonTip.GetString(), text); }

HRESULT CFqComboBox::put_eraseButtonTip(BSTR text)
{
    m_eraseButtonTip = text;
    return FqGetFromPart(m_list, &IFqComboBoxList::put_eraseButtonTip, text);
}

HRESULT CFqComboBox::SetLimit(int type, int length) { return FqGetFromPart(m_textPart, &CFqComboPart::SetLimit, type, length); }

HRESULT CFqComboBox::GetList(IFqComboBoxList **list)
{
    if (!m_list)
        return E_FAIL;
    return FqGetObject(m_list, list);
}

HRESULT CFqComboBox::GetSel(int *start, int *end) { return FqGetFromPart(m_textPart, &CFqComboPart::GetSel, start, end); }

HRESULT CFqComboBox::SetSel(int start, int end, BOOL noScroll)
{
    return FqGetFromPart(m_textPart, &CFqComboPart::SetSel, start, end, noScroll);
}

HRESULT CFqComboBox::GetEditHwnd(HWND *hwnd) { return FqGetFromPart(m_textPart, &CFqComboPart::GetHwnd, hwnd); }

FQ_FIELD_PROPERTY(CFqComboBox, editStyle, DWORD, m_editStyle)

HRESULT CFqComboBox::put_hotItem(IFqComboBoxItem *item)
{
    // Only records the item. Its highlight is left alone, unlike in SetCurSel, which sets item
    // states too.
    m_hot = item;
    return S_OK;
}

HRESULT CFqComboBox::get_hotItem(IFqComboBoxItem **item) { return FqGetObject(m_hot, item); }

HRESULT CFqComboBox::put_autoSort(BOOL value) { return FqGetFromPart(m_list, &IFqComboBoxList::put_autoSort, value); }

HRESULT CFqComboBox::put_filter(BOOL value)
{
    if (!m_textPart)
        return E_FAIL;
    return m_textPart->SetFilter(value == 1);
}

HRESULT CFqComboBox::FilterItems(BSTR prefix)
{
    if (!m_list)
        return E_FAIL;
    // The filter is applied first, so a list that opens through SetState is already placed for the
    // items that remain.
    m_list->FilterItems(prefix);
    return SetState(FQCOMBOBOX_PUSHED);
}

HRESULT CFqComboBox::put_limitLength(int value) { return FqGetFromPart(m_textPart, &CFqComboPart::SetLimitLength, value); }

HRESULT CFqComboBox::put_limitType(BSTR value)
{
    return FqGetFromPart(m_textPart, &CFqComboPart::SetLimitType, LimitTypeOf(value));
}

// ---- the list

BOOL CFqComboBox::ListShown() { return FqComboWindowShown(m_list) ? TRUE : FALSE; }

bool CFqComboBox::IsVisibleItem(IFqComboBoxItem *item)
{
    // Starts as hidden, so a null item or a failed query counts as not visible.
    BOOL hidden = TRUE;
    return item && SUCCEEDED(item->get_hidden(&hidden)) && !hidden;
}

void CFqComboBox::SetItemState(IFqComboBoxItem *item, int state)
{
    if (item)
        item->SetState(state);
}

// Opens or closes the floating list to match the state. It is called from SetState and should stay
// behind it, or the window and the machine would disagree.
void CFqComboBox::ShowDropDown(BOOL show)
{
    // Any nonzero value is reduced to TRUE before the comparison with ListShown; a list already in
    // the wanted state is left alone.
    if (!m_list || (show ? TRUE : FALSE) == ListShown())
        return;
    if (show) {
        // A highlight left from the last time the list was open is taken off, and the hot item
        // returns to the selection.
        if (m_hot) {
            SetItemState(m_hot, FQCOMBOITEM_NORMAL);
            m_hot = m_selected;
        }
        // Comes after the hot item's reset, so that the selection ends up highlighted even when it
        // was the hot item.
        SetItemState(m_selected, FQCOMBOITEM_HIGHLIGHT);
        // Placed before being shown, so the list does not appear at its old position or size.
        PlaceList();
        m_list->ShowFloating(TRUE, FALSE);
        atl::CComPtr<IFqScrollView> view;
        m_list->GetListView(&view);
        // Exact pixels while the selection is brought into view, whole rows again afterwards.
        if (view)
            view->put_unitScroll(FALSE);
        if (m_selected)
            m_list->EnsureItemVisible(m_selected);
        if (view)
            view->put_unitScroll(TRUE);
        return;
    }
    m_list->ShowFloating(FALSE, TRUE);
    CJvBSTR text;
    // Closing a filtered list with text typed in settles on an item: the selection if still
    // visible, else the hot item, else the one the list returns when asked from no starting point.
    // If there is none, the typed text stays as it is.
    if (FilterOn() && m_textPart && SUCCEEDED(m_textPart->GetText(&text)) && text.Length()) {
        atl::CComPtr<IFqComboBoxItem> next;
        if (IsVisibleItem(m_selected))
            next = m_selected;
        else if (IsVisibleItem(m_hot))
            next = m_hot;
        else
            m_list->GetNextVisibleItem(nullptr, &next);
        if (next)
            SetCurSel(next);
    }
}

// Sizes the list to its content, with m_listHeight as the ceiling, and gives it the box's width.
// Positions are in screen coordinates.
HRESULT CFqComboBox::PlaceList()
{
    if (!m_list)
        return E_FAIL;
    RECT box = {0, 0, 0, 0};
    GetScreenRect(&box);
    int height = m_listHeight;
    if (FilterOn()) {
        int visible = 0;
        m_list->GetVisibleItemCount(&visible);
        if (visible == 0) {
            height = kEmptyFilteredHeight;
        } else {
            int itemHeight = 0;
            RECT margin = {0, 0, 0, 0};
            m_list->get_itemHeight(&itemHeight);
            m_list->get_listMargin(&margin);
            // With rows of 20, margins of 1 and 1 and a limit of 200, 3 visible items give 62,
            // while 12 would need 242 and are cut to 200.
            height = std::min(static_cast<int>(itemHeight * visible + margin.top + margin.bottom), m_listHeight);
        }
    } else {
        int count = 0;
        m_list->GetItemCount(&count);
        SIZE measured = {0, 0};
        atl::CComQIPtr<IFqCalcSizeSupporter> measure(m_list);
        // Without a filter the list measures itself. An empty list, or one that fails to measure,
        // keeps the full m_listHeight.
        if (count && measure && SUCCEEDED(measure->CalcSize(-1, -1, &measured)))
            height = std::min(static_cast<int>(measured.cy), m_listHeight);
    }
    m_list->put_location(FqComboListPlace(box, box.right - box.left, height));
    m_list->put_size(SIZE{box.right - box.left, height});
    return S_OK;
}

POINT CFqComboBox::ToLocal(int screenX, int screenY) { return FqComboToLocal(GetSelfFrame(), screenX, screenY); }

// m_buttonRect is in the box's own coordinates, so a screen point has to pass through ToLocal
// first.
BOOL CFqComboBox::InButton(POINT local) const { return FqComboInRect(m_buttonRect, local); }

BOOL CFqComboBox::InBoxOnScreen(int x, int y) { return FqComboOnFrame(GetSelfFrame(), x, y) ? TRUE : FALSE; }

// Handles two moments in the list's closing: before it hides, when the hide can be called off, and
// after, when the box must leave the pushed state.
HRESULT CFqComboBox::OnListEvent(int eventId, IFqEventSupporter *, IJvData *args)
{
    const POINT at = FqComboEventPoint(args);
    const int x = at.x, y = at.y;
    if (eventId == FQEVT_BEFOREHIDE && args) {
        // A press on the box that opened the list toggles it through the box's own press handling.
        const bool onOpener = (m_style == FQCOMBOBOX_DROPLIST && InBoxOnScreen(x, y)) ||
                              (m_style == FQCOMBOBOX_EDIT_BUTTON && InButton(ToLocal(x, y)));
        // With the hide cancelled, the list is still open when the press reaches the box.
        // Otherwise the list would close first and the same press would open it again.
        if (onOpener)
            Util::Metadata::PutBOOL(args, L"bCancelHide", TRUE);
    } else if (eventId == FQEVT_HIDDEN) {
        // The pointer's place decides the state that follows, since a box under the pointer should
        // look highlighted.
        SetState(InBoxOnScreen(x, y) ? FQCOMBOBOX_HIGHLIGHT : FQCOMBOBOX_NORMAL);
    }
    return S_OK;
}

// ---- items

HRESULT CFqComboBox::AddItem(IFqComboBoxItem *item)
{
    if (!m_list || !item)
        return E_FAIL;
    // The erase button settings are copied before the item joins the list, so it is complete on
    // arrival. They overwrite whatever the item had.
    item->put_eraseButtonConfig(m_eraseButtonConfig);
    item->put_eraseButtonTip(m_eraseButtonTip);
    item->put_eraseButton(m_eraseButton);
    return m_list->AddItem(item);
}

HRESULT CFqComboBox::DeleteItem(IFqComboBoxItem *item)
{
    if (!m_list || !item)
        return E_FAIL;
    // Keeps the item alive through the events and the removal, which may drop the last other
    // reference.
    atl::CComPtr<IFqComboBoxItem> keep = item;
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag) {
        // The default is no cancel, so a listener that ignores the flag lets the deletion go
        // ahead.
        Util::Metadata::PutBOOL(bag, L"bCancel", FALSE);
        bag->PutInterface(L"pItem", IID_IFqComboBoxItem, item);
    }
    FireEvent(FQEVT_COMBO_BEFOREDELETEITEM, bag);
    BOOL cancel = FALSE;
    // A cancelled deletion also returns S_OK, so success does not prove that the item is gone.
    if (bag && SUCCEEDED(Util::Metadata::GetBOOL(bag, L"bCancel", &cancel)) && cancel)
        return S_OK;
    // The selection is cleared while the item is still in the list, which also empties the box's
    // text and image and fires the selection change.
    if (m_selected == item)
        SetCurSel(nullptr);
    // Covers an item that was hot without being selected; SetCurSel(nullptr) has dealt with the
    // other case.
    if (m_hot == item)
        m_hot = nullptr;
    HRESULT hr = m_list->RemoveItem(item);
    if (SUCCEEDED(hr)) {
        int count = 0;
        m_list->GetItemCount(&count);
        // The image may have been set through put_image without a selection, so it is cleared
        // separately once the list is empty.
        if (!count)
            put_image(nullptr);
        // The same bag is sent again, so listeners still find the item in pItem after its removal.
        FireEvent(FQEVT_COMBO_ITEMDELETED, bag);
    }
    return hr;
}

HRESULT CFqComboBox::DeleteAllItems()
{
    if (!m_list)
        return E_FAIL;
    // Locked, the box skips the layouts that clearing the text and image would cause; Unlock does
    // a single one at the end. Unlike DeleteItem, this fires no delete events of its own.
    Lock();
    SetCurSel(nullptr);
    m_hot = nullptr;
    HRESULT hr = m_list->RemoveAllItems();
    Unlock();
    return hr;
}

HRESULT CFqComboBox::GetItemCount(int *count) { return FqGetFromPart(m_list, &IFqComboBoxList::GetItemCount, count); }

// Makes an item the selection, or clears it for null, and keeps m_selected, m_hot and the items'
// states in step. Text and image are copied even if the item is already selected, which restores
// the item's text after the user has typed over it.
HRESULT CFqComboBox::SetCurSel(IFqComboBoxItem *item)
{
    // The item must outlive the calls below, even if one of them leads to its removal from the
    // list.
    atl::CComPtr<IFqComboBoxItem> keep = item;
    CJvBSTR text;
    atl::CComPtr<IFqDraw> image;
    if (item) {
        item->get_text(&text);
        item->get_image(&image);
    }
    put_text(text.Length() ? text : CJvBSTR(L""));
    put_image(image);
    // From 0 to -1 is the edit control convention for selecting the whole text.
    SetSel(0, -1, TRUE);
    if (item)
        item->SetState(FQCOMBOITEM_HIGHLIGHT);
    // The old hot item loses its highlight only if it is a different one, or the highlight just
    // set would be undone.
    if (item != m_hot) {
        SetItemState(m_hot, FQCOMBOITEM_NORMAL);
        m_hot = item;
    }
    if (item != m_selected) {
        SetItemState(m_selected, FQCOMBOITEM_NORMAL);
        m_selected = item;
        // Fires only on a real change and comes last: a handler sees the new selection, and no
        // member is touched after it.
        FireEvent(FQEVT_COMBO_SELCHANGE, nullptr);
    }
    return S_OK;
}

HRESULT CFqComboBox::GetCurSelItem(IFqComboBoxItem **item) { return FqGetObject(m_selected, item); }

HRESULT CFqComboBox::SetCurSelIndex(int index)
{
    atl::CComPtr<IFqComboBoxItem> item;
    // An index for which the list returns no item gives E_FAIL and keeps the present selection.
    if (!m_list || FAILED(m_list->GetItem(index, &item)) || !item)
        return E_FAIL;
    return SetCurSel(item);
}

HRESULT CFqComboBox::GetCurSelIndex(int *index)
{
    if (!index)
        return E_POINTER;
    *index = -1;
    // With nothing selected the call still succeeds and leaves -1 in the index.
    if (m_list && m_selected)
        m_list->GetItemIndex(m_selected, index);
    return S_OK;
}

// Selects the first item whose text matches exactly, including case. With duplicates the lowest
// index wins, and without a match the selection stays and S_FALSE is returned.
HRESULT CFqComboBox::SelectString(BSTR text)
{
    if (!text)
        return E_INVALIDARG;
    int count = 0;
    if (m_list)
        m_list->GetItemCount(&count);
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqComboBoxItem> item;
        CJvBSTR itemText;
        if (SUCCEEDED(m_list->GetItem(i, &item)) && item && SUCCEEDED(item->get_text(&itemText)) &&
            wcscmp(itemText.GetString(), text) == 0)
            return SetCurSel(item);
    }
    return S_FALSE;
}

// ---- input

BOOL CFqComboBox::FeedState(DWORD input)
{
    BYTE next = 0;
    // With no arc for this input from the current state, the box stays as it is and FALSE tells
    // the caller that the input was not used.
    if (!FqComboStateArc(m_machine, input, &next))
        return FALSE;
    SetState(next);
    return TRUE;
}

// Steps the selection to the next or previous visible item. Only the sign of the step matters, so
// 1 and 5 both move one item.
void CFqComboBox::Move(int step)
{
    const auto list = m_list; // the selection's event may destroy the box, and its list with it
    if (!list)
        return;
    atl::CComPtr<IFqComboBoxItem> from;
    // The hot item is the starting point if visible, then the selection; if neither is visible,
    // the list is asked with a null start.
    if (IsVisibleItem(m_hot))
        from = m_hot;
    else if (IsVisibleItem(m_selected))
        from = m_selected;
    atl::CComPtr<IFqComboBoxItem> next;
    if (step > 0)
        list->GetNextVisibleItem(from, &next);
    else
        list->GetPrevVisibleItem(from, &next);
    // With no further item in that direction, the selection stays where it is.
    if (!next)
        return;
    SetCurSel(next);
    // Uses the local list pointer and the local item, which remain valid whatever the selection
    // event did.
    list->EnsureItemVisible(next);
}

// Reports the key to listeners first and then acts on it. A key that leaves handled unset goes on
// to the base class in HandleFrameMsg.
HRESULT CFqComboBox::OnKeyDown(UINT key, BOOL *handled)
{
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag)
        Util::Metadata::Put(bag, L"key", static_cast<int>(key));
    FireEvent(FQEVT_COMBO_KEYDOWN, bag);
    switch (key) {
    case VK_RETURN:
    case VK_ESCAPE:
        // Only an open list takes the key; otherwise it goes on (a dialog's default or cancel).
        if (ListShown()) {
            POINT cursor = {0, 0};
            ::GetCursorPos(&cursor);
            SetState(InBoxOnScreen(cursor.x, cursor.y) ? FQCOMBOBOX_HIGHLIGHT : FQCOMBOBOX_NORMAL);
            *handled = TRUE;
        }
        break;
    // Up changes the selection without opening the list, whereas Down opens it first and then
    // moves.
    case VK_UP:
        Move(-1);
        *handled = TRUE;
        break;
    case VK_DOWN:
        // Opening resets the hot item to the selection, so the move that follows counts from
        // there: with item 2 selected and all items visible, Down opens the list and selects item
        // 3.
        SetState(FQCOMBOBOX_PUSHED);
        Move(1);
        *handled = TRUE;
        break;
    case VK_F4:
        // F4 toggles the list, and on closing leaves the box highlighted wherever the pointer is.
        SetState(ListShown() ? FQCOMBOBOX_HIGHLIGHT : FQCOMBOBOX_PUSHED);
        *handled = TRUE;
        break;
    default:
        break;
    }
    return S_OK;
}

void CFqComboBox::OnWheel(int delta)
{
    if (!m_list)
        return;
    // An open list scrolls and keeps its selection; on a closed one the wheel changes the
    // selection itself.
    if (ListShown()) {
        m_list->ScrollBy(0, delta);
        return;
    }
    int count = 0, index = -1;
    m_list->GetItemCount(&count);
    // Without items there is no index to compute. The index may still be -1 below when nothing is
    // selected.
    if (!count)
        return;
    GetCurSelIndex(&index);
    SetCurSelIndex(FqComboWheelIndex(count, index, delta));
}

// Copies the box's enabled and visible state to the text part, whose native window does not follow
// the frame by itself.
void CFqComboBox::SyncTextPartShown()
{
    if (!m_textPart)
        return;
    BOOL enabled = FALSE, visible = FALSE;
    IsEnabled(&enabled);
    IsVisible(&visible);
    m_textPart->Enable(enabled);
    // Both conditions must hold for the part to show. SW_SHOWNA shows a window without activating
    // it, so the active window keeps its place.
    m_textPart->Show(enabled && visible ? SW_SHOWNA : SW_HIDE);
}

// Routes the messages aimed at the box itself. Cases that break go on to the base class
// afterwards, even with handled set; those that return stop here or have already called the base.
HRESULT CFqComboBox::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                    BOOL *continueRoute)
{
    // A message for another frame, such as a child, or one with a missing argument, is left
    // entirely to the base.
    if (!record || !target || !handled || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_MOUSEMOVE:
        // In this style only the button reacts to the pointer, so the highlight follows moves
        // across the button's edge. A pushed box is left alone, or moving off the button would
        // close the list.
        if (m_style == FQCOMBOBOX_EDIT_BUTTON) {
            const auto *arg = reinterpret_cast<const tagMouseArg *>(record);
            const BOOL inButton = InButton(ToLocal(arg->x, arg->y));
            const int state = CurrentState();
            if (state == FQCOMBOBOX_HIGHLIGHT && !inButton)
                SetState(FQCOMBOBOX_NORMAL);
            else if (state == FQCOMBOBOX_NORMAL && inButton)
                SetState(FQCOMBOBOX_HIGHLIGHT);
        }
        break;
    case FQMSG_MOUSEENTER:
    case FQMSG_LBUTTONDOWN: {
        const auto *arg = reinterpret_cast<const tagMouseArg *>(record);
        const bool opener = m_style != FQCOMBOBOX_EDIT_BUTTON || InButton(ToLocal(arg->x, arg->y));
        // A press over the editable part comes from its native window, whose pointer moves the box
        // never saw: the pointer is over the box all the same.
        if (opener && record->dwMsgId == FQMSG_LBUTTONDOWN && CurrentState() == FQCOMBOBOX_NORMAL)
            FeedState(FQMSG_MOUSEENTER);
        // The machine decides what an enter or a press leads to; the message counts as handled
        // only if it had an arc for it.
        if (opener && FeedState(record->dwMsgId))
            *handled = TRUE;
        // A press takes the focus even when it misses the button and opens nothing.
        if (record->dwMsgId == FQMSG_LBUTTONDOWN)
            SetFocus();
        break;
    }
    case FQMSG_MOUSELEAVE:
        if (FeedState(record->dwMsgId))
            *handled = TRUE;
        break;
    case FQMSG_MOUSEWHEEL:
        OnWheel(reinterpret_cast<const tagMouseWheelArg *>(record)->nDelta);
        *handled = TRUE;
        return S_OK;
    case FQMSG_KEYDOWN:
        OnKeyDown(reinterpret_cast<const tagKeyArg *>(record)->dwVirtualKey, handled);
        // A key the box has used does not reach the base class.
        if (*handled)
            return S_OK;
        break;
    case FQMSG_SYSKEYDOWN: {
        // Alt+Down and Alt+Up open and close the list.
        const DWORD key = reinterpret_cast<const tagKeyArg *>(record)->dwVirtualKey;
        if (key == VK_DOWN || key == VK_UP) {
            SetState(ListShown() ? FQCOMBOBOX_HIGHLIGHT : FQCOMBOBOX_PUSHED);
            *handled = TRUE;
            return S_OK;
        }
        break;
    }
    case FQMSG_ERASEBACKGROUND:
        // Open, the box keeps its pressed padding look while the pointer is over the list (where its
        // padding effect has gone back to the normal draw).
        if (CurrentState() == FQCOMBOBOX_PUSHED) {
            if (atl::CComPtr<IFqDraw> pressed = PressedPaddingDraw()) {
                // The pressed draw stands in for the duration of the base call only. The local
                // reference keeps the box's own draw alive until it is put back.
                atl::CComPtr<IFqDraw> own = m_paddingDraw;
                m_paddingDraw = pressed;
                HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
                m_paddingDraw = own;
                return hr;
            }
        }
        break;
    case FQMSG_PAINT:
        // The size is checked before the cast, because a shorter record would not hold the canvas
        // that is read next.
        if (record->dwSize >= sizeof(tagPaintArg)) {
            const UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<tagPaintArg *>(record)->hCanvas);
            if (canvas && m_image)
                m_image->Draw(canvas, &m_imageRect);
            if (m_textPart)
                m_textPart->Paint(canvas, m_textRect);
            if (m_buttonPart)
                m_buttonPart->Paint(canvas, m_buttonRect, *this);
        }
        break;
    case FQMSG_FOCUSCHANGE:
        // A zero first parameter while the list is open closes it, through the move from pushed to
        // normal.
        if (!record->dwParam[0] && CurrentState() == FQCOMBOBOX_PUSHED)
            SetState(FQCOMBOBOX_NORMAL);
        break;
    case FQMSG_SETFOCUS:
        FireEvent(FQEVT_COMBO_SETFOCUS, nullptr);
        break;
    case FQMSG_KILLFOCUS:
        FireEvent(FQEVT_COMBO_KILLFOCUS, nullptr);
        break;
    case FQMSG_PARENTCHANGE:
        if (m_textPart)
            m_textPart->SetParentElement(reinterpret_cast<const tagParentChangeArg *>(record)->pParent);
        break;
    case FQMSG_HIDDENCHANGE:
    case FQMSG_INHERITEDSHOWCHANGE:
        SyncTextPartShown();
        break;
    case FQMSG_INHERITEDENABLECHANGE:
    case FQMSG_ENABLECHANGE:
        SyncTextPartShown();
        // Ends here without the base class, unlike the visibility messages above.
        return S_OK;
    case FQMSG_SIZECHANGE:
    case FQMSG_LOCATIONCHANGE:
    case FQMSG_WINDOWRECTCHANGE: {
        // The base goes first so that LayoutParts reads the client rectangle after the change.
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        LayoutParts();
        return hr;
    }
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

// ---- the editable part's window

void CFqComboBox::OnEditKillFocus(HWND gaining) { FqComboSendKillFocus(GetSelfFrame(), gaining); }

BOOL CFqComboBox::OnEditArrowKey(UINT key, int repeat, UINT flags)
{
    // Sends the arrow to the box's own frame as a key-down, so that it arrives at OnKeyDown like a
    // key pressed on the box itself.
    return FqComboSendKeyDown(GetSelfFrame(), key, repeat, flags);
}

void CFqComboBox::OnEditKeyUp()
{
    CJvBSTR text;
    // Done on key-up because the edit's text then already includes the typed character.
    // FilterItems also opens the list if it is closed.
    if (FilterOn() && m_textPart && SUCCEEDED(m_textPart->GetText(&text)))
        FilterItems(text);
}

// A press in the native window is sent on as a button-down of the box, which is how it comes to
// the FQMSG_LBUTTONDOWN case.
void CFqComboBox::OnEditButtonDown(POINT screen, DWORD keys) { FqComboSendButtonDown(GetSelfFrame(), screen, keys); }

void CFqComboBox::OnEditNotify(int eventId) { FireEvent(eventId, nullptr); }

// Asks the listeners about a selection change in the edit: a nonzero "handle" left in the bag
// gives TRUE. No bag, or a value that is missing or zero, gives FALSE.
BOOL CFqComboBox::OnEditSetSel()
{
    atl::CComPtr<IJvData> bag = NewEventBag();
    FireEvent(FQEVT_COMBO_SETSEL, bag);
    int handle = 0;
    return bag && SUCCEEDED(Util::Metadata::Get(bag, L"handle", &handle)) && handle != 0;
}
