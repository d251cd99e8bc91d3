/*
 * Runs a check box or radio button on a finite state machine whose states 0 to 8 are three checks
 * (unchecked, checked, half) in three looks each (normal, highlight, pushed). Mouse messages
 * become inputs, the machine names the target state, and put_state stores it, selects the texture,
 * lays out the parts and reports a changed check to the group and to listeners. Property setters
 * and the space key end in the same put_state, which fails until BuildStateMachine has run. Layout
 * is put off while the control is locked and made up for on a later lock or paint message.
 */
#include "CFqCheckButton.h"

#include <algorithm>
#include <memory>

#include "elements/controls/FqUserActionReport.h"
#include "fq/FqFileApi.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "elements/kit/FqControlAttributes.h"
#include "elements/controls/FqControlSupport.h"

namespace {

const int kDefaultGap = 3;
// Used for the four sides, so CalcSize adds 3 + 3 = 6 to both the width and the height of the
// content.
const int kDefaultMargin = 3;
const int kHitClient = 1;
const int kRowSize = 3; // normal, highlight, pushed
// DT_NOPREFIX draws an ampersand as it is instead of underlining the next letter; DT_END_ELLIPSIS
// ends text that does not fit its rectangle with dots.
const UINT kTextFormat = DT_NOPREFIX | DT_END_ELLIPSIS;

// State machine inputs.
enum : BYTE {
    kInputEnter = 0,
    kInputLeave = 1,
    kInputPress = 2,
    kInputReleaseInside = 3,
    kInputReleaseOutside = 4,
};

// The target stands before the input, so {2, 4, kInputReleaseInside} reads: from state 2 go to 4
// when the button is released inside.
struct StateArc {
    BYTE from, to, input;
};

// Two-state arcs; the last one (checked pushed, released inside) is added by mode.
const StateArc kTwoStateArcs[] = {
    {0, 1, kInputEnter}, {0, 2, kInputPress}, {1, 0, kInputLeave},         {1, 2, kInputPress},
    {2, 0, kInputReleaseOutside}, {2, 4, kInputReleaseInside}, {3, 4, kInputEnter}, {3, 5, kInputPress},
    {4, 3, kInputLeave}, {4, 5, kInputPress}, {5, 3, kInputReleaseOutside},
};
// Taken alone, the release-inside arcs cycle unchecked, half, checked: 2 to 7, 8 to 4, 5 to 1.
// They do not decide a click by themselves, because the button-up case of HandleFrameMsg rewrites
// the target first.
const StateArc kThreeStateArcs[] = {
    {0, 1, kInputEnter}, {0, 2, kInputPress}, {1, 0, kInputLeave}, {1, 2, kInputPress},
    {2, 0, kInputReleaseOutside}, {2, 7, kInputReleaseInside}, {6, 7, kInputEnter}, {6, 8, kInputPress},
    {7, 6, kInputLeave}, {7, 8, kInputPress}, {8, 6, kInputReleaseOutside}, {8, 4, kInputReleaseInside},
    {3, 4, kInputEnter}, {3, 5, kInputPress}, {4, 3, kInputLeave}, {4, 5, kInputPress},
    {5, 3, kInputReleaseOutside}, {5, 1, kInputReleaseInside},
};

// Relies on the half states being consecutive, 6 to 8.
bool IsHalf(int state) { return state >= FQCHECK_HALF_NORMAL && state <= FQCHECK_HALF_PUSHED; }

// Vertically centred box of the height on the centre of [top, bottom).
void CentreVertically(LONG top, LONG bottom, LONG height, RECT *box)
{
    const LONG centre = MidOf(top, bottom);
    box->top = centre - height / 2;
    // Adds back what the division dropped, so an odd height survives. Height 13 on centre 20 gives
    // top 20 - 6 = 14 and bottom 20 + 13 - 6 = 27, again 13 apart.
    box->bottom = centre + height - height / 2;
}

} // namespace

HRESULT OnClickReportMsg(CFqControl &control, IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                         BOOL *continueRoute)
{
    CJvBSTR reportId;
    control.get_reportId(&reportId);
    ReportUserAction(reportId.GetString());
    // Names CFqControl explicitly to rule out virtual dispatch, which could lead back into the
    // FQMSG_LCLICK case that called this function.
    return control.CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

CFqCheckButton::CFqCheckButton()
    : m_gap(kDefaultGap), m_margins{kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin},
      m_imageRect{0, 0, 0, 0}, m_textRect{0, 0, 0, 0}, m_radio(0), m_threeState(0), m_layoutPending(0)
{
}

CFqCheckButton::~CFqCheckButton()
{
    // Releases the same references as Uninit and also the machine, which Uninit keeps, so the
    // state can still be read between the two.
    for (int state = 0; state < FQCHECK_STATE_COUNT; ++state)
        TextureOf(state) = nullptr;
    m_current = nullptr;
    m_text = nullptr;
    m_group = nullptr;
    m_machine = nullptr;
}

atl::CComPtr<IFqTexture> &CFqCheckButton::TextureOf(int state)
{
    // The array order is the state numbering, so both must change together. std::addressof is
    // needed because CComPtr overloads operator& to yield the address of the raw pointer inside.
    // The index is not checked; callers pass 0 to 8. Returning a reference lets them assign to the
    // slot.
    atl::CComPtr<IFqTexture> *slots[FQCHECK_STATE_COUNT] = {
        std::addressof(m_uncheckedNormal), std::addressof(m_uncheckedHighlight), std::addressof(m_uncheckedPushed),
        std::addressof(m_checkedNormal),   std::addressof(m_checkedHighlight),   std::addressof(m_checkedPushed),
        std::addressof(m_halfNormal),      std::addressof(m_halfHighlight),      std::addressof(m_halfPushed)};
    return *slots[state];
}

HRESULT CFqCheckButton::AttachTo(IFqElement *host, IJvData *metadata)
{
    // Has to come before the base call: put_state returns E_FAIL without a machine, so a state or
    // check applied during attaching would be lost.
    BuildStateMachine();
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    put_tabStop(TRUE);
    put_ncHitTest(kHitClient);
    return hr;
}

HRESULT CFqCheckButton::Uninit()
{
    for (int state = 0; state < FQCHECK_STATE_COUNT; ++state)
        TextureOf(state) = nullptr;
    m_current = nullptr;
    m_text = nullptr;
    m_group = nullptr;
    return CFqControl::Uninit();
}

// Builds a new machine for the current m_radio and m_threeState and carries the old state over.
// m_machine is assigned only at the end, once the states, arcs and starting state are in place.
HRESULT CFqCheckButton::BuildStateMachine()
{
    BYTE previous = 0;
    atl::CComPtr<IFqFiniteStateMachine> machine;
    HRESULT hr = RenewStateMachine(m_machine, &previous, &machine);
    if (FAILED(hr))
        return hr;
    // FQCHECK_HALF_NORMAL serves as a count here: the half states come last, so its value 6 is the
    // number of states without them.
    const int states = m_threeState ? FQCHECK_STATE_COUNT : FQCHECK_HALF_NORMAL;
    for (int state = 0; state < states; ++state)
        machine->AddState(static_cast<BYTE>(state));
    if (m_threeState) {
        for (const StateArc &arc : kThreeStateArcs)
            machine->AddTransition(arc.from, arc.to, arc.input);
    } else {
        for (const StateArc &arc : kTwoStateArcs)
            machine->AddTransition(arc.from, arc.to, arc.input);
        // A radio button clicked while checked stays checked.
        machine->AddTransition(FQCHECK_CHECKED_PUSHED,
                               m_radio ? FQCHECK_CHECKED_HIGHLIGHT : FQCHECK_UNCHECKED_HIGHLIGHT, kInputReleaseInside);
        // The two-state machine has no states 6 to 8, so a half state falls back to the unchecked
        // state with the same look: 7 becomes 7 - 6 = 1.
        if (IsHalf(previous))
            previous = static_cast<BYTE>(previous - FQCHECK_HALF_NORMAL);
    }
    // Calls the machine directly and not the control's own put_state, so a rebuild fires no event
    // and triggers no layout.
    machine->put_state(previous);
    m_machine = machine;
    return S_OK;
}

int CFqCheckButton::CurrentState()
{
    // Without a machine the answer is 0, which is also the real unchecked normal state. Callers
    // that must tell the two apart test m_machine themselves.
    BYTE state = 0;
    if (m_machine)
        m_machine->get_state(&state);
    return state;
}

// Folds the three looks of a check into one value. put_state compares these values, so hovering
// from 0 to 1 does not count as a change.
int CFqCheckButton::CheckOf(int state) const
{
    if (state >= FQCHECK_CHECKED_NORMAL && state <= FQCHECK_CHECKED_PUSHED)
        return FQCHECK_ON;
    if (IsHalf(state))
        return FQCHECK_HALF;
    return FQCHECK_OFF;
}

// Only asks the machine and does not move it; the caller moves it through put_state, which leaves
// room to veto or rewrite the target. FALSE means no arc and leaves *target alone: in state 1 a
// release without a press has none and is ignored.
BOOL CFqCheckButton::QueryInput(BYTE input, int *target)
{
    if (!m_machine)
        return FALSE;
    BOOL exists = FALSE;
    BYTE next = 0;
    if (FAILED(m_machine->QueryTransition(input, &exists, &next)) || !exists)
        return FALSE;
    *target = next;
    return TRUE;
}

HRESULT CFqCheckButton::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    struct TextureAttribute {
        LPCWSTR name;
        int state;
    };
    const TextureAttribute textures[] = {
        {L"uncheckedNormalTexture", FQCHECK_UNCHECKED_NORMAL}, {L"uncheckedHighlightTexture", FQCHECK_UNCHECKED_HIGHLIGHT},
        {L"uncheckedPushedTexture", FQCHECK_UNCHECKED_PUSHED}, {L"checkedNormalTexture", FQCHECK_CHECKED_NORMAL},
        {L"checkedHighlightTexture", FQCHECK_CHECKED_HIGHLIGHT}, {L"checkedPushedTexture", FQCHECK_CHECKED_PUSHED},
        {L"halfcheckedNormalTexture", FQCHECK_HALF_NORMAL},    {L"halfcheckedHighlightTexture", FQCHECK_HALF_HIGHLIGHT},
        {L"halfcheckedPushedTexture", FQCHECK_HALF_PUSHED},
    };
    FqAttributeReader read(node);
    for (const TextureAttribute &attribute : textures)
        read.Text(attribute.name, [this, &attribute](BSTR file) { PutStateTexture(attribute.state, file); });
    // The mode has to be known before state and check, since put_state refuses half states until
    // threeState is on. If both modes are requested, radio wins, because put_threeState then fails
    // and its result is dropped.
    read.Bool(L"radio", [this](BOOL v) { put_radio(v); });
    read.Bool(L"threeState", [this](BOOL v) { put_threeState(v); });
    // Read before font and clrText because the first of the three creates the text object, and
    // only put_text asks for kTextFormat.
    read.Text(L"text", [this](BSTR v) { put_text(v); });
    read.Enum(L"state", [this](int v) { put_state(v); });
    read.Font(L"font", [this](IFqFont *v) { put_font(v); });
    // Comes after state, so it prevails when both are given: state 4 followed by check off ends in
    // 0.
    read.Bool(L"check", [this](BOOL v) { put_check(v); });
    read.Color(L"clrText", [this](DWORD v) { put_clrText(v); });
    return S_OK;
}

HRESULT CFqCheckButton::PutStateTexture(int state, BSTR file)
{
    atl::CComPtr<IFqTexture> &slot = TextureOf(state);
    // The texture object is created on first use and then kept, so a later file change reaches it
    // through m_current as well.
    if (!slot) {
        atl::CComPtr<IFqTexture> texture;
        HRESULT hr = Util::Fq::CreateObject(IID_IFqTexture, texture);
        if (FAILED(hr) || !texture)
            return FAILED(hr) ? hr : E_FAIL;
        texture->put_trans(TRUE);
        slot = texture;
    }
    HRESULT hr = slot->put_file(file);
    // A slot filled just now is not yet known to m_current, so the current state's texture is
    // picked up here. The m_machine test matters because CurrentState also returns 0 when there is
    // none.
    if (m_machine && CurrentState() == state)
        m_current = slot;
    // Parts are measured by the largest texture, so a new file for a state that is not showing can
    // still change the size.
    InvalidateAutoSize();
    LayoutParts();
    return hr;
}

// Defines a getter that only reports E_NOTIMPL and a setter that differs from its siblings by the
// state alone.
#define FQ_CHECK_TEXTURE(name, state)                                                                               \
    HRESULT CFqCheckButton::get_##name(BSTR *) { return E_NOTIMPL; }                                                \
    HRESULT CFqCheckButton::put_##name(BSTR file) { return PutStateTexture(state, file); }
FQ_CHECK_TEXTURE(uncheckedNormalTexture, FQCHECK_UNCHECKED_NORMAL)
FQ_CHECK_TEXTURE(uncheckedHighlightTexture, FQCHECK_UNCHECKED_HIGHLIGHT)
FQ_CHECK_TEXTURE(uncheckedPushedTexture, FQCHECK_UNCHECKED_PUSHED)
FQ_CHECK_TEXTURE(checkedNormalTexture, FQCHECK_CHECKED_NORMAL)
FQ_CHECK_TEXTURE(checkedHighlightTexture, FQCHECK_CHECKED_HIGHLIGHT)
FQ_CHECK_TEXTURE(checkedPushedTexture, FQCHECK_CHECKED_PUSHED)
FQ_CHECK_TEXTURE(halfcheckedNormalTexture, FQCHECK_HALF_NORMAL)
FQ_CHECK_TEXTURE(halfcheckedHighlightTexture, FQCHECK_HALF_HIGHLIGHT)
FQ_CHECK_TEXTURE(halfcheckedPushedTexture, FQCHECK_HALF_PUSHED)
#undef FQ_CHECK_TEXTURE

HRESULT CFqCheckButton::get_radio(BOOL *radio)
{
    if (!radio)
        return E_INVALIDARG;
    *radio = m_radio;
    return S_OK;
}

HRESULT CFqCheckButton::put_radio(BOOL radio)
{
    // Radio and three-state exclude each other, and put_threeState has the matching test. To
    // switch from one to the other, turn the first off before turning the second on.
    if (radio && m_threeState)
        return E_FAIL;
    m_radio = radio == 1;
    // The arc for a release in state 5 depends on m_radio, so the machine must be rebuilt for the
    // flag to take effect.
    return BuildStateMachine();
}

HRESULT CFqCheckButton::get_threeState(BOOL *threeState)
{
    if (!threeState)
        return E_INVALIDARG;
    *threeState = m_threeState;
    return S_OK;
}

HRESULT CFqCheckButton::put_threeState(BOOL threeState)
{
    if (threeState && m_radio)
        return E_FAIL;
    m_threeState = threeState == 1;
    return BuildStateMachine();
}

// Creates the text object on demand. withFormat matters only for the call that creates it; later
// calls return at once.
HRESULT CFqCheckButton::EnsureText(bool withFormat)
{
    if (m_text)
        return S_OK;
    atl::CComPtr<IFqFontString> text;
    if (!CreateFontStringElement(&text) || !text)
        return E_FAIL;
    if (withFormat)
        text->put_format(kTextFormat);
    m_text = text;
    return S_OK;
}

HRESULT CFqCheckButton::get_text(BSTR *)
{
    return E_NOTIMPL;
}

HRESULT CFqCheckButton::put_text(BSTR text)
{
    if (FAILED(EnsureText(true)))
        return E_FAIL;
    HRESULT hr = m_text->put_text(text);
    InvalidateAutoSize();
    LayoutParts();
    return hr;
}

HRESULT CFqCheckButton::get_font(IFqFont **font) { return FqGetFromPart(m_text, &IFqFontString::get_font, font); }

HRESULT CFqCheckButton::put_font(IFqFont *font)
{
    EnsureText(false);
    if (!m_text)
        return E_FAIL;
    InvalidateAutoSize();
    return m_text->put_font(font);
}

HRESULT CFqCheckButton::get_clrText(DWORD *color)
{
    if (!m_text)
        return E_FAIL;
    return m_text->get_color(color);
}

HRESULT CFqCheckButton::put_clrText(DWORD color)
{
    // Creates the text object if necessary, so a colour set before any text is kept. Colour does
    // not affect the size, so no layout follows.
    EnsureText(false);
    if (!m_text)
        return E_FAIL;
    return m_text->put_color(color);
}

HRESULT CFqCheckButton::get_state(BYTE *state)
{
    if (!state)
        return E_INVALIDARG;
    // Fails without a machine, whereas get_check reports FQCHECK_OFF in that case.
    if (!m_machine)
        return E_FAIL;
    return m_machine->get_state(state);
}

// The one place where the control changes state, whether by mouse, key or property. It does not
// repaint: HandleFrameMsg and PutCheckable call Invalidate afterwards.
HRESULT CFqCheckButton::put_state(int state)
{
    if (state < 0 || state >= FQCHECK_STATE_COUNT || (IsHalf(state) && !m_threeState))
        return E_INVALIDARG;
    if (!m_machine)
        return E_FAIL;
    // Must be read before the machine is overwritten, or before and after would be equal and no
    // change would be reported.
    const int before = CheckOf(CurrentState());
    HRESULT hr = m_machine->put_state(static_cast<BYTE>(state));
    if (FAILED(hr))
        return hr;
    const int after = CheckOf(state);
    m_current = TextureOf(state);
    LayoutParts();
    // True only when the check itself differs: 2 to 4 goes from off to on and is reported, 5 to 4
    // stays on and is not.
    if (before != after) {
        atl::CComPtr<IJvData> bag = NewEventBag();
        if (m_group) {
            atl::CComPtr<IFqMutexLogic> group = m_group; // the group may let go of this member meanwhile
            // The machine already holds the new state, so a group that asks back through
            // GetCheckable gets the new check. The group is told before the control's own event
            // fires.
            group->OnCheckChanged(GetSelfCheckable(), after);
        }
        if (m_threeState) {
            if (bag) {
                Util::Metadata::Put(bag, L"cLastChecked", static_cast<char>(before));
                Util::Metadata::Put(bag, L"cChecked", static_cast<char>(after));
            }
            FireEvent(FQEVT_CHECKSTATECHANGED, bag);
        } else {
            if (bag)
                Util::Metadata::PutBOOL(bag, L"bChecked", after);
            FireEvent(FQEVT_CHECKCHANGED, bag);
        }
    }
    return S_OK;
}

HRESULT CFqCheckButton::GetCheckable(int *check) { return get_check(check); }

HRESULT CFqCheckButton::PutCheckable(int check)
{
    HRESULT hr = put_check(check);
    // Needed because put_check and put_state leave repainting to their caller.
    Invalidate(nullptr);
    return hr;
}

HRESULT CFqCheckButton::get_check(int *check)
{
    if (!check)
        return E_INVALIDARG;
    *check = m_machine ? CheckOf(CurrentState()) : FQCHECK_OFF;
    return S_OK;
}

HRESULT CFqCheckButton::put_check(int check)
{
    // Starting value for whatever the tests below do not catch, including FQCHECK_HALF without
    // three-state mode. The target has the normal look in each case, so turning on a hovered
    // button takes it from 1 to 3, not to 4.
    int state = FQCHECK_CHECKED_NORMAL;
    if (check == FQCHECK_OFF)
        state = FQCHECK_UNCHECKED_NORMAL;
    else if (check == FQCHECK_HALF && m_threeState)
        state = FQCHECK_HALF_NORMAL;
    return put_state(state);
}

HRESULT CFqCheckButton::SetCheckGroup(IFqMutexLogic *group)
{
    // Null is accepted and detaches the control: put_state then skips the notification.
    m_group = group;
    return S_OK;
}

// Asks listeners for permission. bChecked carries the check as it is before the change, and a
// listener refuses by setting bContinue to FALSE. Without a bag nobody can refuse and the answer
// is TRUE.
BOOL CFqCheckButton::BeforeCheckChange()
{
    atl::CComPtr<IJvData> bag = NewEventBag();
    int check = FQCHECK_OFF;
    get_check(&check);
    if (bag) {
        Util::Metadata::PutBOOL(bag, L"bContinue", TRUE);
        Util::Metadata::PutBOOL(bag, L"bChecked", check);
    }
    FireEvent(FQEVT_BEFORECHECKCHANGE, bag);
    BOOL go = TRUE;
    if (bag)
        Util::Metadata::GetBOOL(bag, L"bContinue", &go);
    return go != 0;
}

HRESULT CFqCheckButton::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                       BOOL *continueRoute)
{
    // Messages for another frame go straight to the base, so the switch below handles only the
    // control's own.
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    int next = 0;
    switch (record->dwMsgId) {
    case FQMSG_MOUSEENTER:
    case FQMSG_MOUSELEAVE:
    case FQMSG_LBUTTONDOWN: {
        const BYTE input = record->dwMsgId == FQMSG_MOUSEENTER   ? kInputEnter
                           : record->dwMsgId == FQMSG_MOUSELEAVE ? kInputLeave
                                                                 : kInputPress;
        // The pushed states have no arc for enter or leave, so dragging out with the button held
        // keeps the pushed look until the release.
        if (QueryInput(input, &next)) {
            put_state(next);
            Invalidate(nullptr);
        }
        if (handled)
            *handled = FALSE;
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    }
    case FQMSG_LBUTTONUP: {
        const tagMouseArg *mouse = reinterpret_cast<const tagMouseArg *>(record);
        POINT point = {mouse->x, mouse->y};
        // The record holds screen coordinates while the rectangle is in client coordinates, so the
        // point is converted before the test.
        Util::Fq::ScreenPoint2ClientPoint(GetSelfFrame(), point);
        RECT client = GetClientRect();
        if (!PtInRect(&client, point)) {
            // Releasing outside abandons the click: 2 returns to 0 and 5 to 3. The check stays the
            // same, so listeners are neither asked nor notified.
            if (QueryInput(kInputReleaseOutside, &next)) {
                put_state(next);
                Invalidate(nullptr);
            }
        } else if (QueryInput(kInputReleaseInside, &next)) {
            // Keeps a click from ending in half, whatever the arcs say. From 2 the arc gives 7,
            // which becomes 7 - 6 + 3 = 4, checked; a press on half, state 8, becomes 8 - 6 = 2,
            // unchecked. Half can be set only through the properties.
            if (m_threeState) {
                const int current = CurrentState();
                if (IsHalf(current))
                    next = current - FQCHECK_HALF_NORMAL;
                else if (IsHalf(next))
                    next = next - FQCHECK_HALF_NORMAL + FQCHECK_CHECKED_NORMAL;
            }
            // Also asked for a checked radio button, although its move from 5 to 4 leaves the
            // check as it is.
            if (!BeforeCheckChange())
                return 1; // cancelled: the pushed look stays, nothing else runs
            put_state(next);
            Invalidate(nullptr);
        }
        if (handled)
            *handled = FALSE;
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    }
    case FQMSG_KEYDOWN:
        if (reinterpret_cast<const tagKeyArg *>(record)->dwVirtualKey == VK_SPACE) {
            // A radio button can only be turned on by key and does not ask listeners first;
            // pressing space again changes no check and fires no event.
            if (m_radio) {
                put_check(FQCHECK_ON);
            } else {
                if (!BeforeCheckChange())
                    return 1;
                int check = FQCHECK_OFF;
                get_check(&check);
                // Half counts as not off, so space clears it, in line with the mouse.
                put_check(check == FQCHECK_OFF ? FQCHECK_ON : FQCHECK_OFF);
            }
            if (handled)
                *handled = TRUE;
            Invalidate(nullptr);
        }
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_LCLICK:
        return OnClickReportMsg(*this, target, record, handled, result, continueRoute);
    case FQMSG_PAINT:
        OnPaintMsg(record);
        // Painting ends here; the message is not passed to the base handler.
        return 0;
    case FQMSG_LOCK:
        if (m_layoutPending && !CheckLocked()) {
            // Cleared before the call because LayoutParts raises it again if it finds the control
            // locked.
            m_layoutPending = 0;
            LayoutParts();
        }
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_SIZECHANGE:
        LayoutParts();
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    default:
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    }
}

void CFqCheckButton::MeasureParts(int widthHint, int heightHint, SIZE *text, SIZE *image, SIZE *content)
{
    *text = m_text ? MeasurePart(m_text, widthHint, heightHint) : SIZE{0, 0};
    *image = SIZE{0, 0};
    // Takes the largest width and height over all states of the mode, so the text does not shift
    // when the state changes. Half textures count only in three-state mode.
    const int textures = m_threeState ? FQCHECK_STATE_COUNT : FQCHECK_HALF_NORMAL;
    for (int state = 0; state < textures; ++state) {
        SIZE size = MeasurePart(TextureOf(state), -1, -1);
        image->cx = std::max(image->cx, size.cx);
        image->cy = std::max(image->cy, size.cy);
    }
    // With text 50 wide and 14 high and an image of 13 by 13, the content is 3 + 50 + 13 = 66 wide
    // and 14 high, and CalcSize makes that 72 by 20.
    content->cx = m_gap + text->cx + image->cx;
    content->cy = std::max(text->cy, image->cy);
}

HRESULT CFqCheckButton::CalcSize(int widthHint, int heightHint, SIZE *size)
{
    if (!size)
        return E_POINTER;
    SIZE text, image, content;
    MeasureParts(widthHint, heightHint, &text, &image, &content);
    size->cx = content.cx + m_margins.left + m_margins.right;
    size->cy = content.cy + m_margins.top + m_margins.bottom;
    return S_OK;
}

void CFqCheckButton::LayoutParts()
{
    // Only notes the request while locked; the FQMSG_LOCK and paint handlers carry it out once the
    // lock is gone.
    if (CheckLocked()) {
        m_layoutPending = 1;
        return;
    }
    RECT client = GetClientRect();
    RECT inner = {client.left + m_margins.left, client.top + m_margins.top, client.right - m_margins.right,
                  client.bottom - m_margins.bottom};
    SIZE text, image, content;
    MeasureParts(-1, -1, &text, &image, &content);
    RECT box = {inner.left, 0, inner.left + content.cx, 0};
    CentreVertically(inner.top, inner.bottom, content.cy, &box);
    m_imageRect = RECT{box.left, 0, box.left + image.cx, 0};
    CentreVertically(box.top, box.bottom, image.cy, &m_imageRect);
    // The gap is left out when the current state has no texture. With the sizes from MeasureParts'
    // example and a client area 100 wide, the image spans 3 to 16 and the text 16 + 3 = 19 to 69.
    const LONG textLeft = m_imageRect.right + (m_current ? m_gap : 0);
    m_textRect = RECT{textLeft, 0, textLeft + text.cx, 0};
    CentreVertically(m_imageRect.top, m_imageRect.bottom, text.cy, &m_textRect);
    m_textRect.left = std::max(m_textRect.left, inner.left);
    // Cuts long text at the margin: 100 wide in that client area would end at 119 and is held to
    // 97, where the ellipsis format takes over.
    m_textRect.right = std::min(m_textRect.right, inner.right);
}

void CFqCheckButton::OnPaintMsg(tagBaseArg *record)
{
    // Catches up on a postponed layout before drawing, so the parts are not painted at outdated
    // positions.
    if (m_layoutPending && !CheckLocked()) {
        m_layoutPending = 0;
        LayoutParts();
    }
    // The record must be large enough for a tagPaintArg before hCanvas may be read through the
    // cast.
    if (record->dwSize < sizeof(tagPaintArg))
        return;
    HANDLE canvas = reinterpret_cast<const tagPaintArg *>(record)->hCanvas;
    if (!canvas)
        return;
    if (m_current) {
        BOOL colorize = FALSE;
        m_current->get_colorize(&colorize);
        // Checked on each paint because m_current changes with the state; the setter runs only if
        // the flag is still off.
        if (!colorize)
            m_current->put_colorize(TRUE);
        m_current->Draw(reinterpret_cast<UINT_PTR>(canvas), &m_imageRect);
    }
    // Drawn after the image, so the text lies on top where the two overlap.
    if (m_text)
        m_text->Draw(reinterpret_cast<UINT_PTR>(canvas), &m_textRect);
}
