/*
 * Runs a two-part button as a state machine over one state word. Frame messages are hit-tested
 * against the two part areas and turned into part keys; ApplyStateTransition runs each key through
 * the transition tables, and ModifyState switches the backgrounds to match the new word.
 * ArrangeParts computes the areas and rectangles that both hit-testing and painting use, so a
 * change of content, border or gap shows only after it has run. While the frame is locked,
 * arranging is put off until the lock message or the next paint.
 */
#include "CFqComboButton.h"

#include <algorithm>

#include "elements/controls/FqUserActionReport.h"
#include "fq/FqEventIds.h"
#include "fq/FqFileApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "CFqButton.h"
#include "elements/kit/FqControlAttributes.h"
#include "elements/kit/FqPropertyKit.h"
#include "elements/controls/FqControlSupport.h"
#include "pentrix/Pentrix.h"

namespace {

const CFqButtonFace::Defaults kFaceDefaults = {{2, 2, 2, 2}, FQTIR_IMAGE_LEFT, 3, CFqButtonFace::kTextFromCore};
const int kDefaultArrowGap = 2;
const int kDefaultPartOverlap = 1;
const int kHitClient = 1;
const int kMaxState = 15;
// As the mask of ModifyState this replaces the whole state word, so the bits passed with it must
// already contain everything that is to be kept.
const int kAllBits = -1;
// The complement is 0x0000FFF0, so bits 4 to 15 survive and the low four bits and everything from
// bit 16 up are cleared.
const int kLowBitsAndParts = 0xFFFF000F; // what put_state and attaching clear
const BYTE kAnchorCenter = 48, kAnchorLeftVCenter = 33, kAnchorTopHCenter = 18;
const DWORD kIgnoredMessage = 913;

// Remembers where the left button went down, so that the release goes to that part even if the
// pointer is over the other one by then.
enum PressedPart { kNone = 0, kButtonPart = 1, kArrowPart = 2 };

// Visual states answered and taken by get_visualState / put_state.
enum ComboVisual { kVisualNormal = 0, kVisualHighlight = 1, kVisualButtonPushed = 4, kVisualArrowPushed = 8 };

RECT Offset(RECT r, int dx, int dy)
{
    OffsetRect(&r, dx, dy);
    return r;
}

// A box of the size whose top centre is at (x, top).
RECT BelowCentre(LONG x, LONG top, SIZE size)
{
    // The halving is an integer division: with x 10 and a width of 5 the box runs from 8 to 13.
    // The right edge is derived from the left one, so the width stays exact.
    RECT r;
    r.left = x - size.cx / 2;
    r.right = r.left + size.cx;
    r.top = top;
    r.bottom = top + size.cy;
    return r;
}

// A box of the size whose left middle is at (left, y).
RECT RightOfMiddle(LONG left, LONG y, SIZE size)
{
    RECT r;
    r.left = left;
    r.right = left + size.cx;
    r.top = y - size.cy / 2;
    r.bottom = r.top + size.cy;
    return r;
}

// A new texture of the framework's registry, colorized when asked; E_FAIL, *out untouched, when none.
HRESULT NewTexture(bool colorize, IFqTexture **out)
{
    // On success the reference passes to *out through Detach, and the caller has to own it.
    atl::CComPtr<IFqTexture> texture;
    if (FAILED(Util::Fq::CreateObject(IID_IFqTexture, texture)) ||
        !texture)
        return E_FAIL;
    if (colorize)
        texture->put_colorize(TRUE);
    *out = texture.Detach();
    return S_OK;
}

} // namespace

// The putters in the header pick rows by fixed index 0 to 5, so reordering the rows means changing
// those indices as well.
const FqAttributeReader::StateDraw CFqComboButton::kPartBackgrounds[6] = {
    {L"arrowNormalBackground", 0, FQCOMBO_ARROW_MASK},
    {L"arrowHighlightBackground", FQCOMBO_ARROW_HOT, FQCOMBO_ARROW_MASK},
    {L"arrowPushedBackground", FQCOMBO_ARROW_PUSHED, FQCOMBO_ARROW_MASK},
    {L"buttonNormalBackground", 0, FQCOMBO_BUTTON_MASK},
    {L"buttonHighlightBackground", FQCOMBO_BUTTON_HOT, FQCOMBO_BUTTON_MASK},
    {L"buttonPushedBackground", FQCOMBO_BUTTON_PUSHED, FQCOMBO_BUTTON_MASK},
};

CFqComboButton::CFqComboButton()
    : m_face(kFaceDefaults), m_textRect{0, 0, 0, 0}, m_textureRect{0, 0, 0, 0}, m_arrowRect{0, 0, 0, 0},
      m_buttonArea{0, 0, 0, 0}, m_arrowArea{0, 0, 0, 0}, m_buttonTable(static_cast<DWORD>(kAllBits)),
      m_arrowTable(static_cast<DWORD>(kAllBits)), m_arrowGap(kDefaultArrowGap), m_partOverlap(kDefaultPartOverlap),
      m_pressedPart(kNone), m_arrangePending(FALSE), m_style(FQCOMBO_PUSH)
{
    CFqButton::ControlTable();
    StorePadding(0, 0, 0, 0);
    // The control's own blend object is installed as the frame background, so later SwitchTo calls
    // on m_stateBlend change what is shown without setting the background again.
    atl::CComQIPtr<IFqDraw> blend(m_stateBlend.GetBlend());
    if (blend)
        CFqFrame::put_background(blend);
}

CFqComboButton::~CFqComboButton()
{
    m_face.ReleaseParts();
    m_arrowPart = nullptr;
}

// Fills both tables with rows of state, key and next state, each table limited to its own part's
// bits. AttachTo and put_style call it, and the tables are cleared first so that a rebuild doesn't
// pile rows up. A pushed part has no row for its leave key, so only hot parts drop to 0 on
// leaving.
void CFqComboButton::BuildPartTables()
{
    m_arrowTable.Clear();
    m_buttonTable.Clear();
    m_arrowTable.SetMask(FQCOMBO_ARROW_MASK);
    m_arrowTable.Add(0, COMBO_ARROW_ENTER, FQCOMBO_ARROW_HOT);
    m_arrowTable.Add(FQCOMBO_ARROW_HOT, COMBO_ARROW_PRESS, FQCOMBO_ARROW_PUSHED);
    m_arrowTable.Add(0, COMBO_ARROW_PRESS, FQCOMBO_ARROW_PUSHED);
    m_arrowTable.Add(FQCOMBO_ARROW_PUSHED, COMBO_ARROW_RELEASE, FQCOMBO_ARROW_HOT);
    m_arrowTable.Add(FQCOMBO_ARROW_HOT, COMBO_ARROW_LEAVE, 0);
    m_buttonTable.SetMask(FQCOMBO_BUTTON_MASK);
    m_buttonTable.Add(0, COMBO_BUTTON_ENTER, FQCOMBO_BUTTON_HOT);
    m_buttonTable.Add(FQCOMBO_BUTTON_HOT, COMBO_BUTTON_PRESS, FQCOMBO_BUTTON_PUSHED);
    m_buttonTable.Add(0, COMBO_BUTTON_PRESS, FQCOMBO_BUTTON_PUSHED);
    m_buttonTable.Add(FQCOMBO_BUTTON_HOT, COMBO_BUTTON_LEAVE, 0);
    // The styles differ in how a pushed button part comes back. As a toggle, a press gives
    // 0x20000, the release finds no row and the part stays down, and the next press gives 0x10000.
    // In the other styles the release itself gives 0x10000.
    if (m_style == FQCOMBO_TOGGLE)
        m_buttonTable.Add(FQCOMBO_BUTTON_PUSHED, COMBO_BUTTON_PRESS, FQCOMBO_BUTTON_HOT);
    else
        m_buttonTable.Add(FQCOMBO_BUTTON_PUSHED, COMBO_BUTTON_RELEASE, FQCOMBO_BUTTON_HOT);
}

// The tables are built before the base class attaches, so that any state change from then on finds
// its rows. The remaining steps run whatever the base class returned, and its result is what the
// caller gets.
HRESULT CFqComboButton::AttachTo(IFqElement *host, IJvData *metadata)
{
    BuildPartTables();
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    // Starts from the normal look: the part bits and the low four bits go, while bits 4 to 15 keep
    // what the base class has set.
    ModifyState(m_state & ~kLowBitsAndParts, kAllBits, FALSE);
    FireEvent(FQEVT_COMBOBUTTON_NORMAL, nullptr);
    put_ncHitTest(kHitClient);
    put_tabStop(TRUE);
    ArrangeParts();
    return hr;
}

// Drops the face parts and the arrow before the base class shuts down. The destructor does the
// same again for an object that never got here.
HRESULT CFqComboButton::Uninit()
{
    m_face.ReleaseParts();
    m_arrowPart = nullptr;
    return CFqControl::Uninit();
}

HRESULT CFqComboButton::ParseAttributes(IJvData *node)
{
    // A null node reads nothing and isn't an error. Otherwise the base class reads its attributes
    // first, then the values below go mostly through the setters, which create missing parts and
    // arrange again.
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Text(L"text", [&](BSTR text) { put_text(text); });
    read.Color(L"clrText", [&](DWORD color) { put_clrText(color); });
    read.Font(L"font", [&](IFqFont *font) { put_font(font); });
    read.Text(L"texture", [&](BSTR file) { put_texture(file); });
    read.Text(L"arrow", [&](BSTR file) { put_arrow(file); });
    read.Enum(L"style", [&](int value) { put_style(value); });
    // The relation and the internal gap are written straight into the face, so they reach the
    // rectangles only at the next ArrangeParts.
    read.Enum(L"textimagerelation", m_face.relation);
    read.Int(L"internalGap", m_face.gap);
    read.Int(L"arrowGap", [&](int value) { put_arrowGap(value); });
    read.Enum(L"state", [&](int value) { put_state(value); });
    read.Rect(L"border", [&](RECT border) {
        m_face.SetBorder(border);
        InvalidateAutoSize();
    });
    read.Bool(L"textHidden", [&](BOOL value) { put_textHidden(value); });
    read.Bool(L"textureHidden", [&](BOOL value) { put_textureHidden(value); });
    // Both normal backgrounds use key 0, so the table order decides which of them is left bound.
    read.StateDraws(kPartBackgrounds, [&](int key, int mask, IFqDraw *draw) { PutPartBackground(key, mask, draw); });
    return S_OK;
}

// ---- state

HRESULT CFqComboButton::ApplyStateTransition(DWORD key)
{
    // The three tables work one after another on a local copy, and the result is stored with a
    // single ModifyState. A key that changes nothing therefore neither switches a background nor
    // starts a fade.
    DWORD word = static_cast<DWORD>(m_state);
    m_arrowTable.Apply(key, &word);
    m_buttonTable.Apply(key, &word);
    CFqButton::ControlTable().Apply(key, &word);
    if (static_cast<int>(word) != m_state)
        ModifyState(static_cast<int>(word), kAllBits, TRUE);
    return S_OK;
}

void CFqComboButton::SwitchPartBlend(CFqStateBlend &blend, int bits, int mask, int partMask, int pushedBit,
                                     BOOL fade)
{
    // Only a change that touches the part's bits changes its background: a focus or default-frame
    // change leaves the parts as they are.
    if (!(mask & partMask))
        return;
    // This is the word as it will be after the change, since m_state still holds the old one when
    // ModifyState calls here. With m_state 0x10000, bits 0x20000 and a full mask it is 0x20000,
    // which looks up the pushed draw of the button part.
    const int word = (m_state & ~mask) | bits;
    auto found = m_stateDraws.find(word & partMask);
    // A pushed background appears at once, and only the other states may fade. A state with no
    // bound draw empties the blend, so OnEraseBackground draws nothing for that part.
    if (found != m_stateDraws.end())
        blend.SwitchTo(found->second, (word & pushedBit) ? FALSE : fade);
    else
        blend.SwitchTo(nullptr, FALSE);
}

HRESULT CFqComboButton::ModifyState(int bits, int mask, BOOL fade)
{
    // With animation off every switch is immediate, whatever the caller asked for.
    if (!m_animate)
        fade = FALSE;
    // While the control is frozen the part backgrounds stay as they are, but the change still goes
    // on to the base class. The input handlers rely on this to hold the pushed look while event
    // handlers run.
    if (!m_frozen) {
        SwitchPartBlend(m_arrowBlend, bits, mask, FQCOMBO_ARROW_MASK, FQCOMBO_ARROW_PUSHED, fade);
        SwitchPartBlend(m_buttonBlend, bits, mask, FQCOMBO_BUTTON_MASK, FQCOMBO_BUTTON_PUSHED, fade);
    }
    HRESULT hr = CFqControl::ModifyState(bits, mask, fade);
    if (!m_frozen) {
        // A hot or pushed button part also sets the background of the whole control, after the
        // base class has made its choice. Bits of 0x20000 select the FQSTATE_PUSHED draw; bits of
        // 0x40000 concern only the arrow, give -1 and leave the base class's choice alone. The
        // test reads the passed bits, not m_state.
        const int ownState = (bits & FQCOMBO_BUTTON_PUSHED) ? FQSTATE_PUSHED
                             : (bits & FQCOMBO_BUTTON_HOT)  ? FQSTATE_HIGHLIGHT
                                                            : -1;
        if (ownState >= 0) {
            auto found = m_stateDraws.find(ownState);
            m_stateBlend.SwitchTo(found != m_stateDraws.end() ? found->second.p : nullptr, FALSE);
        }
    }
    return hr;
}

HRESULT CFqComboButton::get_visualState(int *value)
{
    if (!value)
        return E_POINTER;
    // The order is a priority: a pushed arrow hides a pushed button part, and either hides the
    // highlight. A word with both 0x80000 and 0x20000 set answers 8.
    if (m_state & FQCOMBO_ARROW_PUSHED)
        *value = kVisualArrowPushed;
    else if (m_state & FQCOMBO_BUTTON_PUSHED)
        *value = kVisualButtonPushed;
    else if ((m_state & FQSTATE_VISUAL_MASK) == FQSTATE_HIGHLIGHT)
        *value = kVisualHighlight;
    else
        *value = kVisualNormal;
    return S_OK;
}

HRESULT CFqComboButton::put_state(int value)
{
    // Values above 15 are refused. Smaller values without a case below, such as 3 or a negative
    // one, succeed without changing the state or firing an event.
    if (value > kMaxState) {
        LogControlAssert(L"CFqComboButton::put_state| 参数错误");
        return E_INVALIDARG;
    }
    // Bits 4 to 15 are carried over because the full mask below replaces everything. For value 8
    // the word becomes those bits plus 0x80000 and FQSTATE_HIGHLIGHT, and get_visualState then
    // answers 8.
    int word = m_state & ~kLowBitsAndParts;
    int eventId = 0;
    switch (value) {
    case kVisualNormal:
        eventId = FQEVT_COMBOBUTTON_NORMAL;
        break;
    case kVisualHighlight:
        word |= FQSTATE_HIGHLIGHT;
        eventId = FQEVT_COMBOBUTTON_HIGHLIGHT;
        break;
    case kVisualButtonPushed:
        word |= FQCOMBO_BUTTON_PUSHED | FQSTATE_HIGHLIGHT;
        eventId = FQEVT_COMBOBUTTON_BUTTONPUSHED;
        break;
    case kVisualArrowPushed:
        word |= FQCOMBO_ARROW_PUSHED | FQSTATE_HIGHLIGHT;
        eventId = FQEVT_COMBOBUTTON_ARROWPUSHED;
        break;
    default:
        return S_OK;
    }
    // The state is set directly, past the transition tables, and without a fade. Setting 8 fires
    // the arrow-pushed event but no drop-down request, which comes only from mouse or keyboard
    // input.
    ModifyState(word, kAllBits, FALSE);
    FireEvent(eventId, nullptr);
    return S_OK;
}

// ---- input

POINT CFqComboButton::ClientPoint(tagBaseArg *record)
{
    // The record is read as a mouse record, so only mouse messages may be passed in. The point is
    // converted to client coordinates because the part areas are kept in them.
    const tagMouseArg *mouse = reinterpret_cast<const tagMouseArg *>(record);
    POINT point = {mouse->x, mouse->y};
    Util::Fq::ScreenPoint2ClientPoint(GetSelfFrame(), point);
    return point;
}

HRESULT CFqComboButton::OnLButtonDown(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                      BOOL *continueRoute)
{
    // A press does four things in order: the hit part's key, the control's own key, the base
    // class's handling, and then the events. A press outside both areas fails before anything has
    // changed.
    POINT point = ClientPoint(record);
    DWORD key = 0;
    // The button area is tested first because it overlaps the arrow area by m_partOverlap, so a
    // press in the shared column counts as the button part.
    if (PtInRect(&m_buttonArea, point)) {
        m_pressedPart = kButtonPart;
        key = COMBO_BUTTON_PRESS;
    } else if (PtInRect(&m_arrowArea, point)) {
        m_pressedPart = kArrowPart;
        key = COMBO_ARROW_PRESS;
    } else {
        return E_FAIL;
    }
    ApplyStateTransition(key);
    ApplyStateTransition(FQMSG_LBUTTONDOWN);
    // From here to UnfreezeState the part backgrounds don't change, so the pushed look lasts while
    // handlers run. An early return in between would leave the control frozen.
    FreezeState();
    if (handled)
        *handled = TRUE;
    HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    // The state decides, not the press: a toggle going from 0x20000 to 0x10000 is being switched
    // off and fires no pushed event.
    if (m_state & FQCOMBO_BUTTON_PUSHED)
        FireEvent(FQEVT_COMBOBUTTON_BUTTONPUSHED, nullptr);
    if (m_state & FQCOMBO_ARROW_PUSHED) {
        FireEvent(FQEVT_COMBOBUTTON_ARROWPUSHED, nullptr);
        FireEvent(FQEVT_COMBOBUTTON_DROPDOWN, nullptr);
        Repaint();
    }
    UnfreezeState();
    return hr;
}

HRESULT CFqComboButton::OnKeyDown(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                  BOOL *continueRoute)
{
    // Which keys act depends on the style. Return and space work in every style but do different
    // things, the down key opens the drop-down except in the key-press style, and all other keys
    // go to the base class.
    const DWORD key = reinterpret_cast<const tagKeyArg *>(record)->dwVirtualKey;
    const bool press = key == VK_RETURN || key == VK_SPACE;
    if (m_style != FQCOMBO_KEYPRESS && press) {
        if (handled)
            *handled = TRUE;
        // In the push style the keyboard only fires the click; no part changes its state.
        if (m_style == FQCOMBO_PUSH) {
            FireEvent(FQEVT_COMBOBUTTON_CLICK, nullptr);
            return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        }
        // In the toggle style a key press stands for a whole mouse click. From 0 the press gives
        // 0x20000, which the leave key below doesn't touch, so the part stays down. The next one
        // gives 0x10000, and the leave key takes that to 0.
        ApplyStateTransition(COMBO_BUTTON_PRESS);
        ApplyStateTransition(FQMSG_LBUTTONDOWN);
        FreezeState();
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        if (m_state & FQCOMBO_BUTTON_PUSHED) {
            FireEvent(FQEVT_COMBOBUTTON_BUTTONPUSHED, nullptr);
            Repaint();
        }
        UnfreezeState();
        ApplyStateTransition(COMBO_BUTTON_LEAVE);
        ApplyStateTransition(FQMSG_MOUSELEAVE);
        FireEvent(FQEVT_COMBOBUTTON_CLICK, nullptr);
        Repaint();
        return hr;
    }
    if (m_style != FQCOMBO_KEYPRESS && key == VK_DOWN) {
        if (handled)
            *handled = TRUE;
        // The down key plays a press on the arrow: pushed state, both events while frozen, and
        // then back to normal, as no key-up is handled here.
        ApplyStateTransition(COMBO_ARROW_PRESS);
        ApplyStateTransition(FQMSG_LBUTTONDOWN);
        FreezeState();
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        if (m_state & FQCOMBO_ARROW_PUSHED) {
            FireEvent(FQEVT_COMBOBUTTON_ARROWPUSHED, nullptr);
            FireEvent(FQEVT_COMBOBUTTON_DROPDOWN, nullptr);
            Repaint();
        }
        UnfreezeState();
        ApplyStateTransition(COMBO_ARROW_LEAVE);
        ApplyStateTransition(COMBO_BUTTON_LEAVE);
        ApplyStateTransition(FQMSG_MOUSELEAVE);
        // The arrow table has no row from pushed on the leave key, so the arrow bits are cleared
        // by hand; otherwise the arrow would stay down after the key.
        ModifyState(0, FQCOMBO_ARROW_MASK, FALSE);
        Repaint();
        return hr;
    }
    // Here the key is reported as a left button press event instead of a click, and the base class
    // doesn't see the message.
    if (m_style == FQCOMBO_KEYPRESS && press) {
        if (handled)
            *handled = TRUE;
        ApplyStateTransition(FQMSG_LBUTTONDOWN);
        FreezeState();
        FireEvent(FQEVT_LBUTTONDOWN, nullptr);
        UnfreezeState();
        ApplyStateTransition(FQMSG_MOUSELEAVE);
        Repaint();
        return S_OK;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

HRESULT CFqComboButton::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                       BOOL *continueRoute)
{
    // Messages aimed at another frame, or without a target or record, skip the part logic and go
    // straight to the base class.
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_MOUSEMOVE: {
        if (handled)
            *handled = TRUE;
        POINT point = ClientPoint(record);
        // The two areas together span the client rectangle, so leaving one is taken as entering
        // the other. In the shared column neither test succeeds, and the part that was hot stays
        // hot. A pushed part has no hot bit, so moving the pointer doesn't change it.
        if ((m_state & FQCOMBO_BUTTON_HOT) && !PtInRect(&m_buttonArea, point)) {
            ApplyStateTransition(COMBO_BUTTON_LEAVE);
            ApplyStateTransition(COMBO_ARROW_ENTER);
        }
        if ((m_state & FQCOMBO_ARROW_HOT) && !PtInRect(&m_arrowArea, point)) {
            ApplyStateTransition(COMBO_ARROW_LEAVE);
            ApplyStateTransition(COMBO_BUTTON_ENTER);
        }
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    }
    case FQMSG_MOUSEENTER: {
        POINT point = ClientPoint(record);
        if (PtInRect(&m_buttonArea, point))
            ApplyStateTransition(COMBO_BUTTON_ENTER);
        else if (PtInRect(&m_arrowArea, point))
            ApplyStateTransition(COMBO_ARROW_ENTER);
        ApplyStateTransition(FQMSG_MOUSEENTER);
        if (handled)
            *handled = TRUE;
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    }
    case FQMSG_MOUSELEAVE:
        if (handled)
            *handled = TRUE;
        ApplyStateTransition(COMBO_ARROW_LEAVE);
        ApplyStateTransition(COMBO_BUTTON_LEAVE);
        ApplyStateTransition(FQMSG_MOUSELEAVE);
        // Forgetting the pressed part means that a button-up arriving later sends no release key
        // to either part.
        m_pressedPart = kNone;
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_LBUTTONDOWN:
        return OnLButtonDown(target, record, handled, result, continueRoute);
    case FQMSG_LBUTTONUP:
        // The release goes to the part that was pressed, wherever the pointer is now, because only
        // that part can be waiting for it.
        if (m_pressedPart == kButtonPart)
            ApplyStateTransition(COMBO_BUTTON_RELEASE);
        else if (m_pressedPart == kArrowPart)
            ApplyStateTransition(COMBO_ARROW_RELEASE);
        ApplyStateTransition(FQMSG_LBUTTONUP);
        m_pressedPart = kNone;
        if (handled)
            *handled = TRUE;
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_LCLICK: {
        HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        // Only a click on the button part counts as a click and is reported as a user action. The
        // arrow has already fired its events on the press.
        if (PtInRect(&m_buttonArea, ClientPoint(record))) {
            FireEvent(FQEVT_COMBOBUTTON_CLICK, nullptr);
            CJvBSTR reportId;
            get_reportId(&reportId);
            ReportUserAction(reportId.GetString());
        }
        return hr;
    }
    case FQMSG_KEYDOWN:
        return OnKeyDown(target, record, handled, result, continueRoute);
    case FQMSG_PAINT:
        OnPaint(record);
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_ERASEBACKGROUND:
        // The backgrounds are drawn here in full, so the message isn't passed on to the base
        // class.
        OnEraseBackground(record);
        return S_OK;
    case FQMSG_LOCK:
        // The lock is tested first because ArrangeParts under a lock only sets the flag again, and
        // clearing it afterwards would lose the pending arrangement.
        if (m_arrangePending && !CheckLocked()) {
            ArrangeParts();
            m_arrangePending = FALSE;
        }
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_SIZECHANGE:
        ArrangeParts();
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_ENABLECHANGE:
        // A zero parameter drops the hot and pushed bits of both parts at once, so neither part
        // keeps an active look.
        if (record->dwParam[0] == 0)
            ModifyState(0, FQCOMBO_PARTS_MASK, FALSE);
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case kIgnoredMessage:
        return S_OK;
    default:
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    }
}

// ---- measuring, arranging, painting

HRESULT CFqComboButton::CalcSizeInside(int cx, int cy, SIZE *content, SIZE *text, SIZE *texture, SIZE *arrow)
{
    // Measures the parts one by one and then combines text and image into the content size. The
    // arrow is returned separately, as it isn't part of the content.
    if (!content || !text || !texture || !arrow) {
        LogControlAssert(L"CFqComboButton::CalcSizeInside| 错误参数");
        return E_FAIL;
    }
    *content = SIZE{0, 0};
    *text = m_face.MeasureText(0, cx, cy);
    *texture = m_face.MeasureImage(0, cx, cy);
    *arrow = MeasurePart(m_arrowPart, cx, cy);
    CJvBSTR string;
    if (IFqFontString *part = m_face.TextPart(0))
        part->get_text(&string);
    const bool hasText = string.Length() > 0;
    const bool hasTexture = m_face.ImagePart(0) != nullptr;
    const int gap = m_face.gap;
    // Side by side, widths add up and the larger height counts; stacked, it is the other way
    // round. With text 40 by 12, an image 16 by 16 and a gap of 3, the content is 59 wide and 16
    // high before the extra pixel below.
    if (m_face.SideBySide()) {
        if (hasText && hasTexture && !m_face.textHidden)
            content->cx = text->cx + gap + texture->cx;
        else if (hasTexture && m_face.textHidden)
            content->cx = texture->cx;
        else
            content->cx = hasText ? text->cx : texture->cx;
        content->cy = std::max(text->cy, texture->cy);
    } else {
        if (hasText && hasTexture)
            content->cy = text->cy + gap + texture->cy;
        else
            content->cy = hasText ? text->cy : texture->cy;
        content->cx = std::max(text->cx, texture->cx);
    }
    // The extra pixel is added only to content that has a width, because CalcSize takes 0 to mean
    // that there is nothing to show.
    if (content->cx != 0)
        content->cx += 1;
    return S_OK;
}

HRESULT CFqComboButton::CalcSize(int widthHint, int heightHint, SIZE *size)
{
    if (!size) {
        LogControlAssert(L"CFqComboButton::CalcSize| 错误参数");
        return E_FAIL;
    }
    SIZE content, text, texture, arrow;
    CalcSizeInside(widthHint, heightHint, &content, &text, &texture, &arrow);
    const RECT &border = m_face.Border();
    // Empty content gives 0 even when there is an arrow. With content 60 by 16, an arrow 8 by 4,
    // an arrow gap of 2 and borders of 2, the control is 60 + 2 + 8 + 4 = 74 wide and 16 + 4 = 20
    // high. Without an arrow its gap is left out too.
    size->cx = content.cx == 0 ? 0 : content.cx + (arrow.cx ? m_arrowGap + arrow.cx : 0) + border.left + border.right;
    size->cy = content.cy == 0 ? 0 : std::max(content.cy, arrow.cy) + border.top + border.bottom;
    return S_OK;
}

HRESULT CFqComboButton::ArrangeParts()
{
    // Under a lock nothing is computed and the old rectangles stay. The flag makes the lock
    // message or the next paint catch up.
    if (CheckLocked()) {
        m_arrangePending = TRUE;
        return S_OK;
    }
    RECT c = GetClientRect();
    SIZE content, text, texture, arrow;
    CalcSizeInside(-1, -1, &content, &text, &texture, &arrow);
    // The arrow takes a full-height strip at the right edge, and the button part gets the rest
    // plus the overlap. In a client area 100 wide, with an arrow of 8, a right border of 2 and an
    // overlap of 1, the arrow area runs from 90 to 100 and the button area from 0 to 91.
    m_arrowArea = RECT{c.right - arrow.cx, c.top, c.right, c.bottom};
    const RECT &border = m_face.Border();
    const int gap = m_face.gap;
    m_arrowArea.left -= border.right;
    m_buttonArea = RECT{c.left, c.top, m_arrowArea.left + m_partOverlap, c.bottom};
    RECT block = Offset(PlaceBox(m_buttonArea, content, kAnchorCenter), border.left, 0);
    m_arrowRect = Offset(PlaceBox(m_arrowArea, arrow, kAnchorCenter), -border.right, 0);
    const bool hasText = m_face.TextPart(0) != nullptr, hasTexture = m_face.ImagePart(0) != nullptr;
    // The leading part is placed against the content block and the other one follows from its
    // edge. With the image on the left ending at 33 and a gap of 3, the text starts at 36. Without
    // a leading part no gap is added. An unknown relation leaves both rectangles as they were.
    switch (m_face.relation) {
    case FQTIR_IMAGE_ABOVE:
        m_textureRect = PlaceBox(block, texture, kAnchorTopHCenter);
        m_textRect = BelowCentre(MidOf(m_textureRect.left, m_textureRect.right),
                                 m_textureRect.bottom + (hasTexture ? gap : 0), text);
        break;
    case FQTIR_IMAGE_BELOW:
        m_textRect = PlaceBox(block, text, kAnchorTopHCenter);
        m_textureRect = BelowCentre(MidOf(m_textRect.left, m_textRect.right),
                                    m_textRect.bottom + (hasText ? gap : 0), texture);
        break;
    case FQTIR_IMAGE_LEFT:
        m_textureRect = PlaceBox(block, texture, kAnchorLeftVCenter);
        m_textRect = RightOfMiddle(m_textureRect.right + (hasTexture ? gap : 0),
                                   MidOf(m_textureRect.top, m_textureRect.bottom), text);
        break;
    case FQTIR_IMAGE_RIGHT:
        m_textRect = PlaceBox(block, text, kAnchorLeftVCenter);
        m_textureRect = RightOfMiddle(m_textRect.right + (hasText ? gap : 0),
                                      MidOf(m_textRect.top, m_textRect.bottom), texture);
        break;
    default:
        break;
    }
    return S_OK;
}

void CFqComboButton::OnPaint(tagBaseArg *record)
{
    // Catches up on an arrangement put off by a lock, so that the drawing below uses current
    // rectangles.
    if (m_arrangePending && !CheckLocked()) {
        ArrangeParts();
        m_arrangePending = FALSE;
    }
    // A record shorter than tagPaintArg has no canvas to read, so its size is checked before the
    // cast.
    if (record->dwSize < sizeof(tagPaintArg))
        return;
    UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<const tagPaintArg *>(record)->hCanvas);
    if (!canvas)
        return;
    // A pushed part is drawn one pixel down and to the right. Text and image move with the button
    // part and the arrow moves by its own bit; the stored rectangles are not changed.
    const int buttonShift = (m_state & FQCOMBO_BUTTON_PUSHED) ? 1 : 0;
    const int arrowShift = (m_state & FQCOMBO_ARROW_PUSHED) ? 1 : 0;
    if (IFqDraw *texture = m_face.ImagePart(0); texture && !m_face.textureHidden) {
        RECT r = Offset(m_textureRect, buttonShift, buttonShift);
        texture->Draw(canvas, &r);
    }
    if (IFqFontString *text = m_face.TextPart(0); text && !m_face.textHidden) {
        RECT r = Offset(m_textRect, buttonShift, buttonShift);
        text->Draw(canvas, &r);
    }
    if (m_arrowPart) {
        RECT r = Offset(m_arrowRect, arrowShift, arrowShift);
        m_arrowPart->Draw(canvas, &r);
    }
}

void CFqComboButton::OnEraseBackground(tagBaseArg *record)
{
    if (record->dwSize < sizeof(tagPaintArg))
        return;
    UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<const tagPaintArg *>(record)->hCanvas);
    if (!canvas)
        return;
    auto draw = [canvas](CFqStateBlend &blend, RECT rect) {
        atl::CComQIPtr<IFqDraw> shown(blend.GetBlend());
        // A blend without a current draw is skipped, so a part with no background bound for its
        // state shows the control's background.
        if (shown && blend.GetCurrent())
            shown->Draw(canvas, &rect);
    };
    // The order matters: the control's background lies under both parts, and the button part comes
    // last, so it covers the arrow's background in the shared column.
    draw(m_stateBlend, GetClientRect());
    draw(m_arrowBlend, m_arrowArea);
    draw(m_buttonBlend, m_buttonArea);
}

// ---- properties

HRESULT CFqComboButton::get_text(BSTR *text)
{
    if (!m_face.TextPart(0)) {
        LogControlAssert(L"CFqComboButton::get_text| 冇Text");
        return E_FAIL;
    }
    return m_face.GetText(0, text);
}

HRESULT CFqComboButton::put_text(BSTR text)
{
    // The text part is created on first use. The arrangement comes after the text is set because
    // it measures the new string; if setting fails, the rectangles stay as they were.
    if (FAILED(m_face.EnsureTextPart(0)))
        return E_FAIL;
    InvalidateAutoSize();
    if (FAILED(m_face.SetText(0, text)))
        return E_FAIL;
    ArrangeParts();
    return S_OK;
}

HRESULT CFqComboButton::get_font(IFqFont **font) { return m_face.GetFont(font); }

HRESULT CFqComboButton::put_font(IFqFont *font)
{
    if (FAILED(m_face.EnsureTextPart(0)))
        return E_FAIL;
    InvalidateAutoSize();
    return m_face.TextPart(0)->put_font(font);
}

HRESULT CFqComboButton::get_clrText(DWORD *color)
{
    return FqGetFromPart(m_face.TextPart(0), &IFqFontString::get_color, color);
}

HRESULT CFqComboButton::put_clrText(DWORD color)
{
    if (FAILED(m_face.EnsureTextPart(0)))
        return E_FAIL;
    // A color doesn't affect any measurement, so neither the auto-size nor the arrangement is
    // touched.
    return m_face.TextPart(0)->put_color(color);
}

HRESULT CFqComboButton::PutTextureFile(IFqTexture *part, BSTR file)
{
    // Shared by the image and the arrow. Only a file that loads causes a new arrangement, but the
    // auto-size is invalidated either way, and every failure is returned as E_FAIL.
    HRESULT hr = part->put_file(file);
    if (SUCCEEDED(hr)) {
        part->put_trans(TRUE);
        ArrangeParts();
    }
    InvalidateAutoSize();
    return FAILED(hr) ? E_FAIL : S_OK;
}

HRESULT CFqComboButton::get_texture(BSTR *file)
{
    if (!m_face.ImagePart(0)) {
        LogControlAssert(L"CFqComboButton::get_texture| 冇Texture");
        return E_FAIL;
    }
    return m_face.GetTextureFile(0, file);
}

HRESULT CFqComboButton::put_texture(BSTR file)
{
    // An image part that isn't a texture counts as missing and is replaced by a new texture. The
    // new part is stored before its file is loaded, so it stays in the face even if loading fails.
    atl::CComQIPtr<IFqTexture> part(m_face.ImagePart(0).p);
    if (!part) {
        if (FAILED(NewTexture(false, &part)))
            return E_FAIL;
        m_face.ImagePart(0) = part;
    }
    return PutTextureFile(part, file);
}

HRESULT CFqComboButton::get_arrow(BSTR *file)
{
    if (!m_arrowPart) {
        LogControlAssert(L"CFqComboButton::get_arrow| 冇Texture");
        return E_FAIL;
    }
    return m_arrowPart->get_file(file);
}

HRESULT CFqComboButton::put_arrow(BSTR file)
{
    // Unlike the image, the arrow texture is created colorized. It is kept for later calls, which
    // only load another file into it.
    if (!m_arrowPart && FAILED(NewTexture(true, &m_arrowPart)))
        return E_FAIL;
    return PutTextureFile(m_arrowPart, file);
}

// Only arrowGap names ArrangeParts and InvalidateAutoSize as its follow-up steps. The relation and
// the internal gap are plain fields, which the next measuring or arranging picks up.
FQ_FIELD_PROPERTY(CFqComboButton, textimagerelation, int, m_face.relation)
FQ_FIELD_PROPERTY(CFqComboButton, internalGap, int, m_face.gap)
FQ_FIELD_PROPERTY(CFqComboButton, arrowGap, int, m_arrowGap, ArrangeParts(), InvalidateAutoSize())
FQ_FIELD_GETTER(CFqComboButton, style, int, m_style)
FQ_FIELD_GETTER(CFqComboButton, textHidden, BOOL, m_face.textHidden)
FQ_FIELD_GETTER(CFqComboButton, textureHidden, BOOL, m_face.textureHidden)

HRESULT CFqComboButton::PutPartBackground(int key, int mask, IFqDraw *draw)
{
    HRESULT hr = SetStateDraw(key, draw, mask);
    // Both parts look their binding up again: the normal key is shared by the parts and the control.
    if (!m_frozen) {
        // Passing m_state with the full mask leaves the state as it is and forces the lookup,
        // because the mask then always touches the part's bits.
        SwitchPartBlend(m_arrowBlend, m_state, kAllBits, FQCOMBO_ARROW_MASK, FQCOMBO_ARROW_PUSHED, FALSE);
        SwitchPartBlend(m_buttonBlend, m_state, kAllBits, FQCOMBO_BUTTON_MASK, FQCOMBO_BUTTON_PUSHED, FALSE);
    }
    InvalidateAutoSize();
    return hr;
}

HRESULT CFqComboButton::get_border(int *l, int *t, int *r, int *b) { return m_face.GetBorder(l, t, r, b); }

HRESULT CFqComboButton::put_border(int left, int top, int right, int bottom)
{
    m_face.PutBorder(left, top, right, bottom);
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqComboButton::put_style(int value)
{
    // The style decides which row takes the button part out of pushed, so the tables are rebuilt
    // when it changes. The current state bits are kept.
    if (value != m_style) {
        m_style = value;
        BuildPartTables();
    }
    return S_OK;
}

HRESULT CFqComboButton::put_textHidden(BOOL value) { return PutHidden(m_face.textHidden, value); }

HRESULT CFqComboButton::put_textureHidden(BOOL value) { return PutHidden(m_face.textureHidden, value); }

HRESULT CFqComboButton::PutHidden(BOOL &flag, BOOL value)
{
    // Only the value 1 hides; any other value, including -1, shows the part again. The arrangement
    // runs even if the flag hasn't changed.
    flag = value == 1;
    InvalidateAutoSize();
    ArrangeParts();
    return S_OK;
}
