/*
 * Runs a static text with clickable links: m_layout cuts the text into runs, and each run is
 * painted by the drawer found for its key and mouse state. Setters and attached link items mark
 * the layout dirty; LayoutAndDraw, reached from CalcSize without a canvas and from the paint
 * message with one, takes in the pending links, lays out if needed and then paints. Mouse messages
 * find the run under the pointer and keep it in m_hovered and m_pressed. Both only borrow runs of
 * m_layout, so they are dropped when the text is replaced and checked again after each layout.
 */
#include "CFqRichStatic.h"

#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "jv/JvString.h"
#include "CFqRSTextDrawer.h"

namespace {

// The values index the three looks and the drawer set, so the arrays of looks below list normal,
// hovered and pressed in this order.
enum { kStateNormal, kStateMouseOn, kStateLButtonDown };

const DWORD kBlack = 0xFF000000;
const DWORD kGreen = 0xFF00FF00;
const DWORD kRed = 0xFFFF0000;
const int kOpenSide = CFqRSLayout::kOpenSide;
// What CalcSize reports until a first layout has run.
const RECT kUnlaidOut = {0, 0, kOpenSide, kOpenSide};

struct DrawerLook {
    DWORD color;
    bool sink;
};

// Gives each state a drawer of its own. The text drawer ignores a null font, so it then stays
// without one until SetFont is called with a real font.
CFqRSDrawerSet MakeDrawers(const DrawerLook (&looks)[3], UINT format, IFqFont *font)
{
    CFqRSDrawerSet drawers;
    for (int state = 0; state < 3; ++state) {
        std::unique_ptr<CFqRSTextDrawer> drawer =
            looks[state].sink ? std::make_unique<CFqRSSinkDrawer>() : std::make_unique<CFqRSTextDrawer>();
        drawer->SetColor(looks[state].color);
        drawer->SetFormat(format);
        drawer->SetFont(font);
        drawers[state] = std::move(drawer);
    }
    return drawers;
}

// Any value other than the two mouse states becomes normal, so a caller's state of -1 or 7 still
// names one of the three drawers.
int StateOf(int state)
{
    return state == kStateMouseOn || state == kStateLButtonDown ? state : kStateNormal;
}

} // namespace

CFqRichStatic::CFqRichStatic()
    : m_hovered(nullptr), m_pressed(nullptr), m_format(kDrawFormat), m_singleLine(FALSE), m_endEllipsis(FALSE),
      m_laidOut(kUnlaidOut), m_dirty(TRUE), m_handCursor(TRUE), m_noReturn(FALSE), m_lineLimit(0),
      m_requested{0, 0, 0, 0}, m_textColor(kBlack), m_laidOutFor{-1, -1}
{
    m_layout.SetOpenArea(true);
}

CFqRichStatic::~CFqRichStatic()
{
    // These point into the runs of m_layout, so they go before it is cleared.
    m_hovered = m_pressed = nullptr;
    m_pendingLinks.clear();
    m_layout.Clear();
    m_textFont = nullptr;
}

// ---- attributes and attaching

void CFqRichStatic::ParseOwnAttributes(IJvData *node)
{
    // Null when the owner does not answer this interface. FqSetThrough is handed both it and this
    // object's own setter.
    atl::CComQIPtr<IFqRichStatic> self(m_owner);
    FqAttributeReader read(node);
    read.Text(L"text", FqSetThrough(self.p, &IFqRichStatic::put_text, this, &CFqRichStatic::put_text));
    read.Font(L"textFont", FqSetThrough(self.p, &IFqRichStatic::put_textFont, this, &CFqRichStatic::put_textFont));
    read.Color(L"textColor", FqSetThrough(self.p, &IFqRichStatic::put_textColor, this, &CFqRichStatic::put_textColor));
    read.Bool(L"endEllipsis", FqSetThrough(self.p, &IFqRichStatic::put_endEllipsis, this, &CFqRichStatic::put_endEllipsis));
    read.Bool(L"handCursor", m_handCursor);
    read.Bool(L"singleLine", FqSetThrough(self.p, &IFqRichStatic::put_singleLine, this, &CFqRichStatic::put_singleLine));
    read.Int(L"lineHeight", FqSetThrough(self.p, &IFqRichStatic::put_lineHeight, this, &CFqRichStatic::put_lineHeight));
    read.UInt(L"lineLimit", FqSetThrough(self.p, &IFqRichStatic::put_lineLimit, this, &CFqRichStatic::put_lineLimit));
    read.Bool(L"noReturn", m_noReturn);
}

HRESULT CFqRichStatic::AddAttached(IFqElement *element, IJvData *)
{
    // Link items hand their link over; nothing enters the attached list. Markup attaches an element
    // before it reads its attributes, so the item is taken in at Init (or at the next layout).
    atl::CComQIPtr<IFqRSLinkItem> item(element);
    // Any other element is not kept, though the call still answers S_OK.
    if (item)
        m_pendingLinks.push_back(item);
    MarkDirty();
    return S_OK;
}

HRESULT CFqRichStatic::Init()
{
    TakePendingLinkItems();
    return CFqControl::Init();
}

void CFqRichStatic::TakePendingLinkItems()
{
    // The list is swapped out first, so each item is taken once and an item attached during the
    // loop cannot disturb the iteration.
    std::vector<atl::CComPtr<IFqRSLinkItem>> pending;
    pending.swap(m_pendingLinks);
    for (const auto &item : pending)
        AddLinkItem(item);
}

HRESULT CFqRichStatic::put_size(SIZE size)
{
    // Only stored here. LayoutAndDraw compares it with the size last laid out for and decides
    // whether a new layout is due.
    m_requested = RECT{0, 0, size.cx, size.cy};
    return CFqControl::put_size(size);
}

// ---- text and links

void CFqRichStatic::NormalizeLineBreaks(std::wstring &text) const
{
    // With noReturn set the text keeps its carriage returns and vertical tabs as they are.
    if (m_noReturn)
        return;
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        // A carriage return, with or without a line feed after it, gives one line feed, and so
        // does a vertical tab: "a\r\nb\vc" becomes "a\nb\nc".
        if (ch == L'\r') {
            out += L'\n';
            if (i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
        } else {
            out += ch == L'\v' ? L'\n' : ch;
        }
    }
    text.swap(out);
}

HRESULT CFqRichStatic::get_text(BSTR *value)
{
    if (!value)
        return S_OK;
    return CopyText(m_layout.GetText().c_str(), value);
}

HRESULT CFqRichStatic::put_text(BSTR value)
{
    // Dropped before SetText puts new runs in place of those they point to.
    m_hovered = m_pressed = nullptr;
    MarkDirty();
    BOOL autoHeight = FALSE;
    get_autoHeight(&autoHeight);
    RECT rect = {0, 0, 0, 0};
    get_rect(&rect);
    // A bottom above the top, such as top 10 and bottom 9, turns automatic height on; an empty
    // height, bottom 10, does not.
    if (!autoHeight && rect.bottom < rect.top)
        put_autoHeight(TRUE);
    std::wstring text = FqTextOf(value);
    NormalizeLineBreaks(text);
    const DrawerLook plain[3] = {{kBlack, false}, {kBlack, false}, {kBlack, false}};
    m_layout.SetText(text, MakeDrawers(plain, m_format, m_textFont));
    // The new drawers start black; this gives them the colour kept from before.
    put_textColor(m_textColor);
    MarkDirty();
    InvalidateAutoSize();
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqRichStatic::put_textColor(DWORD argb)
{
    m_textColor = argb;
    // The empty key stands for the plain text, so links keep their own colours. A colour changes
    // no widths: a repaint is enough and no layout is asked for.
    for (int state = 0; state < CFqRSLayout::kStateCount; ++state)
        if (CFqRSDrawer *drawer = m_layout.FindDrawer(std::wstring(), state))
            drawer->SetColor(argb);
    Invalidate(nullptr);
    return S_OK;
}

void CFqRichStatic::GrowLineHeight(IFqFont *font)
{
    double height = 0;
    if (font)
        font->get_height(&height);
    // Only ever raises the line height, to the font height cut to a whole number plus one. With a
    // line height of 16, a font of 15 changes nothing and one of 16.2 makes it 17. A null font
    // counts as 0.
    if (height > m_layout.GetLineHeight() - 1)
        m_layout.SetLineHeight(static_cast<int>(height) + 1);
}

HRESULT CFqRichStatic::put_textFont(IFqFont *font)
{
    if (!font)
        return S_OK;
    // Reaches the plain text's drawers only. put_text makes new ones later, which get the font
    // from m_textFont.
    for (int state = 0; state < CFqRSLayout::kStateCount; ++state)
        if (CFqRSDrawer *drawer = m_layout.FindDrawer(std::wstring(), state))
            drawer->SetFont(font);
    GrowLineHeight(font);
    m_textFont = font;
    // The text measures anew in the new font.
    MarkDirty();
    InvalidateAutoSize();
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqRichStatic::SetLinkColor(BSTR linkText, DWORD argb, int state)
{
    // A link text with no drawer is passed over, and the call still answers S_OK.
    if (CFqRSDrawer *drawer = m_layout.FindDrawer(FqTextOf(linkText), StateOf(state))) {
        drawer->SetColor(argb);
        Invalidate(nullptr);
    }
    return S_OK;
}

HRESULT CFqRichStatic::SetLinkFont(BSTR linkText, IFqFont *font, int state)
{
    // A null font leaves the drawer's font as it is. A real one changes the widths, hence the new
    // layout.
    if (CFqRSDrawer *drawer = m_layout.FindDrawer(FqTextOf(linkText), StateOf(state)))
        drawer->SetFont(font);
    GrowLineHeight(font);
    MarkDirty();
    return S_OK;
}

HRESULT CFqRichStatic::AddLinkText(BSTR text, BOOL sink)
{
    std::wstring link = FqTextOf(text);
    // Put through the same change as the text itself; otherwise a link holding "\r\n" would not
    // match a text that now holds "\n".
    NormalizeLineBreaks(link);
    // Only the pressed look can sink. The drawers start without a font, which SetLinkFont
    // supplies.
    const DrawerLook looks[3] = {{kGreen, false}, {kRed, false}, {kRed, sink != FALSE}};
    m_layout.AddLinkText(link, MakeDrawers(looks, m_format, nullptr));
    MarkDirty();
    return S_OK;
}

HRESULT CFqRichStatic::AddLinkRange(int first, int last, BOOL sink, BSTR id)
{
    const DrawerLook looks[3] = {{kRed, false}, {kGreen, false}, {sink ? kGreen : kRed, sink != FALSE}};
    atl::CComPtr<IJvData> data;
    // The id travels with the range and comes back as strId in the click event. If the bag cannot
    // be made, the link is still added and its click reports the text alone.
    if (FAILED(Util::Data::CreateJvData(&data)))
        data.Detach();
    if (data)
        data->PutString(L"strId", id ? id : L"");
    m_layout.AddLinkRange(first, last, MakeDrawers(looks, m_format, m_textFont), data);
    MarkDirty();
    return S_OK;
}

HRESULT CFqRichStatic::AddLinkItem(IFqRSLinkItem *item)
{
    if (!item)
        return E_INVALIDARG;
    DWORD colors[3] = {0, 0, 0};
    HRESULT given[3] = {item->get_color(&colors[0]), item->get_colorMouseOn(&colors[1]),
                        item->get_colorLButtonDown(&colors[2])};
    atl::CComPtr<IFqFont> fonts[3];
    item->get_font(&fonts[0]);
    item->get_fontMouseOn(&fonts[1]);
    item->get_fontLButtonDown(&fonts[2]);
    CJvBSTR id, text;
    item->get_id(&id);
    // These starting values hold if the item leaves them unwritten: the link sinks and is matched
    // by its text.
    BOOL sink = TRUE, posMode = FALSE;
    item->get_sink(&sink);
    item->get_posMode(&posMode);
    int first = 0, last = 0;
    item->get_pos(&first, &last);
    item->get_text(&text);

    std::wstring key;
    if (posMode) {
        const std::wstring &all = m_layout.GetText();
        // Both ends belong to the link: first 2 and last 4 take three characters. The check on
        // first is needed because substr throws for a start past the end, while a last past the
        // end is cut short.
        if (first >= 0 && first < static_cast<int>(all.size()) && last >= first)
            key = all.substr(first, static_cast<size_t>(last - first + 1));
        AddLinkRange(first, last, sink, id);
    } else {
        key = FqTextOf(text);
        NormalizeLineBreaks(key);
        AddLinkText(CJvBSTR(key.c_str()), sink);
    }
    // Colours and fonts are looked up by this key, so they can be set only after the link and its
    // drawers were added above.
    CJvBSTR keyText(key.c_str());
    // A colour the item never got keeps the control's colour for that state.
    for (int state = 0; state < 3; ++state)
        if (given[state] == S_OK)
            SetLinkColor(keyText, colors[state], state);
    // A state without a font of its own passes null, which changes nothing in its drawer; each
    // real font may raise the line height.
    for (int state = 0; state < 3; ++state)
        SetLinkFont(keyText, fonts[state], state);
    MarkDirty();
    InvalidateAutoSize();
    return S_OK;
}

// ---- settings

HRESULT CFqRichStatic::get_endEllipsis(BOOL *value) { return FqGetValue(m_endEllipsis, value, kNullOutAnswer); }
// The text for the ellipsis is gathered during a layout, so a change needs a new one.
FQ_FIELD_SETTER(CFqRichStatic, endEllipsis, BOOL, m_endEllipsis, MarkDirty())
FQ_FIELD_PROPERTY(CFqRichStatic, handCursor, BOOL, m_handCursor)
HRESULT CFqRichStatic::get_singleLine(BOOL *value) { return FqGetValue(m_singleLine, value, kNullOutAnswer); }
FQ_FIELD_SETTER(CFqRichStatic, singleLine, BOOL, m_singleLine, MarkDirty())
FQ_FIELD_SETTER(CFqRichStatic, noReturn, BOOL, m_noReturn)

HRESULT CFqRichStatic::get_noReturn(BOOL *value)
{
    // Unlike get_text, a null pointer is an error here.
    if (!value)
        return E_FAIL;
    *value = m_noReturn;
    return S_OK;
}

HRESULT CFqRichStatic::get_lineHeight(int *value) { return FqGetValue(m_layout.GetLineHeight(), value, kNullOutAnswer); }

HRESULT CFqRichStatic::put_lineHeight(int value)
{
    // Takes the value as given, even a lower one; a font set later may raise it again through
    // GrowLineHeight.
    m_layout.SetLineHeight(value);
    MarkDirty();
    return S_OK;
}

HRESULT CFqRichStatic::put_lineLimit(UINT value)
{
    // 0 means no limit. The limit shortens the laid out area, which CalcSize reports, so the
    // automatic size is renewed too.
    m_lineLimit = value;
    MarkDirty();
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqRichStatic::SetLineLimit(UINT value) { return put_lineLimit(value); }

// ---- layout, measure and paint

HRESULT CFqRichStatic::CalcSize(int widthHint, int heightHint, SIZE *size)
{
    if (!size)
        return E_FAIL;
    m_requested = RECT{0, 0, widthHint, heightHint};
    // The count tells whether the call below really laid out. Only then may pieces have moved and
    // a repaint be due; measuring again at the same size causes none.
    const int layouts = m_layout.GetLayoutCount();
    // No canvas: measures without painting. If a side that is not automatic is below 1, no layout
    // runs and the size reported is that of the last one.
    LayoutAndDraw(0);
    if (m_layout.GetLayoutCount() != layouts)
        Invalidate(nullptr);
    size->cx = m_laidOut.right - m_laidOut.left;
    size->cy = m_laidOut.bottom - m_laidOut.top;
    return S_OK;
}

bool CFqRichStatic::HasRun(const CFqRSRun *run) const
{
    // Compares addresses only and never looks into run, so it may be asked about a run that is
    // already gone.
    for (size_t i = 0; i < m_layout.GetRunCount(); ++i)
        if (m_layout.GetRun(i) == run)
            return true;
    return false;
}

bool CFqRichStatic::LayoutAndDraw(UINT_PTR canvas)
{
    TakePendingLinkItems();
    int width = m_requested.right - m_requested.left;
    int height = m_requested.bottom - m_requested.top;
    BOOL autoWidth = FALSE, autoHeight = FALSE;
    get_autoWidth(&autoWidth);
    get_autoHeight(&autoHeight);
    // Automatic width opens both sides, automatic height only the height.
    if (autoWidth)
        width = height = kOpenSide;
    else if (autoHeight)
        height = kOpenSide;
    // Compared after the automatic sides were replaced, so with automatic height a new height
    // alone brings no layout, while a new width does.
    if (width != m_laidOutFor.cx || height != m_laidOutFor.cy)
        MarkDirty();
    if (m_dirty) {
        const int lineHeight = m_layout.GetLineHeight();
        // A single line gets an area one line high, unless the control is lower than a line; then
        // its own height stays.
        m_layout.SetArea(m_singleLine && height >= lineHeight ? RECT{0, 0, width, lineHeight}
                                                              : RECT{0, 0, width, height});
        // Leaves m_dirty set, so the next call that has room lays out.
        if (height < 1 || width < 1)
            return false;
        m_layout.Layout(canvas);
        m_dirty = FALSE;
        m_laidOutFor = SIZE{width, height};
        m_laidOut = m_layout.GetArea();
        // Each line counts one pixel more than its height: 16 with a limit of 3 gives 51. An area
        // 52 high is cut to 51 and laid out again, so that text past the cut is left unplaced
        // before GatherUnplacedText looks for it; one of 51 stays.
        const int limited = (lineHeight + 1) * static_cast<int>(m_lineLimit);
        if (m_lineLimit > 0 && (m_laidOut.bottom - m_laidOut.top) - limited >= 1) {
            m_laidOut.bottom = m_laidOut.top + limited;
            m_layout.SetArea(m_laidOut);
            m_layout.Layout(canvas);
        }
        if (m_endEllipsis)
            GatherUnplacedText(width);
        // The layout may have replaced its runs, so a pointer is kept only if it still names one
        // of them.
        if (!HasRun(m_hovered))
            m_hovered = nullptr;
        if (!HasRun(m_pressed))
            m_pressed = nullptr;
    }
    if (!canvas)
        return true;
    const RECT client = GetClientRect();
    // Pieces are placed from the layout's own corner; the origin moves them into the client area.
    const POINT origin = {client.left, client.top};
    for (size_t i = 0; i < m_layout.GetRunCount(); ++i) {
        CFqRSRun *run = m_layout.GetRun(i);
        // A run both pressed and hovered shows the pressed look.
        const int state = run == m_pressed ? kStateLButtonDown : run == m_hovered ? kStateMouseOn : kStateNormal;
        if (CFqRSDrawer *drawer = m_layout.FindDrawer(run->key, state))
            drawer->Draw(origin, *run, canvas);
    }
    return true;
}

// Puts text that found no room at the end of the last piece placed, so that this piece is drawn
// with all that follows. If "Hello " is placed in one piece but the runs "link" and " end" are
// not, the piece becomes "Hello link end" and reaches to the requested right edge.
void CFqRichStatic::GatherUnplacedText(int width)
{
    const size_t count = m_layout.GetRunCount();
    for (size_t o = 0; o < count; ++o) {
        CFqRSRun &run = *m_layout.GetRun(o);
        if (o + 1 < count) {
            const CFqRSRun &next = *m_layout.GetRun(o + 1);
            // The next run was placed, or has no text to lose, so the cut is not here.
            if (!next.pieces.empty() || next.text.empty())
                continue;
            // The next run found no room: the rest of the text follows the last piece placed.
            if (run.pieces.empty())
                return;
            CFqRSPiece &last = run.pieces.back();
            for (size_t after = o + 1; after < count; ++after)
                last.text += m_layout.GetRun(after)->text;
            last.rect.right = m_requested.right;
            return;
        }
        if (run.pieces.empty())
            return;
        // Only the last run gets here. One empty piece means nothing of it was placed: it takes
        // the run's whole text and the full width. Otherwise the layout's overflow text goes after
        // its last piece.
        if (run.pieces.size() == 1 && run.pieces[0].text.empty()) {
            run.pieces[0].text = run.text;
            run.pieces[0].rect.right = width;
        } else {
            run.pieces.back().text += m_layout.GetOverflowText();
        }
    }
}

// ---- input

CFqRSRun *CFqRichStatic::HitLink(int screenX, int screenY)
{
    RECT screen = {0, 0, 0, 0}, padding = {0, 0, 0, 0};
    GetScreenRect(&screen);
    get_padding(&padding);
    // From screen to layout coordinates: with the control at 100 and a left padding of 4, a
    // pointer at 110 is at 6.
    const POINT local = {screenX - screen.left - padding.left, screenY - screen.top - padding.top};
    for (size_t i = 0; i < m_layout.GetRunCount(); ++i) {
        CFqRSRun *run = m_layout.GetRun(i);
        // Runs with an empty key are plain text and are never hit.
        if (!run->key.empty() && run->HitTest(local))
            return run;
    }
    return nullptr;
}

void CFqRichStatic::SetHandCursor()
{
    ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
}

HRESULT CFqRichStatic::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                      BOOL *continueRoute)
{
    // Messages for another frame, or without a record, go to the base untouched.
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    // The record's stated size is checked before any mouse field is read through the cast pointer.
    const bool pointer = record->dwSize >= sizeof(tagMouseArg);
    const tagMouseArg *mouse = reinterpret_cast<const tagMouseArg *>(record);
    auto answerOne = [result] {
        if (result)
            *result = 1;
    };
    switch (record->dwMsgId) {
    case FQMSG_MOUSEMOVE:
    case FQMSG_LBUTTONDOWN:
    case FQMSG_LBUTTONUP: {
        if (!pointer)
            break;
        CFqRSRun *hit = HitLink(mouse->x, mouse->y);
        if (hit && m_handCursor)
            SetHandCursor();
        if (record->dwMsgId == FQMSG_MOUSEMOVE) {
            // Repaints only when the pointer enters or leaves a link, not on every move.
            if (hit != m_hovered) {
                m_hovered = hit;
                Invalidate(nullptr);
            }
        } else if (record->dwMsgId == FQMSG_LBUTTONDOWN) {
            // The first press holds: another button-down before the release changes nothing.
            // Setting m_hovered as well makes the link fall back to its hovered look on release.
            if (!m_pressed && hit) {
                m_pressed = m_hovered = hit;
                Invalidate(nullptr);
            }
        } else {
            atl::CComPtr<IJvData> bag;
            // A click needs press and release on the same run; releasing over another link only
            // ends the press.
            if (hit && hit == m_pressed) {
                bag = NewEventBag();
                if (bag) {
                    // Links added by their text carry no data, so their event has strText but no
                    // strId.
                    if (hit->data)
                        Util::Data::CopyJvDataField(hit->data, bag, L"strId", L"strId");
                    bag->PutString(L"strText", hit->key.c_str());
                }
            }
            if (m_pressed) {
                m_pressed = nullptr;
                Invalidate(nullptr);
            }
            if (bag) {
                // The event comes after the bag is filled and the press is over, since a listener
                // that puts a new text replaces the runs and hit is then no longer valid.
                atl::CComPtr<IFqFrame> keep(GetSelfFrame()); // a listener may let the control go
                FireEvent(FQEVT_RICHSTATIC_LINKCLICK, bag);
            }
        }
        // The message still goes on to the base after the switch.
        answerOne();
        break;
    }
    case FQMSG_MOUSELEAVE:
        // Leaving ends the press too, so coming back and releasing over the link is no click.
        m_hovered = m_pressed = nullptr;
        Invalidate(nullptr);
        answerOne();
        break;
    // Only answered here; link clicks are reported from the button-up above.
    case FQMSG_LCLICK:
        answerOne();
        break;
    case FQMSG_SETCURSOR: {
        // The hand stays over links; elsewhere the control's own cursor, else the arrow.
        const tagSetCursorArg *arg = reinterpret_cast<const tagSetCursorArg *>(record);
        // The size test comes first so that x and y are read only from a record long enough to
        // hold them.
        if (record->dwSize >= sizeof(tagSetCursorArg) && m_handCursor && HitLink(arg->x, arg->y)) {
            SetHandCursor();
            if (handled)
                *handled = TRUE;
            answerOne();
            // Returns without the base, which could otherwise put its own cursor over the hand.
            return S_OK;
        }
        // Stands in for handled when the caller passes none, so that the test below can still tell
        // whether the base dealt with the cursor.
        BOOL own = FALSE;
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled ? handled : &own, result, continueRoute);
        if (!(handled ? *handled : own)) {
            ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
            if (handled)
                *handled = TRUE;
            answerOne();
        }
        return hr;
    }
    case FQMSG_PAINT:
        if (record->dwSize >= sizeof(tagPaintArg))
            LayoutAndDraw(reinterpret_cast<UINT_PTR>(reinterpret_cast<const tagPaintArg *>(record)->hCanvas));
        // The base does not see the paint message, even when the record is too short to paint
        // from.
        return S_OK;
    case FQMSG_SIZECHANGE: {
        // A changed width (or height, when it counts) lays the text out again at the next paint.
        m_requested = GetClientRect();
        // Moved to the origin, the form in which put_size and CalcSize store it.
        OffsetRect(&m_requested, -m_requested.left, -m_requested.top);
        Invalidate(nullptr);
        InvalidateAutoSize();
        break;
    }
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
