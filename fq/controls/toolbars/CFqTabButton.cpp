/*
 * Runs a tab button on a state machine whose six states pair unpushed or pushed with normal,
 * highlighted or pressed. HandleFrameMsg turns mouse messages into inputs, InputToMachine looks up
 * the transition, and put_state carries it out: background, text colour, arrangement and, when
 * pushed flips, the event and the notice to the check group. Setters such as put_text mark the
 * wanted size as stale and call ArrangeContent, which computes the rectangles that Paint draws
 * into. Under a lock it only sets m_contentDirty, and Paint or the lock message catches up.
 * AttachTo has to run before states can be set, since it builds the machine.
 */
#include "CFqTabButton.h"

#include <algorithm>

#include "controls/basic/CFqCheckButton.h"
#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqControlAttributes.h"
#include "fq/FqFileApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"

namespace {

const RECT kDefaultBorder = {5, 2, 5, 2};
const int kDefaultGap = 4;
const DWORD kDefaultTextColor = 0xFF000000;
const UINT kTextFormat = DT_END_ELLIPSIS | DT_NOPREFIX;
const int kHitClient = 1;
// At or above this opacity the logo is drawn as it is.
const double kOpaqueAlpha = 0.999;

enum : BYTE {
    kInputEnter = 0,
    kInputLeave = 1,
    kInputPress = 2,
    kInputReleaseInside = 3,
    kInputReleaseOutside = 4,
};

// One row says that input leads from one state to another. A click runs through 0, 1, 5 and 4, and
// leaving then gives 3. No row leads from a pushed state (3 to 5) back to an unpushed one, so the
// mouse alone never unpushes a tab. An input without a row for the current state, such as leaving
// in state 5, is ignored.
struct StateArc {
    BYTE from, to, input;
};

// A press pushes an unpushed tab at once; state 2 is reached only through put_state.
const StateArc kArcs[] = {
    {0, 1, kInputEnter}, {1, 0, kInputLeave},          {1, 5, kInputPress}, {5, 4, kInputReleaseInside},
    {3, 4, kInputEnter}, {4, 3, kInputLeave},          {4, 5, kInputPress}, {5, 3, kInputReleaseOutside},
    {0, 3, kInputPress},
};

LONG Width(const RECT &r) { return r.right - r.left; }

// A box of the size centred horizontally on the span.
RECT CentredAcross(LONG left, LONG right, LONG top, SIZE size)
{
    // A width of 40 on a span from 0 to 100 gives 30 to 70. A box wider than the span sticks out
    // on both sides: 40 on 0 to 20 gives -10 to 30.
    const LONG x = left + (right - left - size.cx) / 2;
    return RECT{x, top, x + size.cx, top + size.cy};
}

// A box of the size centred vertically on the span.
RECT CentredDown(LONG top, LONG bottom, LONG left, SIZE size)
{
    const LONG y = top + (bottom - top - size.cy) / 2;
    return RECT{left, y, left + size.cx, y + size.cy};
}

} // namespace

CFqTabButton::CFqTabButton()
    : m_border(kDefaultBorder), m_textRect{0, 0, 0, 0}, m_logoRect{0, 0, 0, 0}, m_internalGap(kDefaultGap),
      m_align(FQTAB_ALIGN_CENTRE), m_relation(FQTAB_LOGO_LEFT_OF_TEXT), m_textureAlpha(1.0), m_contentDirty(0)
{
    std::fill(std::begin(m_textColors), std::end(m_textColors), kDefaultTextColor);
    EnsureText();
}

CFqTabButton::~CFqTabButton()
{
    m_group = nullptr;
    m_machine = nullptr;
}

HRESULT CFqTabButton::EnsureText()
{
    // put_text calls this again, which retries a creation that failed in the constructor.
    if (m_text)
        return S_OK;
    atl::CComPtr<IFqFontString> text;
    if (!CreateFontStringElement(&text) || !text)
        return E_FAIL;
    UINT format = 0;
    text->get_format(&format);
    // The flags are added to the element's own. DT_END_ELLIPSIS ends text that ArrangeContent has
    // narrowed in dots, and DT_NOPREFIX draws an ampersand as a plain character.
    text->put_format(format | kTextFormat);
    m_text = text;
    return S_OK;
}

HRESULT CFqTabButton::BuildStateMachine()
{
    BYTE previous = 0;
    atl::CComPtr<IFqFiniteStateMachine> machine;
    m_machine = nullptr; // a new attach starts from state 0
    HRESULT hr = RenewStateMachine(m_machine, &previous, &machine);
    if (FAILED(hr))
        return hr;
    for (int state = 0; state < FQTAB_STATE_COUNT; ++state)
        machine->AddState(static_cast<BYTE>(state));
    for (const StateArc &arc : kArcs)
        machine->AddTransition(arc.from, arc.to, arc.input);
    // Set on the machine directly and not through this class's put_state, so the starting state
    // fires no event and does not notify the group.
    machine->put_state(FQTAB_UNPUSHED_NORMAL);
    m_machine = machine;
    return S_OK;
}

HRESULT CFqTabButton::AttachTo(IFqElement *host, IJvData *metadata)
{
    // Comes before the base's attach, so that a put_state call made from there on finds a machine.
    BuildStateMachine();
    put_ncHitTest(kHitClient);
    return CFqControl::AttachTo(host, metadata);
}

HRESULT CFqTabButton::Uninit()
{
    if (m_group) {
        // The member is cleared before the group is called, so a call back into this button finds
        // no group, while the local reference keeps the group alive until it returns.
        atl::CComPtr<IFqMutexLogic> group = m_group;
        m_group = nullptr;
        if (IFqElement *self = GetSelfElement())
            group->RemoveAttached(self);
    }
    return CFqControl::Uninit();
}

HRESULT CFqTabButton::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    // Both name arrays are indexed by state number, so their order has to match the FQTAB_ values
    // that the property macros further down use.
    const LPCWSTR colors[FQTAB_STATE_COUNT] = {
        L"unpushedNormalTextColor", L"unpushedHighlightTextColor", L"unpushedPushedTextColor",
        L"pushedNormalTextColor",   L"pushedHighlightTextColor",   L"pushedPushedTextColor"};
    const LPCWSTR backgrounds[FQTAB_STATE_COUNT] = {L"unpushedNormalBkg", L"unpushedHighlightBkg",
                                                     L"unpushedPushedBkg", L"pushedNormalBkg",
                                                     L"pushedHighlightBkg", L"pushedPushedBkg"};
    for (int state = 0; state < FQTAB_STATE_COUNT; ++state)
        read.Color(colors[state], [this, state](DWORD v) { PutStateColor(state, v); });
    read.Draw(L"logoDraw", [this](IFqDraw *v) { put_logoDraw(v); });
    read.Draw(L"seperator", [this](IFqDraw *v) { put_seperator(v); });
    for (int state = 0; state < FQTAB_STATE_COUNT; ++state)
        read.Draw(backgrounds[state], [this, state](IFqDraw *v) { PutStateBackground(state, v); });
    read.Font(L"pushedFont", [this](IFqFont *v) { put_pushedFont(v); });
    read.Font(L"unpushedFont", [this](IFqFont *v) { put_unpushedFont(v); });
    read.Rect(L"border", [this](RECT r) { put_border(r.left, r.top, r.right, r.bottom); });
    read.Text(L"text", [this](BSTR v) { put_text(v); });
    // Read after logoDraw, and both set m_logo, so the texture wins when a node has both.
    read.Text(L"texture", [this](BSTR v) { put_texture(v); });
    read.Bool(L"pushed", [this](BOOL v) { put_pushed(v); });
    read.Int(L"internalGap", [this](int v) { put_internalGap(v); });
    read.Double(L"textureAlpha", [this](double v) { put_textureAlpha(v); });
    read.Enum(L"align", [this](int v) { put_align(v); });
    read.Enum(L"textimagerelation", [this](int v) { put_textimagerelation(v); });
    return S_OK;
}

int CFqTabButton::CurrentState()
{
    // State 0, unpushed and normal, is also the answer when there is no machine.
    BYTE state = 0;
    if (m_machine)
        m_machine->get_state(&state);
    return state;
}

HRESULT CFqTabButton::get_state(BYTE *state)
{
    if (!state)
        return E_INVALIDARG;
    if (!m_machine)
        return E_FAIL;
    return m_machine->get_state(state);
}

HRESULT CFqTabButton::put_state(int state)
{
    // The cast turns a negative state into a large number, so one comparison rejects both ends of
    // the range and guards the array accesses below.
    if (static_cast<unsigned>(state) >= FQTAB_STATE_COUNT)
        return E_INVALIDARG;
    if (!m_machine)
        return E_FAIL;
    // Has to be read before the machine moves, since the comparison with the state afterwards
    // decides about the event. Going from 1 to 5 reports TRUE, 5 to 4 reports nothing and 3 to 0
    // reports FALSE.
    const bool before = IsPushed(CurrentState());
    HRESULT hr = m_machine->put_state(static_cast<BYTE>(state));
    if (FAILED(hr))
        return hr;
    const bool after = IsPushed(CurrentState());
    put_background(m_backgrounds[state]);
    if (m_text)
        m_text->put_color(m_textColors[state]);
    // Pushed and unpushed tabs may use different fonts, so the text can need another rectangle
    // now.
    ArrangeContent();
    if (before != after) {
        atl::CComPtr<IJvData> bag = NewEventBag();
        if (bag)
            Util::Metadata::PutBOOL(bag, L"bPushed", after);
        FireEvent(FQEVT_TAB_PUSHEDCHANGE, bag);
        // The group hears of the flip after the event's listeners, and only if there was one.
        if (m_group) {
            atl::CComPtr<IFqMutexLogic> group = m_group; // the group may let go of this member meanwhile
            group->OnCheckChanged(GetSelfCheckable(), after ? 1 : 0);
        }
    }
    InvalidateAutoSize();
    Invalidate(nullptr);
    return S_OK;
}

// Before the machine exists this answers FALSE with S_OK, whereas get_state fails.
HRESULT CFqTabButton::get_pushed(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_machine && IsPushed(CurrentState());
    return S_OK;
}

HRESULT CFqTabButton::put_pushed(BOOL value)
{
    // Goes to the normal state of the chosen side, so a highlight or press in progress is dropped.
    // Setting the value the tab already has fires no event, because put_state compares before and
    // after.
    HRESULT hr = put_state(value ? FQTAB_PUSHED_NORMAL : FQTAB_UNPUSHED_NORMAL);
    InvalidateAutoSize();
    return hr;
}

HRESULT CFqTabButton::get_check(int *check)
{
    BOOL pushed = FALSE;
    HRESULT hr = get_pushed(&pushed);
    if (SUCCEEDED(hr))
        *check = pushed ? 1 : 0;
    return hr;
}

HRESULT CFqTabButton::put_check(int check)
{
    // Any nonzero value pushes the tab, so after put_check(2) get_check gives 1.
    HRESULT hr = put_pushed(check != 0);
    Invalidate(nullptr);
    return hr;
}

HRESULT CFqTabButton::SetCheckGroup(IFqMutexLogic *group)
{
    // Nothing is reported at this point; the group gets its first notice when the pushed state
    // next flips.
    m_group = group;
    return S_OK;
}

HRESULT CFqTabButton::get_text(BSTR *text) { return FqGetFromPart(m_text, &IFqFontString::get_text, text); }

HRESULT CFqTabButton::put_text(BSTR text)
{
    if (FAILED(EnsureText()))
        return E_FAIL;
    HRESULT hr = m_text->put_text(text);
    InvalidateAutoSize();
    ArrangeContent();
    return hr;
}

HRESULT CFqTabButton::get_texture(BSTR *file)
{
    // The logo can be any IFqDraw given to put_logoDraw, but only a texture has a file, so other
    // kinds give E_FAIL.
    atl::CComQIPtr<IFqTexture> texture(m_logo.p);
    if (!texture)
        return E_FAIL;
    return texture->get_file(file);
}

HRESULT CFqTabButton::put_texture(BSTR file)
{
    // A new texture object replaces the logo, so a draw object that came in through put_logoDraw
    // is not altered.
    atl::CComPtr<IFqTexture> texture;
    if (FAILED(Util::Fq::CreateObject(IID_IFqTexture, texture)) || !texture)
        return E_FAIL;
    HRESULT hr = texture->put_file(file);
    m_logo = texture;
    InvalidateAutoSize();
    ArrangeContent();
    return hr;
}

HRESULT CFqTabButton::get_logoDraw(IFqDraw **draw)
{
    if (!draw)
        return E_POINTER;
    if (!m_logo)
        return E_FAIL;
    return m_logo.CopyTo(draw);
}

HRESULT CFqTabButton::put_logoDraw(IFqDraw *draw)
{
    m_logo = draw;
    InvalidateAutoSize();
    ArrangeContent();
    return S_OK;
}

// A new alpha needs only a repaint, as Paint reads it and no measurement depends on it.
FQ_FIELD_PROPERTY(CFqTabButton, textureAlpha, double, m_textureAlpha, Invalidate(nullptr))
FQ_FIELD_PROPERTY(CFqTabButton, internalGap, int, m_internalGap)
FQ_FIELD_PROPERTY(CFqTabButton, align, int, m_align, ArrangeContent())
HRESULT CFqTabButton::get_textimagerelation(int *value) { return FqGetValue(m_relation, value, E_FAIL); }
// Only marks the arrangement as stale; the rectangles are computed anew at the next paint or lock
// message.
FQ_FIELD_SETTER(CFqTabButton, textimagerelation, int, m_relation, m_contentDirty = 1)

HRESULT CFqTabButton::PutStateColor(int state, DWORD color)
{
    m_textColors[state] = color;
    // Only the current state's colour has to reach the text now. The others stay in the array
    // until put_state enters their state.
    if (m_machine && CurrentState() == state && m_text)
        m_text->put_color(color);
    return S_OK;
}

HRESULT CFqTabButton::PutStateBackground(int state, IFqDraw *draw)
{
    m_backgrounds[state] = draw;
    // As with the colours, a background for another state waits in the array for put_state.
    if (m_machine && CurrentState() == state)
        put_background(draw);
    return S_OK;
}

HRESULT CFqTabButton::GetStateBackground(int state, IFqDraw **draw)
{
    if (!draw)
        return E_FAIL;
    *draw = nullptr;
    return FqGetObject(m_backgrounds[state], draw);
}

// Each use writes one getter and setter pair over the shared array, so the property's name and the
// state index have to be paired correctly in the list below.
#define FQ_TAB_STATE_COLOR(name, state)                                                                       \
    HRESULT CFqTabButton::get_##name(DWORD *value) { return FqGetValue(m_textColors[state], value); }         \
    HRESULT CFqTabButton::put_##name(DWORD value) { return PutStateColor(state, value); }
FQ_TAB_STATE_COLOR(unpushedNormalTextColor, FQTAB_UNPUSHED_NORMAL)
FQ_TAB_STATE_COLOR(unpushedHighlightTextColor, FQTAB_UNPUSHED_HIGHLIGHT)
FQ_TAB_STATE_COLOR(unpushedPushedTextColor, FQTAB_UNPUSHED_PRESSED)
FQ_TAB_STATE_COLOR(pushedNormalTextColor, FQTAB_PUSHED_NORMAL)
FQ_TAB_STATE_COLOR(pushedHighlightTextColor, FQTAB_PUSHED_HIGHLIGHT)
FQ_TAB_STATE_COLOR(pushedPushedTextColor, FQTAB_PUSHED_PRESSED)
#undef FQ_TAB_STATE_COLOR

#define FQ_TAB_STATE_BACKGROUND(name, state)                                                                  \
    HRESULT CFqTabButton::get_##name(IFqDraw **draw) { return GetStateBackground(state, draw); }              \
    HRESULT CFqTabButton::put_##name(IFqDraw *draw) { return PutStateBackground(state, draw); }
FQ_TAB_STATE_BACKGROUND(unpushedNormalBkg, FQTAB_UNPUSHED_NORMAL)
FQ_TAB_STATE_BACKGROUND(unpushedHighlightBkg, FQTAB_UNPUSHED_HIGHLIGHT)
FQ_TAB_STATE_BACKGROUND(unpushedPushedBkg, FQTAB_UNPUSHED_PRESSED)
FQ_TAB_STATE_BACKGROUND(pushedNormalBkg, FQTAB_PUSHED_NORMAL)
FQ_TAB_STATE_BACKGROUND(pushedHighlightBkg, FQTAB_PUSHED_HIGHLIGHT)
FQ_TAB_STATE_BACKGROUND(pushedPushedBkg, FQTAB_PUSHED_PRESSED)
#undef FQ_TAB_STATE_BACKGROUND

HRESULT CFqTabButton::get_seperator(IFqDraw **draw)
{
    if (!draw)
        return E_FAIL;
    *draw = nullptr;
    return FqGetObject(m_seperator, draw);
}

HRESULT CFqTabButton::put_seperator(IFqDraw *draw)
{
    // The line takes no room in CalcSize and is drawn when the background is next erased.
    m_seperator = draw;
    return S_OK;
}

HRESULT CFqTabButton::get_border(RECT *border) { return FqGetValue(m_border, border); }

HRESULT CFqTabButton::put_border(int left, int top, int right, int bottom)
{
    m_border = RECT{left, top, right, bottom};
    InvalidateAutoSize();
    ArrangeContent();
    return S_OK;
}

HRESULT CFqTabButton::get_unpushedFont(IFqFont **font) { return FqGetObject(m_unpushedFont, font); }

HRESULT CFqTabButton::put_unpushedFont(IFqFont *font)
{
    // The font is not handed to the text here; ApplyFont picks it by state at the next measurement
    // or paint.
    m_unpushedFont = font;
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqTabButton::get_pushedFont(IFqFont **font) { return FqGetObject(m_pushedFont, font); }

HRESULT CFqTabButton::put_pushedFont(IFqFont *font)
{
    m_pushedFont = font;
    InvalidateAutoSize();
    return S_OK;
}

// ---- measure, arrangement, paint

void CFqTabButton::ApplyFont()
{
    // Runs before measuring as well as before drawing, so both use the same font. If the current
    // side has no font, the text keeps the one it has.
    IFqFont *font = IsPushed(CurrentState()) ? m_pushedFont.p : m_unpushedFont.p;
    if (font && m_text)
        m_text->put_font(font);
}

void CFqTabButton::MeasureContent(SIZE *text, SIZE *logo, SIZE *content)
{
    ApplyFont();
    *text = MeasurePart(m_text, -1, -1);
    *logo = MeasurePart(m_logo, -1, -1);
    // The gap counts only when both parts have a size. Text 60 wide, a logo 16 wide and a gap of 4
    // give 80, while text alone gives 60. Across the direction in which the parts are lined up,
    // the larger one counts.
    if (m_relation == FQTAB_LOGO_LEFT_OF_TEXT || m_relation == FQTAB_TEXT_LEFT_OF_LOGO) {
        content->cx = text->cx && logo->cx ? text->cx + logo->cx + m_internalGap : (text->cx ? text->cx : logo->cx);
        content->cy = std::max(text->cy, logo->cy);
    } else {
        content->cy = text->cy && logo->cy ? text->cy + logo->cy + m_internalGap : (text->cy ? text->cy : logo->cy);
        content->cx = std::max(text->cx, logo->cx);
    }
}

HRESULT CFqTabButton::CalcSize(int, int, SIZE *size)
{
    if (!size)
        return E_POINTER;
    SIZE text, logo, content;
    MeasureContent(&text, &logo, &content);
    // With the default border of 5 and 2, content of 80 by 16 gives 90 by 20.
    size->cx = content.cx + m_border.left + m_border.right;
    size->cy = content.cy + m_border.top + m_border.bottom;
    return S_OK;
}

void CFqTabButton::ArrangeContent()
{
    // Under a lock the rectangles keep their old values and the flag asks for a later run.
    if (CheckLocked()) {
        m_contentDirty = 1;
        return;
    }
    const RECT client = GetClientRect();
    const RECT r = {client.left + m_border.left, client.top + m_border.top, client.right - m_border.right,
                    client.bottom - m_border.bottom};
    SIZE text, logo, content;
    MeasureContent(&text, &logo, &content);
    // When the room is too narrow only the text gives way and the logo keeps its size. With 60
    // available and content of 80, the excess of 20 cuts a text of 60 down to 40. The lower limit
    // of 0 keeps widths from turning negative.
    if (content.cx > 0 && content.cx > Width(r)) {
        text.cx = std::max<LONG>(0, text.cx - (content.cx - Width(r)));
        content.cx = std::max<LONG>(0, Width(r));
    }
    // The block is the box around both parts. Centred content of 80 in a room from 5 to 95 starts
    // at 5 + (90 - 80) / 2 = 10 and ends at 90.
    RECT block;
    if (m_align == FQTAB_ALIGN_LEFT)
        block = CentredDown(r.top, r.bottom, r.left, content);
    else if (m_align == FQTAB_ALIGN_RIGHT)
        block = CentredDown(r.top, r.bottom, r.right - content.cx, content);
    else
        block = CentredDown(r.top, r.bottom, r.left + (Width(r) - content.cx) / 2, content);
    RECT textRect = {0, 0, 0, 0}, logoRect = {0, 0, 0, 0};
    switch (m_relation) {
    case FQTAB_LOGO_ABOVE_TEXT:
        // The block's height already includes the gap, so one part at its top and the other at its
        // bottom leave the gap between them.
        logoRect = CentredAcross(block.left, block.right, block.top, logo);
        textRect = CentredAcross(block.left, block.right, block.bottom - text.cy, text);
        break;
    case FQTAB_TEXT_ABOVE_LOGO:
        textRect = CentredAcross(block.left, block.right, block.top, text);
        logoRect = CentredAcross(block.left, block.right, block.bottom - logo.cy, logo);
        break;
    case FQTAB_LOGO_LEFT_OF_TEXT:
        logoRect = CentredDown(block.top, block.bottom, block.left, logo);
        // In a block from 10 to 90 a logo of 16 takes 10 to 26 and a text of 60 takes 30 to 90,
        // which leaves the gap of 4.
        textRect = CentredDown(block.top, block.bottom, block.right - text.cx, text);
        // Keeps text from running into the logo when space is short. Without a logo there is no
        // gap to keep, so the text may start at the block's edge.
        if (Width(logoRect) >= 1)
            textRect.left = std::max(textRect.left, logoRect.right + m_internalGap);
        break;
    case FQTAB_TEXT_LEFT_OF_LOGO:
        textRect = CentredDown(block.top, block.bottom, block.left, text);
        logoRect = CentredDown(block.top, block.bottom, block.right - logo.cx, logo);
        // The mirrored case: here the text's right edge is held back from the logo.
        if (Width(logoRect) >= 1)
            textRect.right = std::min(textRect.right, logoRect.left - m_internalGap);
        break;
    default:
        // A relation outside the four known values gives both parts empty rectangles.
        m_textRect = m_logoRect = RECT{0, 0, 0, 0};
        return;
    }
    // Whatever the relation, the text stays between the left and right borders.
    textRect.left = std::max(textRect.left, r.left);
    textRect.right = std::min(textRect.right, r.right);
    m_textRect = textRect;
    m_logoRect = logoRect;
}

void CFqTabButton::Paint(tagBaseArg *record)
{
    // Catches up on changes made under a lock or by put_textimagerelation before the rectangles
    // are used.
    if (m_contentDirty && !CheckLocked()) {
        m_contentDirty = 0;
        ArrangeContent();
    }
    // The record is read as a tagPaintArg below, so it must be at least that large.
    if (record->dwSize < sizeof(tagPaintArg))
        return;
    const UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<const tagPaintArg *>(record)->hCanvas);
    if (!canvas)
        return;
    if (m_text) {
        ApplyFont();
        m_text->Draw(canvas, &m_textRect);
    }
    if (!m_logo)
        return;
    if (m_textureAlpha >= kOpaqueAlpha) {
        m_logo->Draw(canvas, &m_logoRect);
        return;
    }
    // Created when a translucent logo is first drawn and then kept for later paints.
    if (!m_blend &&
        FAILED(Util::Fq::CreateObject(IID_IFqBlendDraw, m_blend)))
        return;
    if (!m_blend)
        return;
    // Set on each paint, because m_logo may have been replaced since the last one.
    m_blend->put_foreground(m_logo);
    // An alpha of 0.5 gives 128. Full opacity would give 256, which the mask turns into 0 and so
    // into an invisible logo; the opaque branch above catches that case, and values just below its
    // limit end at 255.
    m_blend->put_alpha(static_cast<BYTE>(static_cast<int>(m_textureAlpha * 256) & 0xFF));
    m_blend->Draw(canvas, &m_logoRect);
}

void CFqTabButton::InputToMachine(BYTE input)
{
    if (!m_machine)
        return;
    BOOL exists = FALSE;
    BYTE next = 0;
    // The machine is only asked where the input leads. The move itself goes through put_state, so
    // that colours, background, event and group follow it.
    if (SUCCEEDED(m_machine->QueryTransition(input, &exists, &next)) && exists) {
        put_state(next);
        Invalidate(nullptr);
    }
}

HRESULT CFqTabButton::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                     BOOL *continueRoute)
{
    // Messages for other frames go straight to the base and do not touch this button's state.
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_MOUSEENTER:
        InputToMachine(kInputEnter);
        break;
    case FQMSG_MOUSELEAVE:
        InputToMachine(kInputLeave);
        break;
    case FQMSG_LBUTTONDOWN:
        InputToMachine(kInputPress);
        break;
    case FQMSG_LBUTTONUP: {
        const tagMouseArg *mouse = reinterpret_cast<const tagMouseArg *>(record);
        POINT point = {mouse->x, mouse->y};
        // The point has to be in the frame's own coordinates before it can be compared with the
        // client rectangle. PtInRect leaves out the right and bottom edges, so with a client width
        // of 90 a release at x = 90 counts as outside.
        Util::Fq::ScreenPoint2ClientPoint(GetSelfFrame(), point);
        const RECT client = GetClientRect();
        InputToMachine(PtInRect(&client, point) ? kInputReleaseInside : kInputReleaseOutside);
        break;
    }
    case FQMSG_PAINT:
        Paint(record);
        break;
    case FQMSG_ERASEBACKGROUND: {
        // The separator goes over the background, which the base's step draws.
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        if (m_seperator && record->dwSize >= sizeof(tagPaintArg)) {
            const RECT c = GetClientRect();
            // One pixel wide at the right edge and two pixels short at top and bottom: a client
            // area of 90 by 24 gives a line from (89, 2) to (90, 22).
            RECT line = {c.right - 1, c.top + 2, c.right, c.bottom - 2};
            m_seperator->Draw(reinterpret_cast<UINT_PTR>(reinterpret_cast<const tagPaintArg *>(record)->hCanvas),
                              &line);
        }
        // Returns here because the base has already handled the message above and must not get it
        // twice.
        return hr;
    }
    case FQMSG_LOCK:
        // Acts only when the lock is gone, and applies what ArrangeContent had to put off.
        if (m_contentDirty && !CheckLocked()) {
            m_contentDirty = 0;
            ArrangeContent();
        }
        break;
    case FQMSG_SIZECHANGE:
        ArrangeContent();
        break;
    case FQMSG_LCLICK:
        // The click is left entirely to the helper, so the base call at the end is not reached
        // from here.
        return OnClickReportMsg(*this, target, record, handled, result, continueRoute);
    case FQMSG_RCLICK:
        FireEvent(FQEVT_TAB_RCLICK, nullptr);
        break;
    default:
        break;
    }
    // Messages that only broke out of the switch, mouse and paint among them, still go through the
    // base's own handling.
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
