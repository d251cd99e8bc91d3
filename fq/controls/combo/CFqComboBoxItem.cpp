/*
 * Runs one row of a drop-down list: it places and paints the image and text, lights the row on
 * mouse entry and turns clicks into calls on the owning box. Messages arrive in HandleFrameMsg,
 * which picks out the row's own steps and also passes them to the base class. A two-state machine
 * holds normal or highlight; SetState writes it and pushes the matching background, text colour
 * and erase button visibility. Content setters rerun LayoutItem, whose rectangles painting uses,
 * and a layout asked for under a lock stays pending. SetComboBox has to come first for clicks and
 * hovering to reach the box or its list.
 */
#include "CFqComboBoxItem.h"

#include <cmath>

#include "elements/controls/FqControlSupport.h"
#include "elements/frames/CFqCalcSizeAdapter.h"
#include "elements/kit/FqControlAttributes.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqAnchor.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "FqComboShared.h"

namespace {

// DT_NOPREFIX keeps an ampersand in an item's text as a plain character instead of turning it into
// an underline. The two formats differ only in whether text that does not fit its rectangle ends
// in dots.
const UINT kEllipsisFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE;
const UINT kPlainFormat = DT_NOPREFIX | DT_SINGLELINE;
// The text starts this far right of the image, or of the left edge without one.
const int kTextAfterImage = 6;
// LayoutItem passes the left margin to the anchor as a further offset, so this is not the whole
// distance from the edge.
const int kTextWithoutImage = 3;
// The erase button keeps this much more than the right margin from the right edge.
const int kEraseButtonGap = 6;

} // namespace

// The text element may fail to be created here; the other methods therefore test m_text, and
// put_text tries again to create it.
CFqComboBoxItem::CFqComboBoxItem()
    : m_highlightTextColor(kHighlightTextColor), m_normalTextColor(kNormalTextColor), m_imageRect{0, 0, 0, 0},
      m_textRect{0, 0, 0, 0}, m_margins{2, 2, 2, 2}, m_eraseButtonOn(0), m_eraseButtonConfig(L"comboboxEraseButton"),
      m_endEllipsis(FALSE), m_textCut(0), m_layoutPending(0)
{
    CreateFontStringElement(&m_text);
    if (m_text) {
        m_text->put_format(kPlainFormat);
        m_text->put_color(m_normalTextColor);
    }
    // Made with the item (not only at its attachment): items added to a list in code are never
    // attached, and still light up and select.
    BuildStateMachine();
}

CFqComboBoxItem::~CFqComboBoxItem() {}

// Asks the item's frame for its item interface, because the box takes and returns rows as
// IFqComboBoxItem pointers and OnMouseEnter compares them with this one.
IFqComboBoxItem *CFqComboBoxItem::Self()
{
    atl::CComQIPtr<IFqComboBoxItem> self(GetSelfFrame());
    // The owner holds this object: the pointer stays valid without the reference.
    return self;
}

// Builds the new machine completely before storing it, so a failed renewal returns without
// replacing m_machine. The state handed back in previous is set only after both states have been
// added, which lets a rebuild keep a lit row lit.
void CFqComboBoxItem::BuildStateMachine()
{
    BYTE previous = FQCOMBOITEM_NORMAL;
    atl::CComPtr<IFqFiniteStateMachine> machine;
    if (FAILED(RenewStateMachine(m_machine, &previous, &machine)))
        return;
    machine->AddState(FQCOMBOITEM_NORMAL);
    machine->AddState(FQCOMBOITEM_HIGHLIGHT);
    machine->AddTransition(FQCOMBOITEM_NORMAL, FQCOMBOITEM_HIGHLIGHT, FQMSG_MOUSEENTER);
    machine->AddTransition(FQCOMBOITEM_HIGHLIGHT, FQCOMBOITEM_NORMAL, FQMSG_MOUSELEAVE);
    machine->put_state(previous);
    m_machine = machine;
}

HRESULT CFqComboBoxItem::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    LayoutItem();
    put_ncHitTest(HTCLIENT);
    return hr;
}

// After this the item is inert: List() gives null without a box, CurrentState() reports normal
// without a machine, and SetState fails. The erase button is detached before its pointer is
// dropped, since releasing a reference does not detach it.
HRESULT CFqComboBoxItem::Uninit()
{
    m_box = nullptr;
    m_image = nullptr;
    m_text = nullptr;
    if (m_eraseButton)
        m_eraseButton->Detach();
    m_eraseButton = nullptr;
    m_normalBkg = nullptr;
    m_highlightBkg = nullptr;
    m_machine = nullptr;
    return CFqControl::Uninit();
}

// The state is read before the backgrounds and colours, which works because their setters compare
// with the current state: with state 1, a highlightBkg read afterwards is applied at once, while
// normalBkg is only stored. A null node is not an error and changes nothing.
HRESULT CFqComboBoxItem::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Text(L"text", this, &CFqComboBoxItem::put_text);
    read.Draw(L"image", this, &CFqComboBoxItem::put_image);
    read.Enum(L"state", this, &CFqComboBoxItem::SetState);
    read.Draw(L"normalBkg", this, &CFqComboBoxItem::put_normalBkg);
    read.Draw(L"highlightBkg", this, &CFqComboBoxItem::put_highlightBkg);
    read.Bool(L"eraseButton", this, &CFqComboBoxItem::put_eraseButton);
    read.Color(L"normalTextColor", this, &CFqComboBoxItem::put_normalTextColor);
    read.Color(L"highlightTextColor", this, &CFqComboBoxItem::put_highlightTextColor);
    read.Bool(L"endEllipsis", this, &CFqComboBoxItem::put_endEllipsis);
    return S_OK;
}

// Fetches the list from the box on each call instead of keeping it, so the item holds no list
// reference of its own. The result is null when no box is set, and callers test for that.
atl::CComPtr<IFqComboBoxList> CFqComboBoxItem::List()
{
    atl::CComPtr<IFqComboBoxList> list;
    if (m_box)
        m_box->GetList(&list);
    return list;
}

int CFqComboBoxItem::CurrentState()
{
    BYTE state = FQCOMBOITEM_NORMAL;
    if (m_machine)
        m_machine->get_state(&state);
    return state;
}

HRESULT CFqComboBoxItem::SetComboBox(IFqComboBox *box)
{
    m_box = box;
    return S_OK;
}

// An item without an image answers E_FAIL, so a caller has to treat that result as a possible
// normal case.
HRESULT CFqComboBoxItem::get_image(IFqDraw **draw)
{
    if (!m_image)
        return E_FAIL;
    return FqGetObject(m_image, draw);
}

HRESULT CFqComboBoxItem::put_image(IFqDraw *draw)
{
    m_image = draw;
    InvalidateAutoSize();
    LayoutItem();
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqComboBoxItem::get_normalBkg(IFqDraw **draw) { return FqGetObject(m_normalBkg, draw); }

// The new draw reaches the control's background only while the row is in the normal state.
// Otherwise it waits in m_normalBkg until ApplyStateLook picks it up; the highlight setter mirrors
// this.
HRESULT CFqComboBoxItem::put_normalBkg(IFqDraw *draw)
{
    m_normalBkg = draw;
    if (CurrentState() == FQCOMBOITEM_NORMAL)
        put_background(draw);
    return S_OK;
}

HRESULT CFqComboBoxItem::get_highlightBkg(IFqDraw **draw) { return FqGetObject(m_highlightBkg, draw); }

HRESULT CFqComboBoxItem::put_highlightBkg(IFqDraw *draw)
{
    m_highlightBkg = draw;
    if (CurrentState() == FQCOMBOITEM_HIGHLIGHT)
        put_background(draw);
    return S_OK;
}

HRESULT CFqComboBoxItem::GetState(int *state) { return FqGetValue(CurrentState(), state); }

void CFqComboBoxItem::ApplyStateLook(int state)
{
    put_background(state == FQCOMBOITEM_HIGHLIGHT ? m_highlightBkg : m_normalBkg);
    if (m_text)
        m_text->put_color(state == FQCOMBOITEM_HIGHLIGHT ? m_highlightTextColor : m_normalTextColor);
}

// Sets the state directly, without asking for a transition, so code can light or unlight a row
// with no mouse message. Values other than 0 and 1 are refused before anything changes.
HRESULT CFqComboBoxItem::SetState(int state)
{
    if (state > FQCOMBOITEM_HIGHLIGHT || state < FQCOMBOITEM_NORMAL)
        return E_INVALIDARG;
    if (!m_machine)
        return E_FAIL;
    m_machine->put_state(static_cast<BYTE>(state));
    ApplyStateLook(state);
    // A magnified hot item changes the rows' heights.
    if (atl::CComPtr<IFqComboBoxList> list = List()) {
        // Starts at 1.0 and is used only if the list reports its factor, so lists without
        // magnification skip the relayout on every state change.
        double multiple = 1.0;
        if (SUCCEEDED(list->get_multiple(&multiple)) && FqComboMagnified(multiple))
            list->UpdateLayout(0);
    }
    // The erase button is shown only on the highlighted row, so it follows each state change.
    if (m_eraseButton)
        m_eraseButton->SetShowState(state == FQCOMBOITEM_HIGHLIGHT ? SW_SHOW : SW_HIDE);
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqComboBoxItem::get_text(BSTR *text)
{
    if (!m_text)
        return E_FAIL;
    return m_text->get_text(text);
}

HRESULT CFqComboBoxItem::put_text(BSTR text)
{
    if (!m_text && !CreateFontStringElement(&m_text))
        return E_FAIL;
    // The format is set again here because the text element may have just been created and would
    // not yet know the ellipsis choice.
    m_text->put_format(m_endEllipsis ? kEllipsisFormat : kPlainFormat);
    m_text->put_text(text);
    InvalidateAutoSize();
    LayoutItem();
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqComboBoxItem::get_eraseButton(BOOL *value) { return FqGetValue(m_eraseButtonOn, value); }

// Creates the button on demand and drops it when switched off. Only the value 1 counts as on, and
// a repeated request keeps the existing button.
HRESULT CFqComboBoxItem::put_eraseButton(BOOL value)
{
    m_eraseButtonOn = value == 1;
    if (!m_eraseButtonOn) {
        if (m_eraseButton)
            m_eraseButton->Detach();
        m_eraseButton = nullptr;
        return S_OK;
    }
    if (m_eraseButton)
        return S_OK;
    atl::CComPtr<IFqButton> button;
    if (FAILED(Util::Fq::CreateObject(IID_IFqButton, button)) || !button)
        return E_FAIL;
    if (IFqFrame *self = GetSelfFrame())
        button->AttachTo(self, nullptr);
    button->put_config(m_eraseButtonConfig);
    if (m_eraseButtonTip.Length())
        button->put_toolTip(m_eraseButtonTip);
    button->put_autoWidth(TRUE);
    button->put_autoHeight(TRUE);
    button->put_location(POINT{0, 0});
    // The row may already be lit when the button is made, so its visibility is taken from the
    // current state and does not wait for the next SetState.
    button->SetShowState(CurrentState() == FQCOMBOITEM_HIGHLIGHT ? SW_SHOW : SW_HIDE);
    // Stored before the layout call, because LayoutItem places the button through this member.
    m_eraseButton = button;
    LayoutItem();
    return S_OK;
}

HRESULT CFqComboBoxItem::get_eraseButtonConfig(BSTR *name) { return CopyText(m_eraseButtonConfig.GetString(), name); }

// The name is kept even without a button, so that put_eraseButton can apply it to one created
// later; the tip setter works the same way.
HRESULT CFqComboBoxItem::put_eraseButtonConfig(BSTR name)
{
    m_eraseButtonConfig = name;
    if (m_eraseButton)
        m_eraseButton->put_config(name);
    return S_OK;
}

HRESULT CFqComboBoxItem::get_eraseButtonTip(BSTR *text) { return CopyText(m_eraseButtonTip.GetString(), text); }

HRESULT CFqComboBoxItem::put_eraseButtonTip(BSTR text)
{
    m_eraseButtonTip = text;
    if (m_eraseButton)
        m_eraseButton->put_toolTip(text);
    return S_OK;
}

HRESULT CFqComboBoxItem::get_normalTextColor(DWORD *argb) { return FqGetValue(m_normalTextColor, argb); }

HRESULT CFqComboBoxItem::put_normalTextColor(DWORD argb)
{
    m_normalTextColor = argb;
    if (m_text && CurrentState() == FQCOMBOITEM_NORMAL)
        m_text->put_color(argb);
    return S_OK;
}

HRESULT CFqComboBoxItem::get_highlightTextColor(DWORD *argb) { return FqGetValue(m_highlightTextColor, argb); }

HRESULT CFqComboBoxItem::put_highlightTextColor(DWORD argb)
{
    m_highlightTextColor = argb;
    if (m_text && CurrentState() == FQCOMBOITEM_HIGHLIGHT)
        m_text->put_color(argb);
    return S_OK;
}

HRESULT CFqComboBoxItem::get_endEllipsis(BOOL *value) { return FqGetValue(m_endEllipsis, value); }

HRESULT CFqComboBoxItem::put_endEllipsis(BOOL value)
{
    m_endEllipsis = value;
    if (m_text)
        m_text->put_format(value ? kEllipsisFormat : kPlainFormat);
    return S_OK;
}

// Places the image first, since its right edge decides where the text starts, then the text and
// the erase button. Under a lock it only sets m_layoutPending, which the lock message and OnPaint
// check later.
void CFqComboBoxItem::LayoutItem()
{
    if (CheckLocked()) {
        m_layoutPending = 1;
        return;
    }
    m_layoutPending = 0;
    const RECT content = GetClientRect();
    int textStart = content.left + kTextWithoutImage;
    m_imageRect = {0, 0, 0, 0};
    if (m_image) {
        // The image is a square as tall as the row less the vertical margins: a content height of
        // 20 with margins of 2 and 2 gives a side of 16.
        const int side = (content.bottom - content.top) - m_margins.top - m_margins.bottom;
        CFqAnchor anchor;
        anchor.AddAnchor(FQANCHOR_TOPLEFT, FQANCHOR_TOPLEFT, content, POINT{m_margins.left, m_margins.top});
        CFqFixedSize square(SIZE{side, side});
        m_imageRect = anchor.GetAnchorResult(&square, nullptr);
        textStart = m_imageRect.right + kTextAfterImage;
    }
    {
        CFqAnchor anchor;
        anchor.AddAnchor(FQANCHOR_LEFTCENTER, FQANCHOR_LEFTCENTER,
                         RECT{textStart, content.top, content.right, content.bottom}, POINT{m_margins.left, 0});
        atl::CComQIPtr<IFqCalcSizeSupporter> measure(m_text);
        CFqCalcSizeAdapter adapter(measure, -1, -1);
        m_textRect = anchor.GetAnchorResult(&adapter, nullptr);
        // Records the overflow before trimming, because OnMouseEnter uses it to decide on a tip.
        // For example, text ending at 126 in content ending at 110 sets the flag and is trimmed to
        // 110, which is also the width the ellipsis format works against.
        m_textCut = m_textRect.right > content.right;
        if (m_textCut)
            m_textRect.right = content.right;
    }
    if (m_eraseButton) {
        CFqAnchor anchor;
        // The offset is negative to move inwards from the right edge: with the default margin of 2
        // it is -(2 + 6) = -8.
        anchor.AddAnchor(FQANCHOR_RIGHTCENTER, FQANCHOR_RIGHTCENTER, content,
                         POINT{-(m_margins.right + kEraseButtonGap), 0});
        atl::CComQIPtr<IFqCalcSizeSupporter> measure(m_eraseButton);
        CFqCalcSizeAdapter adapter(measure, -1, -1);
        m_eraseButton->put_rect(anchor.GetAnchorResult(&adapter, nullptr));
    }
}

// Makes this row the only lit one among itself, the selected row and the previous hot row. A row
// that is already lit has no transition for this message, so re-entering it skips that part but
// can still show the tip.
void CFqComboBoxItem::OnMouseEnter()
{
    BOOL exists = FALSE;
    BYTE next = 0;
    IFqComboBoxItem *self = Self(); // borrowed
    if (m_machine && SUCCEEDED(m_machine->QueryTransition(FQMSG_MOUSEENTER, &exists, &next)) && exists) {
        SetState(next);
        if (atl::CComPtr<IFqComboBox> box = m_box) {
            atl::CComPtr<IFqComboBoxItem> selected, hot;
            box->GetCurSelItem(&selected);
            // The previous hot item has to be read before put_hotItem below replaces it, or the
            // old row could not be put back to normal.
            box->get_hotItem(&hot);
            if (selected && selected != self) {
                int state = FQCOMBOITEM_NORMAL;
                if (SUCCEEDED(selected->GetState(&state)) && state == FQCOMBOITEM_HIGHLIGHT)
                    selected->SetState(FQCOMBOITEM_NORMAL);
            }
            // The selected row was dealt with above, so it is left out here to avoid setting its
            // state twice.
            if (hot && hot != self && hot != selected)
                hot->SetState(FQCOMBOITEM_NORMAL);
            box->put_hotItem(self);
        }
    }
    // Only text trimmed by the last layout gets a tip; it carries the full string and is given the
    // row's top left corner in screen coordinates.
    if (m_textCut && m_text) {
        if (atl::CComPtr<IFqComboBoxList> list = List()) {
            RECT screen = {0, 0, 0, 0};
            GetScreenRect(&screen);
            CJvBSTR text;
            m_text->get_text(&text);
            list->ShowTip(text, screen.left, screen.top);
        }
    }
}

void CFqComboBoxItem::OnPaint(tagBaseArg *record)
{
    // Catches up on a layout skipped under a lock, so the rectangles used below match the current
    // image and text.
    if (m_layoutPending)
        LayoutItem();
    // The record's size is checked before the cast, because a shorter record would not contain the
    // canvas field.
    if (record->dwSize < sizeof(tagPaintArg))
        return;
    const UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<tagPaintArg *>(record)->hCanvas);
    if (!canvas)
        return;
    if (m_image)
        m_image->Draw(canvas, &m_imageRect);
    if (m_text)
        m_text->Draw(canvas, &m_textRect);
}

HRESULT CFqComboBoxItem::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                        BOOL *continueRoute)
{
    if (!record || !target)
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    IFqFrame *self = GetSelfFrame(); // borrowed
    // Messages for child frames such as the erase button can arrive here too, so most cases act
    // only when the row itself is the target.
    const bool own = atl::IsSameObject(target, self);
    switch (record->dwMsgId) {
    case FQMSG_MOUSEENTER:
        if (own)
            OnMouseEnter();
        break;
    case FQMSG_MOUSELEAVE:
        if (own) {
            if (atl::CComPtr<IFqComboBoxList> list = List())
                list->HideTip();
            // Not fed to the state machine: the row stays lit until another is entered.
        }
        break;
    case FQMSG_LCLICK:
        if (own) {
            // The box is held in a local reference so that it outlasts hiding the list, whatever
            // that does to m_box. The list is hidden first and the selection made afterwards.
            atl::CComPtr<IFqComboBox> box = m_box;
            if (atl::CComPtr<IFqComboBoxList> list = List())
                list->ShowFloating(FALSE, TRUE);
            if (box)
                box->SetCurSel(Self());
        } else if (m_eraseButton && atl::IsSameObject(target, m_eraseButton)) {
            // The item may go: keep what the calls need.
            atl::CComPtr<IFqComboBox> box = m_box;
            atl::CComPtr<IFqComboBoxItem> keep = Self();
            if (box) {
                box->DeleteItem(keep);
                // The list is placed again after the deletion, because it now has one row fewer.
                box->PlaceList();
            }
        }
        break;
    case FQMSG_PAINT:
        if (own)
            OnPaint(record);
        break;
    case FQMSG_SIZECHANGE:
    case FQMSG_LOCATIONCHANGE:
        if (own) {
            // The base class handles the change before the row is laid out again, and returning
            // here keeps it from receiving the same message twice.
            HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
            LayoutItem();
            return hr;
        }
        break;
    case FQMSG_LOCK:
        // The message alone does not prove the row is unlocked, so the lock is checked again
        // before the pending layout is done.
        if (own && m_layoutPending && !CheckLocked())
            LayoutItem();
        break;
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
