/*
 * Draws and runs one row of the drop-down list: an optional icon, a text, a sub-text and an
 * optional erase button. A two-state machine (0 normal, 1 highlighted) decides the background, the
 * text colour, whether the button shows and, together with the box's hot item, which of two
 * layouts applies. Pointer entry moves the highlight here from the selected and hot items, and a
 * click selects or removes the item through its owner. Setters that change the geometry end in
 * Layout, which puts itself off while the frame is locked; painting uses the rectangles it left.
 */
#include "CFqComboBoxPearlItem.h"

#include <algorithm>

#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqControlAttributes.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqElementApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "../FqComboShared.h"

namespace {

const UINT kTextFormat = DT_END_ELLIPSIS | DT_NOPREFIX;
const wchar_t kConfigName[] = L"ComboBoxPearlItem";
// The text starts this far right of the icon, or of the left edge without one.
const int kTextAfterIcon = 6;
const int kTextWithoutIcon = 3;
// The erase button keeps this much more than the right margin from the right edge; the texts stop this
// far left of it.
const int kEraseButtonGap = 6;
const int kTextBeforeButton = 3;
// While hot the sub-text ends and the text starts this far from the centre line.
const int kCentreGap = 1;

SIZE Measure(IFqFontString *text) { return MeasurePart(text, -1, -1); }

} // namespace

CFqComboBoxPearlItem::CFqComboBoxPearlItem()
    : m_normalTextColor(kNormalTextColor), m_highlightTextColor(kHighlightTextColor), m_iconRect{0, 0, 0, 0},
      m_textRect{0, 0, 0, 0}, m_subTextRect{0, 0, 0, 0}, m_margins{1, 2, 1, 2}, m_layoutPending(false)
{
    // Made with the item, not at its attachment: items the host adds in code work unattached too.
    if (CreateFontStringElement(&m_text)) {
        m_text->put_format(kTextFormat);
        m_text->put_color(m_normalTextColor);
    }
    if (CreateFontStringElement(&m_subText)) {
        m_subText->put_format(kTextFormat);
        m_subText->put_color(m_normalTextColor);
    }
    BYTE previous = 0;
    atl::CComPtr<IFqFiniteStateMachine> machine;
    // The machine is stored only when fully set up. If it can't be made, m_machine stays null and
    // AttachTo refuses the item.
    if (SUCCEEDED(RenewStateMachine(m_machine, &previous, &machine))) {
        machine->AddState(0);
        machine->AddState(1);
        machine->AddTransition(0, 1, FQMSG_MOUSEENTER);
        machine->AddTransition(1, 0, FQMSG_MOUSELEAVE);
        machine->put_state(0);
        m_machine = machine;
    }
}

CFqComboBoxPearlItem::~CFqComboBoxPearlItem() {}

// Reads as 0, normal, when there is no machine, so the setters and Layout can call it without a
// check of their own.
BYTE CFqComboBoxPearlItem::State()
{
    BYTE state = 0;
    if (m_machine)
        m_machine->get_state(&state);
    return state;
}

HRESULT CFqComboBoxPearlItem::AttachTo(IFqElement *host, IJvData *metadata)
{
    // Checked before the base class is attached, so an item lacking one of its parts made in the
    // constructor fails without being half attached.
    if (!m_text || !m_subText || !m_machine)
        return E_FAIL;
    put_config(CJvBSTR(kConfigName));
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    Layout();
    put_ncHitTest(HTCLIENT);
    return hr;
}

HRESULT CFqComboBoxPearlItem::Uninit()
{
    m_owner = nullptr;
    m_normalBkg = nullptr;
    m_highlightBkg = nullptr;
    m_icon = nullptr;
    m_text = nullptr;
    m_subText = nullptr;
    if (m_eraseButton)
        m_eraseButton->Detach();
    m_eraseButton = nullptr;
    // From here on State() gives 0 and put_highlight fails with E_FAIL.
    m_machine = nullptr;
    return CFqControl::Uninit();
}

HRESULT CFqComboBoxPearlItem::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Draw(L"normalBkg", this, &CFqComboBoxPearlItem::put_normalBkg);
    read.Draw(L"highlightBkg", this, &CFqComboBoxPearlItem::put_highlightBkg);
    read.Color(L"normalTextColor", this, &CFqComboBoxPearlItem::put_normalTextColor);
    read.Color(L"highlightTextColor", this, &CFqComboBoxPearlItem::put_highlightTextColor);
    // Must come before the tip: the button is made by its config, and a tip read while there is no
    // button is dropped.
    read.Text(L"eraseButtonConfig", this, &CFqComboBoxPearlItem::put_eraseButtonConfig);
    read.Text(L"eraseButtonTip", [&](BSTR tip) {
        if (m_eraseButton)
            m_eraseButton->put_toolTip(tip);
    });
    read.Text(L"text", this, &CFqComboBoxPearlItem::put_text);
    read.Text(L"subText", this, &CFqComboBoxPearlItem::put_subText);
    read.Draw(L"icon", this, &CFqComboBoxPearlItem::put_icon);
    return S_OK;
}

// Compares object identity with the box's hot item. An item without an owner is never hot, so it
// keeps the one-line layout even when highlighted.
bool CFqComboBoxPearlItem::IsHotItem()
{
    atl::CComPtr<IFqComboBoxPearlItem> hot;
    return m_owner && SUCCEEDED(m_owner->get_hotItem(&hot)) && hot && atl::IsSameObject(hot, GetSelfFrame());
}

// Recomputes the icon, text and sub-text rectangles, places the erase button and sets the tooltip.
// While the frame is locked it only notes that work is due; the paint and lock handlers then catch
// up once the lock is gone.
void CFqComboBoxPearlItem::Layout()
{
    if (CheckLocked()) {
        m_layoutPending = true;
        return;
    }
    m_layoutPending = false;
    m_iconRect = m_textRect = m_subTextRect = RECT{0, 0, 0, 0};
    RECT r = GetClientRect();
    LONG left = r.left + kTextWithoutIcon;
    if (m_icon) {
        // The icon is a square as high as the row less its vertical margins. In a row 30 high at
        // 0,0 with the constructor's margins, side is 30 - 2 - 2 = 26, the icon spans 1,2 to
        // 27,28, and left becomes 27 + 6 = 33.
        const LONG side = (r.bottom - r.top) - m_margins.top - m_margins.bottom;
        m_iconRect = {r.left + m_margins.left, r.top + m_margins.top, r.left + m_margins.left + side,
                      r.top + m_margins.top + side};
        left = m_iconRect.right + kTextAfterIcon;
    }
    r.left = left;
    const LONG centre = MidOf(r.top, r.bottom);
    LONG limit = r.right;
    if (m_eraseButton) {
        // Centred vertically and set in from the right. With a right edge of 200, a right margin
        // of 1 and a button 16 wide, it spans 177 to 193 and limit becomes 174.
        const SIZE size = MeasurePart(m_eraseButton, -1, -1);
        const LONG right = r.right - kEraseButtonGap - m_margins.right;
        const LONG top = centre - size.cy / 2;
        m_eraseButton->put_rect(RECT{right - size.cx, top, right, top + size.cy});
        limit = right - size.cx - kTextBeforeButton;
    }
    const SIZE text = Measure(m_text);
    // An item losing its highlight is losing its place as the hot item too.
    if (State() == 1 && IsHotItem()) {
        // Hot layout, two lines around the centre: with centre 15 the sub-text ends at 14 and the
        // text starts at 16. The sub-text is cut at limit here, the text further down.
        const SIZE sub = Measure(m_subText);
        m_subTextRect = {left, centre - kCentreGap - sub.cy, std::min<LONG>(left + sub.cx, limit), centre - kCentreGap};
        m_textRect = {left, centre + kCentreGap, left + text.cx, centre + kCentreGap + text.cy};
    } else {
        // One-line layout: the text may run to the right edge, ignoring the space kept for the
        // button. It also adds the left margin, so without an icon it starts at 3 + 1 = 4, and the
        // empty sub-text rectangle keeps the sub-text from being painted.
        limit = r.right;
        const LONG x = left + m_margins.left;
        const LONG top = centre - text.cy / 2;
        m_textRect = {x, top, x + text.cx, top + text.cy};
    }
    // A cut text is told in full by the tooltip.
    CJvBSTR full(L"");
    if (m_textRect.right > limit) {
        m_textRect.right = limit;
        if (m_text)
            m_text->get_text(&full);
    }
    // Set on every completed layout, even when nothing was cut, so the tooltip from an earlier,
    // narrower layout doesn't linger.
    put_toolTip(full);
}

// Stores the drawing and applies it at once only if the item is in the matching state; otherwise
// put_highlight picks it up at the next change. The highlight background and both text colours
// work the same way.
HRESULT CFqComboBoxPearlItem::put_normalBkg(IFqDraw *draw)
{
    m_normalBkg = draw;
    if (State() == 0)
        put_background(draw);
    return S_OK;
}

HRESULT CFqComboBoxPearlItem::put_highlightBkg(IFqDraw *draw)
{
    m_highlightBkg = draw;
    if (State() == 1)
        put_background(draw);
    return S_OK;
}

HRESULT CFqComboBoxPearlItem::put_normalTextColor(DWORD argb)
{
    m_normalTextColor = argb;
    if (State() == 0 && m_text)
        m_text->put_color(argb);
    return S_OK;
}

HRESULT CFqComboBoxPearlItem::put_highlightTextColor(DWORD argb)
{
    m_highlightTextColor = argb;
    if (State() == 1 && m_text)
        m_text->put_color(argb);
    return S_OK;
}

HRESULT CFqComboBoxPearlItem::put_icon(IFqDraw *draw)
{
    m_icon = draw;
    // The icon shifts the text's left edge, so the automatic size, the layout and the picture are
    // all renewed.
    InvalidateAutoSize();
    Layout();
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqComboBoxPearlItem::get_icon(IFqDraw **draw)
{
    // The caller's pointer must be null on entry, so a reference it still holds is not
    // overwritten.
    if (!draw || *draw)
        return E_INVALIDARG;
    return FqGetObject(m_icon, draw);
}

HRESULT CFqComboBoxPearlItem::put_text(BSTR text)
{
    if (!text)
        return E_INVALIDARG;
    if (!m_text)
        return E_FAIL;
    m_text->put_text(text);
    InvalidateAutoSize();
    Layout();
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqComboBoxPearlItem::get_text(BSTR *text)
{
    if (!text)
        return E_INVALIDARG;
    if (!m_text)
        return E_FAIL;
    return m_text->get_text(text);
}

HRESULT CFqComboBoxPearlItem::put_subText(BSTR text)
{
    if (!text)
        return E_INVALIDARG;
    if (!m_subText)
        return E_FAIL;
    m_subText->put_text(text);
    Layout();
    return S_OK;
}

HRESULT CFqComboBoxPearlItem::put_eraseButtonConfig(BSTR config)
{
    if (!config)
        return E_INVALIDARG;
    // The button is made once; a later config is accepted but has no effect.
    if (m_eraseButton)
        return S_OK;
    atl::CComPtr<IFqButton> button;
    if (FAILED(Util::Fq::CreateObject(IID_IFqButton, button)) || !button)
        return E_FAIL;
    if (IFqFrame *self = GetSelfFrame())
        button->AttachTo(self, nullptr);
    button->put_config(config);
    button->put_autoHeight(TRUE);
    button->put_autoWidth(TRUE);
    button->put_location(POINT{0, 0});
    // Matches the present state, because put_highlight shows or hides the button only when the
    // state changes.
    button->SetShowState(State() == 1 ? SW_SHOW : SW_HIDE);
    // Stored only after its setup, so that the Layout below is the first to measure and place it.
    m_eraseButton = button;
    Layout();
    return S_OK;
}

HRESULT CFqComboBoxPearlItem::put_eraseButtonTip(BSTR text)
{
    if (!text)
        return E_INVALIDARG;
    if (!m_eraseButton)
        return E_FAIL;
    return m_eraseButton->put_toolTip(text);
}

// Switches between normal (0) and highlighted (1); asking for the current state does nothing. It
// doesn't invalidate the item itself, so HandleFrameMsg does that after each call.
HRESULT CFqComboBoxPearlItem::put_highlight(BYTE highlight)
{
    if (highlight > 1)
        return E_INVALIDARG;
    if (!m_machine)
        return E_FAIL;
    if (State() == highlight)
        return S_OK;
    // Must precede Layout, which reads the state to choose between one line and two.
    m_machine->put_state(highlight);
    put_background(highlight ? m_highlightBkg : m_normalBkg);
    if (m_text)
        m_text->put_color(highlight ? m_highlightTextColor : m_normalTextColor);
    if (m_eraseButton)
        m_eraseButton->SetShowState(highlight ? SW_SHOW : SW_HIDE);
    Layout();
    atl::CComPtr<IFqComboBoxPearlList> list;
    double multiple = 1.0;
    // Only gaining the highlight asks the list for an animated layout, and only if its multiple
    // counts as magnified. Losing it leaves the list alone, since the item taking over makes its
    // own request.
    if (highlight && m_owner && SUCCEEDED(m_owner->get_list(&list)) && list && SUCCEEDED(list->get_multiple(&multiple)) &&
        FqComboMagnified(multiple))
        list->LayoutItemsAnimated();
    return S_OK;
}

HRESULT CFqComboBoxPearlItem::get_highlight(BYTE *highlight)
{
    if (!highlight)
        return E_INVALIDARG;
    if (!m_machine)
        return E_FAIL;
    *highlight = State();
    return S_OK;
}

HRESULT CFqComboBoxPearlItem::put_owner(IFqComboBoxPearl *box)
{
    m_owner = box;
    return S_OK;
}

HRESULT CFqComboBoxPearlItem::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                             BOOL *continueRoute)
{
    if (!record || !target)
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    IFqFrame *self = GetSelfFrame(); // borrowed
    const bool own = atl::IsSameObject(target, self);
    // The handler may remove this item: it stays alive until the message is done.
    atl::CComPtr<IFqFrame> keep = self;
    if (own) {
        switch (record->dwMsgId) {
        case FQMSG_PAINT:
            // Catches up on a postponed layout first, so the drawing below doesn't use outdated
            // rectangles.
            if (m_layoutPending && !CheckLocked())
                Layout();
            // A shorter record has no room for the canvas field, so the size is checked before the
            // cast.
            if (record->dwSize >= sizeof(tagPaintArg)) {
                const UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<tagPaintArg *>(record)->hCanvas);
                if (canvas) {
                    if (m_icon)
                        m_icon->Draw(canvas, &m_iconRect);
                    if (m_text)
                        m_text->Draw(canvas, &m_textRect);
                    if (m_subText && !IsRectEmpty(&m_subTextRect))
                        m_subText->Draw(canvas, &m_subTextRect);
                }
            }
            return S_OK;
        case FQMSG_LOCK:
            if (m_layoutPending && !CheckLocked())
                Layout();
            return S_OK;
        case FQMSG_SIZECHANGE:
        case FQMSG_LOCATIONCHANGE: {
            // The base class handles the change before the parts are laid out again.
            HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
            Layout();
            return hr;
        }
        default:
            break;
        }
    }
    // Messages aimed at the erase button count for the item too, so entering the row directly over
    // the button also highlights it.
    const bool onButton = m_eraseButton && atl::IsSameObject(target, m_eraseButton);
    if (own || onButton) {
        if (record->dwMsgId == FQMSG_MOUSEENTER) {
            BYTE next = 0;
            // The machine's only arc for entering starts at 0, so moving between the item and its
            // button doesn't repeat the handover. Leaving isn't acted on here: the item stays lit
            // until put_highlight(0) is called, as the next item entered does.
            if (FqComboStateArc(m_machine, FQMSG_MOUSEENTER, &next) && m_owner) {
                atl::CComPtr<IFqComboBoxPearlItem> selected, hot;
                m_owner->get_selectedItem(&selected);
                m_owner->get_hotItem(&hot);
                BYTE lit = 0;
                // The selected item can be lit without being the hot one, so both are checked and
                // darkened.
                if (selected && !atl::IsSameObject(selected, self) && SUCCEEDED(selected->get_highlight(&lit)) && lit) {
                    selected->put_highlight(0);
                    selected->Invalidate(nullptr);
                }
                if (hot && !atl::IsSameObject(hot, self)) {
                    hot->put_highlight(0);
                    hot->Invalidate(nullptr);
                }
                atl::CComQIPtr<IFqComboBoxPearlItem> me(self);
                // Must come before put_highlight: its Layout gives the two-line form only to the
                // item the box already names as hot.
                m_owner->put_hotItem(me);
                put_highlight(next);
                Invalidate(nullptr);
            }
        } else if (record->dwMsgId == FQMSG_LCLICK && m_owner) {
            // A local reference, because removing the item may clear m_owner while the box is
            // still needed for UpdateListRect.
            atl::CComPtr<IFqComboBoxPearl> owner = m_owner;
            atl::CComQIPtr<IFqComboBoxPearlItem> me(self);
            if (onButton) {
                // A click on the button removes the item without selecting it; the list is then
                // fitted to what remains.
                owner->RemoveItem(me);
                owner->UpdateListRect();
            } else {
                atl::CComPtr<IFqComboBoxPearlList> list;
                if (SUCCEEDED(owner->get_list(&list)) && list)
                    list->ShowFloating(FALSE, TRUE);
                // Comes after the list has been told to hide, so the selection's effects run with
                // that already done.
                owner->SelectItem(me);
            }
        }
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
