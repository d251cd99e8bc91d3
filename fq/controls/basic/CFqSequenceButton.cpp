/*
 * Runs a push button whose look follows a three-state machine. Mouse messages reach
 * HandleFrameMsg, FollowArc asks the machine for an arc, and put_state stores the new state and
 * applies its background, frames and text colour. A timer then steps through the frames of the
 * highlight or pushed sequence, reading the state anew at each tick. Property setters mostly store
 * a value and mark the layout as pending, and the next paint message arranges the text once before
 * drawing it. The machine must exist before put_state can succeed, so AttachTo builds it first.
 */
#include "CFqSequenceButton.h"

#include <algorithm>
#include <cwchar>

#include "elements/controls/FqUserActionReport.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "elements/kit/FqControlAttributes.h"
#include "elements/controls/FqControlSupport.h"
#include "draw/CFqFontString.h"

namespace {

const RECT kDefaultBorder = {5, 3, 5, 3};
const POINT kDefaultSinkage = {1, 1};
const int kAlignCenter = 2;
const int kHitClient = 1;
// One timer id is enough because a single sequence plays at a time.
const UINT kAnimationTimer = 0;
const UINT kSequenceMs = 1000;
const UINT kLastFrameMs = 500;
const BYTE kAnchorLeftVCenter = 33, kAnchorCenter = 48;
// Indexes into m_sequences, not state values: state 1 plays sequence 0 and state 2 plays sequence
// 1.
const int kHighlightSequence = 0, kPushedSequence = 1;
// Text formats of a new part: centred, then single line with an ellipsis; "prefix" off adds DT_NOPREFIX.
const UINT kFormatCentre = DT_CENTER;
const UINT kFormatForText = DT_SINGLELINE | DT_END_ELLIPSIS;
const UINT kFormatForFont = DT_END_ELLIPSIS;

// The action is a frame message id kept in a byte; FollowArc narrows the incoming message the same
// way, so the two compare equal.
struct MachineArc {
    BYTE from, to, action;
};
// There is no arc from normal to pushed, and none for the mouse leaving while pushed. Enter, down,
// leave, up therefore gives states 1, 2, 2, 1.
const MachineArc kArcs[] = {
    {FQSEQ_NORMAL, FQSEQ_HIGHLIGHT, FQMSG_MOUSEENTER},
    {FQSEQ_HIGHLIGHT, FQSEQ_NORMAL, FQMSG_MOUSELEAVE},
    {FQSEQ_HIGHLIGHT, FQSEQ_PUSHED, FQMSG_LBUTTONDOWN},
    {FQSEQ_PUSHED, FQSEQ_HIGHLIGHT, FQMSG_LBUTTONUP},
};

// Needs a count of at least 2, since 1 would divide by zero; callers test this first. The division
// drops the remainder: 5 frames give 250 ms, 4 give 333 ms.
UINT FrameInterval(int count) { return kSequenceMs / static_cast<UINT>(count - 1); }

} // namespace

CFqSequenceButton::CFqSequenceButton()
    : m_textRect{0, 0, 0, 0}, m_colors{0, 0, 0}, m_sinkage(kDefaultSinkage), m_frameIndex(0),
      m_horizontalAlignment(kAlignCenter), m_border(kDefaultBorder), m_textHidden(FALSE), m_textInching{0, 0},
      m_arrangePending(FALSE), m_prefix(TRUE)
{
    // The timer calls identify this button by the sink together with the timer id, so it is
    // created before any state can start a sequence.
    m_animationSink.Create(this, &CFqSequenceButton::OnAnimationTick);
}

CFqSequenceButton::~CFqSequenceButton()
{
    // Must come before the sink is cleared, because StopAnimation needs the sink to find the timer
    // it erases.
    StopAnimation();
    m_animationSink.Clear(); // a tick already queued does nothing
    m_machine = nullptr;
    m_textPart = nullptr;
    m_normalBackdrop = nullptr;
}

// Sets up a machine with the three states and the mouse arcs, carrying over the state handed back
// in "previous", which starts as normal.
HRESULT CFqSequenceButton::BuildStateMachine()
{
    BYTE previous = FQSEQ_NORMAL;
    atl::CComPtr<IFqFiniteStateMachine> machine;
    HRESULT hr = RenewStateMachine(m_machine, &previous, &machine);
    if (FAILED(hr))
        return hr;
    for (BYTE state : {FQSEQ_NORMAL, FQSEQ_HIGHLIGHT, FQSEQ_PUSHED})
        machine->AddState(state);
    for (const MachineArc &arc : kArcs)
        machine->AddTransition(arc.from, arc.to, arc.action);
    // The state is set after the states are added, so that it names one the machine knows.
    machine->put_state(previous);
    m_machine = machine;
    return S_OK;
}

// Falls back to normal when there is no machine, so measuring, colouring and ticks also work
// before AttachTo and after Uninit. get_state reports an error in that case instead.
int CFqSequenceButton::CurrentState()
{
    BYTE state = FQSEQ_NORMAL;
    if (m_machine)
        m_machine->get_state(&state);
    return state;
}

HRESULT CFqSequenceButton::AttachTo(IFqElement *host, IJvData *metadata)
{
    // put_state below fails without a machine, so this comes first. The base class result is
    // returned, but the steps after it run even when it is a failure.
    BuildStateMachine();
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    put_state(FQSEQ_NORMAL);
    put_ncHitTest(kHitClient);
    Rearrange();
    return hr;
}

HRESULT CFqSequenceButton::Uninit()
{
    // The timer goes first, so that it is not left running for frames that are about to be
    // released. Expressions and counts survive here; only the frames are dropped, which lets
    // BuildFrames load them again later.
    StopAnimation();
    m_machine = nullptr;
    m_textPart = nullptr;
    m_normalBackdrop = nullptr;
    for (Sequence &sequence : m_sequences)
        sequence.frames.clear();
    return CFqControl::Uninit();
}

HRESULT CFqSequenceButton::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Text(L"text", [this](BSTR v) { put_text(v); });
    const LPCWSTR colors[] = {L"normalColor", L"highlightColor", L"pushedColor"};
    // The array index is the state value. Normal is read first because PutColor copies it to
    // states that have no colour yet; the other two attributes then overwrite that copy when
    // present.
    for (int state = FQSEQ_NORMAL; state <= FQSEQ_PUSHED; ++state)
        read.Color(colors[state], [this, state](DWORD v) { PutColor(state, v); });
    read.Font(L"font", [this](IFqFont *v) { put_font(v); });
    read.Point(L"textSinkageOffset", [this](POINT v) { put_textSinkageOffset(v.x, v.y); });
    read.Bool(L"textHidden", [this](BOOL v) { put_textHidden(v); });
    read.Point(L"textInching", m_textInching);
    read.Text(L"normalBackdropImage", [this](BSTR v) { put_normalBackdropImage(v); });
    read.Text(L"highlightBackdropImageExpression", [this](BSTR v) { PutExpression(kHighlightSequence, v); });
    read.Int(L"highlightBackdropSequenceCount", [this](int v) { PutCount(kHighlightSequence, v); });
    read.Text(L"pushedBackdropImageExpression", [this](BSTR v) { PutExpression(kPushedSequence, v); });
    read.Int(L"pushedBackdropSequenceCount", [this](int v) { PutCount(kPushedSequence, v); });
    // Read after the sequence attributes, because StartSequence does nothing while a sequence has
    // no frames.
    read.Enum(L"state", [this](int v) { put_state(v); });
    read.Rect(L"border", m_border);
    read.Enum(L"horizontalAlignment", [this](int v) { put_horizontalAlignment(v); });
    read.Bool(L"defaultButton", [this](BOOL v) { put_defaultButton(v); });
    read.Bool(L"prefix", [this](BOOL v) { put_prefix(v); });
    return S_OK;
}

// ---- state and frames

void CFqSequenceButton::ShowBackground(IFqDraw *draw) { CFqFrame::put_background(draw); }

void CFqSequenceButton::StopAnimation()
{
    if (m_animationSink)
        FqLayoutTimers().Erase(m_animationSink, kAnimationTimer);
}

// With several frames the first one appears at the first tick, so the old background stays for one
// interval, 250 ms for a count of 5. A single frame is shown at once without a timer, and an empty
// sequence leaves the background as it is.
void CFqSequenceButton::StartSequence(Sequence &sequence)
{
    if (sequence.frames.empty())
        return;
    if (sequence.count > 1) {
        m_frameIndex = 1;
        FqLayoutTimers().SetInterval(FrameInterval(sequence.count), m_animationSink, kAnimationTimer);
    } else {
        ShowBackground(sequence.frames.front());
        m_frameIndex = 0;
    }
}

HRESULT CFqSequenceButton::put_state(int state)
{
    // The range check also protects the array accesses below, where the state selects a colour and
    // a sequence.
    if (state < FQSEQ_NORMAL || state > FQSEQ_PUSHED) {
        LogControlAssert(L"CFqSequenceButton::put_state| 参数错误");
        return E_INVALIDARG;
    }
    if (!m_machine) {
        LogControlAssert(L"CFqSequenceButton::put_state| 冇状态机");
        return E_FAIL;
    }
    m_machine->put_state(static_cast<BYTE>(state));
    if (state == FQSEQ_NORMAL) {
        ShowBackground(m_normalBackdrop);
        m_frameIndex = 0;
        StopAnimation();
    } else {
        StartSequence(m_sequences[state == FQSEQ_HIGHLIGHT ? kHighlightSequence : kPushedSequence]);
    }
    if (m_textPart) {
        m_textPart->SetState(state);
        m_textPart->put_color(ColorRefToARGB(m_colors[state]));
    }
    Rearrange();
    return S_OK;
}

HRESULT CFqSequenceButton::get_state(BYTE *state)
{
    if (!state)
        return E_POINTER;
    if (!m_machine) {
        LogControlAssert(L"CFqSequenceButton::get_state| 冇状态机");
        return E_FAIL;
    }
    return m_machine->get_state(state);
}

// Shows frame m_frameIndex, counted from 1, and schedules the next tick. With a count of 5, ticks
// at index 1 to 4 each set 250 ms, index 5 sets 500 ms, and the index then becomes 6 and wraps to
// 1.
void CFqSequenceButton::OnAnimationTick(UINT)
{
    const int state = CurrentState();
    if (state != FQSEQ_HIGHLIGHT && state != FQSEQ_PUSHED)
        return;
    Sequence &sequence = m_sequences[state == FQSEQ_HIGHLIGHT ? kHighlightSequence : kPushedSequence];
    if (sequence.frames.empty())
        return;
    // The second test covers textures that could not be created. With a count of 5 but 4 frames,
    // index 5 wraps to 1 instead of reading past the end.
    if (m_frameIndex > sequence.count || m_frameIndex - 1 >= static_cast<int>(sequence.frames.size()))
        m_frameIndex = 1;
    // The timer is set again on each tick because the last frame lasts longer than the others.
    // With a count of 1 neither branch below sets it, so a timer left over from the previous state
    // ends here.
    StopAnimation();
    if (m_frameIndex == sequence.count)
        FqLayoutTimers().SetInterval(kLastFrameMs, m_animationSink, kAnimationTimer);
    else if (sequence.count >= 2)
        FqLayoutTimers().SetInterval(FrameInterval(sequence.count), m_animationSink, kAnimationTimer);
    // Index 0 means a single frame that StartSequence has already shown.
    if (m_frameIndex > 0)
        ShowBackground(sequence.frames[m_frameIndex - 1]);
    ++m_frameIndex;
    Invalidate(nullptr);
}

// Both PutExpression and PutCount call this, so the attributes may arrive in either order: the
// first call returns early and the second loads the textures. Once frames exist, a changed
// expression or count does not reload them until Uninit has cleared them.
void CFqSequenceButton::BuildFrames(Sequence &sequence)
{
    if (sequence.expression.Length() == 0 || sequence.count <= 0 || !sequence.frames.empty())
        return;
    // Every '#' becomes the frame number.
    std::wstring pattern;
    // The result is a printf-style pattern, which is why a percent sign must be doubled.
    // "a50%_#.png" becomes "a50%%_%d.png", and frame 1 is then "a50%_1.png".
    for (const wchar_t *c = sequence.expression; *c; ++c) {
        if (*c == L'#')
            pattern += L"%d";
        else if (*c == L'%')
            pattern += L"%%"; // a literal percent sign stays one
        else
            pattern += *c;
    }
    for (int i = 1; i <= sequence.count; ++i) {
        atl::CComPtr<IFqTexture> texture;
        // A texture that cannot be created is skipped, so the list can be shorter than the count
        // and later frames move down one place.
        if (FAILED(Util::Fq::CreateObject(IID_IFqTexture, texture)) ||
            !texture)
            continue;
        texture->put_trans(TRUE);
        CJvStringW file;
        // The number is passed four times so that up to four '#' in one expression each receive
        // it.
        file.Format(pattern.c_str(), i, i, i, i);
        texture->put_file(CJvBSTR(file));
        sequence.frames.push_back(texture);
    }
}

HRESULT CFqSequenceButton::PutExpression(int sequence, BSTR expression)
{
    m_sequences[sequence].expression = static_cast<LPCWSTR>(expression);
    BuildFrames(m_sequences[sequence]);
    return S_OK;
}

HRESULT CFqSequenceButton::GetExpression(int sequence, BSTR *expression)
{
    return CopyText(m_sequences[sequence].expression, expression);
}

HRESULT CFqSequenceButton::PutCount(int sequence, int count)
{
    m_sequences[sequence].count = count;
    BuildFrames(m_sequences[sequence]);
    return S_OK;
}

HRESULT CFqSequenceButton::GetCount(int sequence, int *count)
{
    if (!count)
        return E_POINTER;
    *count = m_sequences[sequence].count;
    return S_OK;
}

HRESULT CFqSequenceButton::put_normalBackdropImage(BSTR file)
{
    // The texture is created once and reused; later calls only give it another file.
    if (!m_normalBackdrop) {
        atl::CComPtr<IFqTexture> texture;
        HRESULT hr = Util::Fq::CreateObject(IID_IFqTexture, texture);
        if (FAILED(hr) || !texture)
            return E_FAIL;
        texture->put_trans(TRUE);
        m_normalBackdrop = texture;
    }
    HRESULT hr = m_normalBackdrop->put_file(file);
    ShowBackground(m_normalBackdrop);
    Rearrange();
    // CalcSize uses the backdrop's size as a minimum, so a new image can change the button's
    // automatic size.
    InvalidateAutoSize();
    Invalidate(nullptr);
    return hr;
}

HRESULT CFqSequenceButton::get_normalBackdropImage(BSTR *file)
{
    if (!file)
        return E_POINTER;
    *file = nullptr;
    if (m_normalBackdrop)
        m_normalBackdrop->get_file(file);
    return S_OK;
}

// ---- input

BOOL CFqSequenceButton::QueryArc(BYTE action, BYTE *target)
{
    // The target counts only when a machine exists, the query succeeds and the arc exists.
    BOOL exists = FALSE;
    return m_machine && SUCCEEDED(m_machine->QueryTransition(action, &exists, target)) && exists;
}

// A message without an arc from the current state changes nothing and causes no repaint.
void CFqSequenceButton::FollowArc(DWORD message)
{
    BYTE target = 0;
    if (QueryArc(static_cast<BYTE>(message), &target)) {
        put_state(target);
        Invalidate(nullptr);
    }
}

// Handles only messages aimed at the button's own frame; those for another frame, or without a
// target or record, go to the base class.
HRESULT CFqSequenceButton::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                          BOOL *continueRoute)
{
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_MOUSEENTER:
    case FQMSG_MOUSELEAVE:
        FollowArc(record->dwMsgId);
        FireEvent(record->dwMsgId == FQMSG_MOUSEENTER ? FQEVT_MOUSEENTER : FQEVT_MOUSELEAVE, nullptr);
        if (handled)
            *handled = TRUE;
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_LBUTTONDOWN:
        FollowArc(FQMSG_LBUTTONDOWN);
        return S_OK;
    case FQMSG_LBUTTONUP:
        FollowArc(FQMSG_LBUTTONUP);
        if (handled)
            *handled = TRUE;
        return S_OK;
    case FQMSG_LCLICK: {
        // The command comes from the click message, not from the button being released, which only
        // changes the look.
        FireEvent(FQEVT_COMMAND, nullptr);
        CJvBSTR reportId;
        get_reportId(&reportId);
        ReportUserAction(reportId.GetString());
        if (handled)
            *handled = TRUE;
        return S_OK;
    }
    case FQMSG_KEYDOWN:
        if (reinterpret_cast<const tagKeyArg *>(record)->dwVirtualKey == VK_RETURN)
            DoDefaultAction(0);
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_PAINT:
        // However many setters ran since the last paint, the text is arranged once here. Until
        // then GetTextRect still returns the earlier rectangle.
        if (m_arrangePending) {
            ArrangeParts();
            m_arrangePending = FALSE;
        }
        // The size is checked before the record is read as paint arguments, so a shorter record is
        // never read past its end.
        if (m_textPart && !m_textHidden && record->dwSize >= sizeof(tagPaintArg)) {
            UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<const tagPaintArg *>(record)->hCanvas);
            // The inching is applied to a copy; shifting m_textRect itself would move the text
            // further at every paint.
            RECT r = m_textRect;
            OffsetRect(&r, m_textInching.x, m_textInching.y);
            if (canvas)
                m_textPart->Draw(canvas, &r);
        }
        return S_OK;
    case FQMSG_DEFAULTACTION:
        // Fires the same command as a click, but without the user action report.
        FireEvent(FQEVT_COMMAND, nullptr);
        if (handled)
            *handled = TRUE;
        return S_OK;
    case FQMSG_SIZECHANGE:
        Rearrange();
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    default:
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    }
}

// ---- measuring and arranging

HRESULT CFqSequenceButton::CalcSizeInside(int cx, int cy, SIZE *content, SIZE *text, SIZE *background)
{
    // The background size is optional, while the other two are required. Content equals the text
    // alone; CalcSize weighs it against the backdrop.
    if (!content || !text) {
        LogControlAssert(L"CFqSequenceButton::CalcSizeInside| 错误参数");
        return E_FAIL;
    }
    *text = (m_textPart && !m_textHidden) ? MeasurePart(m_textPart, cx, cy) : SIZE{0, 0};
    if (background)
        *background = MeasurePart(m_normalBackdrop, cx, cy);
    *content = *text;
    return S_OK;
}

HRESULT CFqSequenceButton::CalcSize(int widthHint, int heightHint, SIZE *size)
{
    if (!size) {
        LogControlAssert(L"CFqSequenceButton::CalcSize| 错误参数");
        return E_FAIL;
    }
    SIZE content, text, background;
    CalcSizeInside(widthHint, heightHint, &content, &text, &background);
    const int grow = CurrentState() == FQSEQ_PUSHED ? 1 : 0;
    // Text of 40 x 14 with the default border needs 50 x 20. Against a backdrop of 60 x 18 the
    // larger value wins per axis, giving 60 x 20, and 61 x 21 when pushed. A content value of -1
    // is passed on unchanged.
    size->cx = content.cx == -1 ? -1 : std::max<LONG>(content.cx + m_border.left + m_border.right, background.cx) + grow;
    size->cy = content.cy == -1 ? -1 : std::max<LONG>(content.cy + m_border.top + m_border.bottom, background.cy) + grow;
    return S_OK;
}

void CFqSequenceButton::ArrangeParts()
{
    RECT client = GetClientRect();
    RECT inner = {client.left + m_border.left, client.top + m_border.top, client.right - m_border.right,
                  client.bottom - m_border.bottom};
    SIZE content, text;
    CalcSizeInside(-1, -1, &content, &text, nullptr);
    BYTE flags = 0;
    // Alignments 0 and 1 share the left anchor, 2 is centred, and other values leave the flags at
    // 0.
    if (m_horizontalAlignment == 0 || m_horizontalAlignment == 1)
        flags = kAnchorLeftVCenter;
    else if (m_horizontalAlignment == kAlignCenter)
        flags = kAnchorCenter;
    RECT block = PlaceBox(inner, content, flags);
    m_textRect = PlaceBox(block, text, kAnchorCenter);
    // Keeps the text inside the border horizontally. A placed box from -10 to 110 in an inner area
    // from 5 to 95 is cut to 5 to 95; top and bottom are not limited.
    m_textRect.left = std::max(m_textRect.left, inner.left);
    m_textRect.right = std::min(m_textRect.right, inner.right);
}

// ---- text and the other properties

HRESULT CFqSequenceButton::EnsureTextPart(bool forText)
{
    // The part is created by whichever of text or font is set first, and that choice fixes its
    // format: only creation through put_text adds DT_SINGLELINE. Sinkage and colours set earlier
    // are applied here, since their setters had no part to pass them to.
    if (m_textPart)
        return S_OK;
    atl::CComPtr<IStateText> part;
    if (FAILED(Util::Fq::CreateObject(IID_IStateText, part)) || !part)
        return E_FAIL;
    const UINT noPrefix = m_prefix ? 0 : DT_NOPREFIX;
    part->put_format(kFormatCentre | noPrefix);
    part->put_color(ColorRefToARGB(m_colors[CurrentState()]));
    part->SetSinkageOffset(m_sinkage.x, m_sinkage.y);
    part->put_format((forText ? kFormatForText : kFormatForFont) | noPrefix);
    m_textPart = part;
    return S_OK;
}

HRESULT CFqSequenceButton::get_text(BSTR *text)
{
    if (!m_textPart) {
        LogControlAssert(L"CFqSequenceButton::get_text| 冇Text");
        return E_FAIL;
    }
    return m_textPart->get_text(text);
}

HRESULT CFqSequenceButton::put_text(BSTR text)
{
    SetMnemonicFromText(text);
    if (FAILED(EnsureTextPart(true)))
        return E_FAIL;
    HRESULT hr = m_textPart->put_text(text);
    Rearrange();
    InvalidateAutoSize();
    Invalidate(nullptr);
    return hr;
}

HRESULT CFqSequenceButton::get_font(IFqFont **font) { return FqGetFromPart(m_textPart, &IFqFontString::get_font, font); }

HRESULT CFqSequenceButton::put_font(IFqFont *font)
{
    if (FAILED(EnsureTextPart(false)))
        return E_FAIL;
    HRESULT hr = m_textPart->put_font(font);
    Rearrange();
    InvalidateAutoSize();
    Invalidate(nullptr);
    return hr;
}

HRESULT CFqSequenceButton::GetColor(int state, DWORD *color)
{
    if (!color)
        return E_POINTER;
    *color = ColorRefToARGB(m_colors[state]);
    return S_OK;
}

// Takes the colour as 0xAARRGGBB and drops the alpha. 0xFFFF8000 is stored as RGB(255, 128, 0),
// whose value is 0x000080FF, and GetColor converts it back.
HRESULT CFqSequenceButton::PutColor(int state, DWORD color)
{
    // Stored as RGB; the normal colour also fills the other states still unset.
    const COLORREF rgb = RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    m_colors[state] = rgb;
    // Zero counts as unset here, so a highlight or pushed colour that is already non-zero is kept.
    if (state == FQSEQ_NORMAL)
        for (int other : {FQSEQ_HIGHLIGHT, FQSEQ_PUSHED})
            if (m_colors[other] == 0)
                m_colors[other] = rgb;
    // Only the colour of the current state goes to the text now; put_state applies the others when
    // their state is entered.
    if (m_textPart && CurrentState() == state)
        m_textPart->put_color(color);
    return S_OK;
}

HRESULT CFqSequenceButton::get_textHidden(BOOL *hidden)
{
    if (!hidden)
        return E_POINTER;
    *hidden = m_textHidden;
    return S_OK;
}

HRESULT CFqSequenceButton::put_textHidden(BOOL hidden)
{
    // Only the value 1 hides the text; other values are stored as FALSE. Hidden text measures as
    // zero, hence the new automatic size.
    m_textHidden = hidden == 1;
    InvalidateAutoSize();
    Rearrange();
    return S_OK;
}

HRESULT CFqSequenceButton::get_textInching(int *x, int *y)
{
    if (!x || !y)
        return E_POINTER;
    *x = m_textInching.x;
    *y = m_textInching.y;
    return S_OK;
}

HRESULT CFqSequenceButton::put_textInching(int x, int y)
{
    // No rearranging is needed, as the offset is added while painting.
    m_textInching = POINT{x, y};
    return S_OK;
}

HRESULT CFqSequenceButton::get_textSinkageOffset(int *x, int *y)
{
    if (!x || !y)
        return E_POINTER;
    *x = m_sinkage.x;
    *y = m_sinkage.y;
    return S_OK;
}

HRESULT CFqSequenceButton::put_textSinkageOffset(int x, int y)
{
    m_sinkage = POINT{x, y};
    if (m_textPart)
        m_textPart->SetSinkageOffset(x, y);
    return S_OK;
}

HRESULT CFqSequenceButton::get_border(int *left, int *top, int *right, int *bottom)
{
    if (!left || !top || !right || !bottom)
        return E_POINTER;
    *left = m_border.left;
    *top = m_border.top;
    *right = m_border.right;
    *bottom = m_border.bottom;
    return S_OK;
}

HRESULT CFqSequenceButton::put_border(int left, int top, int right, int bottom)
{
    m_border = RECT{left, top, right, bottom};
    return S_OK;
}

HRESULT CFqSequenceButton::get_horizontalAlignment(int *alignment)
{
    if (!alignment)
        return E_POINTER;
    *alignment = m_horizontalAlignment;
    return S_OK;
}

HRESULT CFqSequenceButton::put_horizontalAlignment(int alignment)
{
    m_horizontalAlignment = alignment;
    Rearrange();
    return S_OK;
}

HRESULT CFqSequenceButton::put_defaultButton(BOOL value)
{
    // Nothing is stored: a true value takes the focus at once, and a false one has no effect.
    if (value) {
        SetFocus();
        ShowFocusRect();
    }
    return S_OK;
}

HRESULT CFqSequenceButton::get_prefix(BOOL *prefix)
{
    if (!prefix)
        return E_POINTER;
    *prefix = m_prefix;
    return S_OK;
}

HRESULT CFqSequenceButton::put_prefix(BOOL prefix)
{
    // EnsureTextPart reads this flag when it creates the text part, where FALSE adds DT_NOPREFIX.
    // As with textHidden, only 1 counts as true.
    m_prefix = prefix == 1;
    return S_OK;
}
