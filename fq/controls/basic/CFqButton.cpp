/*
 * Implements a button with up to two faces, each with a text and an image part kept in m_face.
 * Frame messages enter HandleFrameMsg, which maps them through the transition tables to a new
 * state and fires the events that the style calls for. ModifyState applies the state and arranges
 * the parts again when the shown face flips. ArrangeParts computes m_textRect and m_imageRect from
 * the measured sizes, and OnPaint draws from them. Arranging while locked is put off through
 * m_arrangePending until a paint.
 */
#include "CFqButton.h"

#include <algorithm>

#include "fq/FqAnchor.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "runtime/FqLog.h"
#include "elements/kit/FqControlAttributes.h"
#include "elements/kit/FqPropertyKit.h"
#include "elements/controls/FqControlSupport.h"
#include "FqWin.h"
#include "pentrix/Pentrix.h"

namespace {

const POINT kDefaultSinkage = {1, 1};
const POINT kDefaultTextInching = {0, 1};
const CFqButtonFace::Defaults kFaceDefaults = {{5, 2, 5, 2}, FQTIR_IMAGE_LEFT, 3, CFqButtonFace::kTextFromFramework};
const int kStateMaskAll = -1;
// Used for changes into a state that is not pushed: bits above the low 16 keep their value, where
// kStateMaskAll covers them too.
const int kStateMaskWord = 0xFFFF;
const int kPushedMask = 3;
const int kHitClient = 1;
const DWORD kVkEnter = VK_RETURN, kVkSpace = VK_SPACE;
// Messages the button neither handles nor passes on.
const DWORD kIgnoredMessages[] = {118, 913};

// The masks of the six extra state backgrounds.
const int kDefaultKeyMask = 0x2F, kFace2KeyMask = 0x1F;

} // namespace

// Each row holds the attribute, the state key and the mask that ParseAttributes hands to
// PutStateBackground. The plain states, with neither the default nor the second-face bit, are not
// listed here.
const FqAttributeReader::StateDraw CFqButton::kStateBackgrounds[6] = {
    {L"normalDefaultBackground", FQSTATE_DEFAULT | 0, kDefaultKeyMask},
    {L"highlightDefaultBackground", FQSTATE_DEFAULT | FQSTATE_HIGHLIGHT, kDefaultKeyMask},
    {L"pushedDefaultBackground", FQSTATE_DEFAULT | FQSTATE_PUSHED, kDefaultKeyMask},
    {L"normalBackground2", FQSTATE_FACE2 | 0, kFace2KeyMask},
    {L"highlightBackground2", FQSTATE_FACE2 | FQSTATE_HIGHLIGHT, kFace2KeyMask},
    {L"pushedBackground2", FQSTATE_FACE2 | FQSTATE_PUSHED, kFace2KeyMask},
};

// The numbers are the visual states: 0 normal, 1 highlighted, 2 pushed. A plain click runs 0 to 1
// on enter, 1 to 2 on down, 2 to 1 on up and 1 to 0 on leave. A release in state 0 or 1 has no
// row, so a press begun elsewhere changes nothing.
const StateTransitionTable &CFqButton::ControlTable()
{
    static const StateTransitionTable table = [] {
        StateTransitionTable t(FQSTATE_VISUAL_MASK);
        t.Add(0, FQMSG_MOUSEENTER, 1);
        t.Add(1, FQMSG_MOUSELEAVE, 0);
        t.Add(2, FQMSG_MOUSELEAVE, 0);
        t.Add(0, FQMSG_LBUTTONDOWN, 2);
        t.Add(1, FQMSG_LBUTTONDOWN, 2);
        t.Add(2, FQMSG_LBUTTONUP, 1);
        return t;
    }();
    return table;
}

// Pushed is a lasting state here: it has no row for leave or button up, so in this table only
// another press takes it from 2 back to 1. A press in state 0 goes to 1, and a press in state 1
// reaches 2.
const StateTransitionTable &CFqButton::ToggleTable()
{
    static const StateTransitionTable table = [] {
        StateTransitionTable t(FQSTATE_VISUAL_MASK);
        t.Add(0, FQMSG_MOUSEENTER, 1);
        t.Add(1, FQMSG_MOUSELEAVE, 0);
        t.Add(0, FQMSG_LBUTTONDOWN, 1);
        t.Add(1, FQMSG_LBUTTONDOWN, 2);
        t.Add(2, FQMSG_LBUTTONDOWN, 1);
        return t;
    }();
    return table;
}

// The mask limits this table to the face bit, so it can be applied after the visual table without
// disturbing highlight or pushed. Each click flips the bit.
const StateTransitionTable &CFqButton::FaceTable()
{
    static const StateTransitionTable table = [] {
        StateTransitionTable t(FQSTATE_FACE2);
        t.Add(FQSTATE_FACE2, FQMSG_LCLICK, 0);
        t.Add(0, FQMSG_LCLICK, FQSTATE_FACE2);
        return t;
    }();
    return table;
}

CFqButton::CFqButton()
    : m_face(kFaceDefaults), m_textRect{0, 0, 0, 0}, m_imageRect{0, 0, 0, 0}, m_sinkage(kDefaultSinkage),
      m_style(FQBUTTON_PUSH), m_horizontalAlignment(FQALIGN_CENTER), m_textInching(kDefaultTextInching),
      m_textureInching{0, 0}, m_arrangePending(FALSE)
{
    ControlTable();
    ToggleTable();
    FaceTable();
    StorePadding(0, 0, 0, 0);
    put_acceptFocus(TRUE);
    // The background shows the state backgrounds through the state blend.
    atl::CComQIPtr<IFqDraw> blend(m_stateBlend.GetBlend());
    if (blend)
        CFqFrame::put_background(blend);
}

CFqButton::~CFqButton()
{
    m_toolTip2 = static_cast<LPCWSTR>(nullptr);
    m_toolTip = static_cast<LPCWSTR>(nullptr);
    m_face.ReleaseParts();
}

HRESULT CFqButton::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    put_ncHitTest(kHitClient);
    put_tabStop(TRUE);
    m_arrangePending = TRUE;
    return hr;
}

HRESULT CFqButton::Uninit()
{
    m_face.ReleaseTexts();
    return CFqControl::Uninit();
}

HRESULT CFqButton::put_background(IFqDraw *draw)
{
    InvalidateAutoSize();
    return CFqFrame::put_background(draw);
}

HRESULT CFqButton::put_toolTip(BSTR text)
{
    // The text is kept even while the second face shows; ModifyState hands it to the frame when
    // the first face returns.
    m_toolTip = static_cast<LPCWSTR>(text);
    if (!(m_state & FQSTATE_FACE2))
        return CFqFrame::put_toolTip(text);
    return S_OK;
}

HRESULT CFqButton::get_toolTip(BSTR *text)
{
    return CopyText(m_toolTip, text);
}

HRESULT CFqButton::ModifyState(int bits, int mask, BOOL fade)
{
    // The flip is found by comparing m_state before and after the base call, not from the
    // arguments. The XOR has the face bit set only when it changed, and only then are the tip and
    // the arrangement renewed.
    int old = m_state;
    HRESULT hr = CFqControl::ModifyState(bits, mask, m_animate ? fade : FALSE);
    if ((old ^ m_state) & FQSTATE_FACE2) {
        const CJvBSTR &tip = (m_state & FQSTATE_FACE2) ? m_toolTip2 : m_toolTip;
        if (!tip.IsEmpty())
            CFqFrame::put_toolTip(tip);
        ArrangeParts();
    }
    return hr;
}

// Works on a copy of m_state, so nothing changes if no row matches. Entering a pushed state uses
// the full mask and no fade, so the press shows at once; other changes ask for a fade and touch
// the low 16 bits only.
HRESULT CFqButton::ApplyStateTransition(DWORD message)
{
    DWORD state = static_cast<DWORD>(m_state);
    (m_style == FQBUTTON_TOGGLE ? ToggleTable() : ControlTable()).Apply(message, &state);
    if (m_style == FQBUTTON_FACESWITCH)
        FaceTable().Apply(message, &state);
    if (static_cast<int>(state) == m_state)
        return S_OK;
    if (state & FQSTATE_PUSHED)
        return ModifyState(static_cast<int>(state), kStateMaskAll, FALSE);
    return ModifyState(static_cast<int>(state), kStateMaskWord, TRUE);
}

// Fires an event whose bag holds one value under key. If no bag can be made, the event is still
// fired, with a null bag.
HRESULT CFqButton::FireBag(int eventId, LPCWSTR key, int value, bool isBool)
{
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag) {
        if (isBool)
            Util::Metadata::PutBOOL(bag, key, value);
        else
            Util::Metadata::Put(bag, key, value);
    }
    return FireEvent(eventId, bag);
}

HRESULT CFqButton::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                  BOOL *continueRoute)
{
    // A message for another frame goes straight to the base class; the record is read only past
    // this test.
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    auto markHandled = [&] {
        if (handled)
            *handled = TRUE;
    };
    for (DWORD ignored : kIgnoredMessages)
        if (record->dwMsgId == ignored)
            return S_OK;

    // Cases that break still pass the message to the base class at the end. Cases that return keep
    // it from there, except button down, whose helper calls the base class itself.
    switch (record->dwMsgId) {
    case FQMSG_MOUSEENTER:
        FireEvent(FQEVT_MOUSEENTER, nullptr);
        ApplyStateTransition(FQMSG_MOUSEENTER);
        markHandled();
        break;
    case FQMSG_MOUSELEAVE:
        if (m_style != FQBUTTON_TOGGLE)
            FireEvent(FQEVT_MOUSELEAVE, nullptr);
        ApplyStateTransition(FQMSG_MOUSELEAVE);
        markHandled();
        break;
    case FQMSG_LBUTTONDOWN: {
        HRESULT hr = S_OK;
        OnLButtonDown(target, record, handled, result, continueRoute, &hr);
        return hr;
    }
    case FQMSG_LBUTTONUP:
        ApplyStateTransition(FQMSG_LBUTTONUP);
        markHandled();
        return S_OK;
    case FQMSG_LCLICK:
        OnClick();
        markHandled();
        return S_OK;
    case FQMSG_KEYDOWN: {
        const tagKeyArg *key = reinterpret_cast<const tagKeyArg *>(record);
        // The size is checked before the key is read, because a shorter record has no key field.
        if (record->dwSize >= sizeof(tagKeyArg) && (key->dwVirtualKey == kVkEnter || key->dwVirtualKey == kVkSpace)) {
            DoDefaultAction(0);
            markHandled();
        }
        break;
    }
    case FQMSG_PAINT:
        OnPaint(record);
        return S_OK;
    case FQMSG_BACKGROUNDCHANGE:
        Repaint();
        break;
    case FQMSG_DEFAULTACTION:
        OnDefaultAction();
        markHandled();
        return S_OK;
    case FQMSG_SIZECHANGE:
        ArrangeParts();
        break;
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

void CFqButton::OnLButtonDown(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                              BOOL *continueRoute, HRESULT *hr)
{
    ApplyStateTransition(FQMSG_LBUTTONDOWN);
    HWND hwnd = nullptr;
    if (SUCCEEDED(GetHwnd(&hwnd)) && hwnd)
        UpdateWindow(hwnd); // the pushed look at once, before the handlers run
    // Paired with UnfreezeState below. The event handlers and the base class run in between, so an
    // early return added here would skip the unfreezing.
    FreezeState();
    // Toggle and press-notify buttons report at the press; OnClick has no event branch for them.
    if (m_style == FQBUTTON_TOGGLE)
        FireBag(FQEVT_BUTTON_PUSHEDCHANGE, L"bPushed", (m_state & FQSTATE_PUSHED) ? TRUE : FALSE, true);
    else if (m_style == FQBUTTON_PRESSNOTIFY)
        FireEvent(FQEVT_BUTTON_FACECHANGE, nullptr);
    *hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    UnfreezeState();
}

void CFqButton::OnClick()
{
    if (m_style == FQBUTTON_PUSH) {
        FireEvent(FQEVT_COMMAND, nullptr);
    } else if (m_style == FQBUTTON_FACESWITCH) {
        // The face flips before the event, so nFace is the new face: 0 the first, 1 the second.
        ApplyStateTransition(FQMSG_LCLICK);
        FireBag(FQEVT_BUTTON_FACECHANGE, L"nFace", (m_state & FQSTATE_FACE2) ? 1 : 0, false);
    }
    CJvBSTR reportId;
    get_reportId(&reportId);
    ReportUserAction(reportId.GetString());
}

void CFqButton::OnDefaultAction()
{
    switch (m_style) {
    case FQBUTTON_PUSH:
        // bDefaultAction lets a handler tell this from a mouse click, which sends the command
        // without a bag.
        FireBag(FQEVT_COMMAND, L"bDefaultAction", TRUE, true);
        break;
    case FQBUTTON_TOGGLE: {
        // The mask covers highlight too, so a pushed toggle drops to normal here, while a mouse
        // press on it falls back to highlighted.
        BOOL pushed = !(m_state & FQSTATE_PUSHED);
        ModifyState(pushed ? FQSTATE_PUSHED : 0, kPushedMask, FALSE);
        FireBag(FQEVT_BUTTON_PUSHEDCHANGE, L"bPushed", pushed, true);
        break;
    }
    case FQBUTTON_FACESWITCH:
    case FQBUTTON_PRESSNOTIFY:
        // For a face switch this flips the face. For press-notify the applied table has no LCLICK
        // row, so the state stays and the event carries the current face.
        ApplyStateTransition(FQMSG_LCLICK);
        FireBag(FQEVT_BUTTON_FACECHANGE, L"nFace", (m_state & FQSTATE_FACE2) ? 1 : 0, false);
        break;
    default:
        break;
    }
}

// Measures text, image and background apart, then joins text and image into contentSize. bothFaces
// asks for room for either face, which keeps the natural size steady across flips; without it only
// the face on show counts, as ArrangeParts needs.
HRESULT CFqButton::CalcSizeInside(int cx, int cy, SIZE *contentSize, SIZE *textSize, SIZE *imageSize,
                                  SIZE *backgroundSize, BOOL bothFaces)
{
    if (!contentSize || !textSize || !imageSize) {
        LogControlAssert(L"CFqButton::CalcSizeInside| 错误参数");
        return E_FAIL;
    }
    BOOL autoWidth = FALSE;
    // With automatic width the caller's width must not limit the parts, so it is replaced by -1,
    // the value ArrangeParts passes for both hints.
    if (SUCCEEDED(get_autoWidth(&autoWidth)) && autoWidth)
        cx = -1;
    const SIZE zero = {0, 0};
    *contentSize = zero;
    if (backgroundSize)
        *backgroundSize = zero;

    *textSize = m_face.MeasureText(0, cx, cy);
    *imageSize = m_face.MeasureImage(0, cx, cy);
    if (m_style == FQBUTTON_FACESWITCH) {
        // Folds the second face in. With a first text of 40 by 12 and a second of 60 by 12,
        // bothFaces gives 60 by 12; otherwise the result is 40 by 12 on the first face and 60 by
        // 12 on the second. If the first part does not exist, the second stands in on either face.
        auto combine = [&](SIZE other, bool present, bool hasFirst, SIZE *size) {
            if (!present)
                return;
            if (bothFaces) {
                size->cx = std::max(size->cx, other.cx);
                size->cy = std::max(size->cy, other.cy);
            } else if ((m_state & FQSTATE_FACE2) || !hasFirst) {
                *size = other;
            }
        };
        combine(m_face.MeasureText(1, cx, cy), m_face.TextPart(1) && !m_face.textHidden, m_face.TextPart(0) != nullptr,
                textSize);
        combine(m_face.MeasureImage(1, cx, cy), m_face.ImagePart(1) && !m_face.textureHidden,
                m_face.ImagePart(0) != nullptr, imageSize);
    }
    if (backgroundSize) {
        IUnknown *background = nullptr;
        auto found = m_stateDraws.find(0);
        if (found == m_stateDraws.end() || !found->second)
            found = m_stateDraws.find(1);
        atl::CComPtr<IFqDraw> frameBackground;
        if (found != m_stateDraws.end() && found->second) {
            background = found->second;
        } else {
            CFqFrame::get_background(&frameBackground);
            // The frame's own background is the state blend unless one was set: the blend measures nothing.
            background = frameBackground;
        }
        *backgroundSize = MeasurePart(background, -1, -1);
    }
    const int gap = m_face.gap;
    // The gap counts only between two parts that both have a size: with a gap of 3, 40 and 16 give
    // 59, while 40 and 0 give 40.
    auto sum = [gap](LONG a, LONG b) { return (a && b) ? a + gap + b : (a ? a : b); };
    if (m_face.SideBySide()) {
        contentSize->cx = sum(textSize->cx, imageSize->cx);
        contentSize->cy = std::max(textSize->cy, imageSize->cy);
    } else {
        contentSize->cy = sum(textSize->cy, imageSize->cy);
        contentSize->cx = std::max(textSize->cx, imageSize->cx);
    }
    return S_OK;
}

HRESULT CFqButton::CalcSize(int widthHint, int heightHint, SIZE *size)
{
    if (!size) {
        LogControlAssert(L"CFqButton::CalcSize| 错误参数");
        return E_FAIL;
    }
    SIZE content, text, image, background;
    HRESULT hr = CalcSizeInside(widthHint, heightHint, &content, &text, &image, &background, TRUE);
    if (FAILED(hr))
        return hr;
    const RECT &border = m_face.Border();
    // With a content of 59 by 16 and the default border 5, 2, 5, 2 the button needs 69 by 20; a
    // background of 80 by 18 raises that to 80 by 20. A -1 goes through as it is, without the
    // border.
    size->cx = content.cx == -1 ? -1 : std::max(content.cx + border.left + border.right, background.cx);
    size->cy = content.cy == -1 ? -1 : std::max(content.cy + border.top + border.bottom, background.cy);
    return S_OK;
}

void CFqButton::ArrangeParts()
{
    // While locked, the work is only noted; OnPaint does it once the lock is gone.
    if (CheckLocked()) {
        m_arrangePending = TRUE;
        return;
    }
    RECT r = m_face.Inside(GetClientRect());
    SIZE content, text, image;
    // Only the face on show is measured, and no background, since the content box has to fit what
    // OnPaint draws.
    if (FAILED(CalcSizeInside(-1, -1, &content, &text, &image, nullptr, FALSE)))
        return;
    BYTE blockAnchor = 0;
    switch (m_horizontalAlignment) {
    case FQALIGN_CENTER:
        blockAnchor = FQANCHOR_CENTER;
        break;
    case FQALIGN_LEFT:
        blockAnchor = FQANCHOR_LEFTCENTER;
        break;
    case FQALIGN_RIGHT:
        blockAnchor = FQANCHOR_RIGHTCENTER;
        break;
    default:
        break;
    }
    // The whole content is placed as one block first. The parts are then anchored to opposite
    // edges of that block, whose size already holds the gap between them.
    RECT c = PlaceBox(r, content, blockAnchor);
    const int gap = m_face.gap;
    switch (m_face.relation) {
    case FQTIR_IMAGE_ABOVE:
        m_imageRect = PlaceBox(c, image, FQANCHOR_TOPCENTER);
        m_textRect = PlaceBox(c, text, FQANCHOR_BOTTOMCENTER);
        break;
    case FQTIR_IMAGE_BELOW:
        m_imageRect = PlaceBox(c, image, FQANCHOR_BOTTOMCENTER);
        m_textRect = PlaceBox(c, text, FQANCHOR_TOPCENTER);
        break;
    case FQTIR_IMAGE_LEFT:
        m_imageRect = PlaceBox(c, image, FQANCHOR_LEFTCENTER);
        m_textRect = PlaceBox(c, text, FQANCHOR_RIGHTCENTER);
        // Keeps the text clear of the image. If the image runs from 10 to 26 and the gap is 3, the
        // text starts at 29 or later; an image of no width leaves the text alone.
        if (m_imageRect.right > m_imageRect.left)
            m_textRect.left = std::max(m_textRect.left, m_imageRect.right + gap);
        break;
    case FQTIR_IMAGE_RIGHT:
        m_imageRect = PlaceBox(c, image, FQANCHOR_RIGHTCENTER);
        m_textRect = PlaceBox(c, text, FQANCHOR_LEFTCENTER);
        if (m_imageRect.right > m_imageRect.left)
            m_textRect.right = std::min(m_textRect.right, m_imageRect.left - gap);
        break;
    // An unknown relation leaves both rectangles as the last arrangement set them.
    default:
        return;
    }
    // The text is cut to the inner area on the left and right, for content wider than the button.
    m_textRect.left = std::max(m_textRect.left, r.left);
    m_textRect.right = std::min(m_textRect.right, r.right);
    // Lifts the text by one pixel; the default m_textInching of 0, 1 moves it back down when
    // painted.
    if (m_face.SideBySide())
        OffsetRect(&m_textRect, 0, -1);
}

void CFqButton::OnPaint(tagBaseArg *record)
{
    UpdateAutoSize();
    // The flag is cleared after ArrangeParts and only when unlocked, so a locked paint leaves the
    // work for a later one.
    if (m_arrangePending && !CheckLocked()) {
        ArrangeParts();
        m_arrangePending = FALSE;
    }
    if (record->dwSize < sizeof(tagPaintArg))
        return;
    UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<const tagPaintArg *>(record)->hCanvas);
    if (!canvas)
        return;
    IFqDraw *image = m_face.ImagePart(0);
    IFqFontString *text = m_face.TextPart(0);
    if (m_style & FQBUTTON_FACESWITCH) { // styles 2 and 3
        if (!image)
            image = m_face.ImagePart(1);
        if (!text)
            text = m_face.TextPart(1);
    }
    // On the second face its own parts win where they exist; otherwise those chosen above stay.
    if (m_state & FQSTATE_FACE2) {
        if (IFqDraw *second = m_face.ImagePart(1))
            image = second;
        if (IFqFontString *second = m_face.TextPart(1))
            text = second;
    }
    const bool pushed = (m_state & FQSTATE_PUSHED) != 0;
    // The rectangle is a copy, so the offsets do not add up from paint to paint. With the defaults
    // a text arranged at 10, 5 is drawn at 10, 6, and at 11, 7 while pushed.
    auto place = [&](RECT rect, POINT inching) {
        OffsetRect(&rect, inching.x, inching.y);
        if (pushed)
            OffsetRect(&rect, m_sinkage.x, m_sinkage.y);
        return rect;
    };
    if (image && !m_face.textureHidden)
        m_face.DrawImage(canvas, image, place(m_imageRect, m_textureInching));
    if (text && !m_face.textHidden)
        m_face.DrawText(canvas, text, place(m_textRect, m_textInching), m_state);
}

// ---- properties

HRESULT CFqButton::get_text(BSTR *value) { return m_face.GetText(0, value); }

HRESULT CFqButton::put_text(BSTR value)
{
    // The mnemonic follows the first text only; put_text2 leaves it alone.
    SetMnemonicFromText(value);
    HRESULT hr = m_face.EnsureTextPart(0);
    if (FAILED(hr))
        return hr;
    hr = m_face.TextPart(0)->put_text(value);
    Rearrange();
    InvalidateAutoSize();
    Repaint();
    return hr;
}

HRESULT CFqButton::get_text2(BSTR *value) { return m_face.GetText(1, value); }

HRESULT CFqButton::put_text2(BSTR value)
{
    HRESULT hr = m_face.EnsureTextPart(1);
    if (FAILED(hr))
        return hr;
    if (SUCCEEDED(m_face.SetText(1, value)))
        Rearrange();
    InvalidateAutoSize();
    Repaint();
    return S_OK;
}

HRESULT CFqButton::get_normalColor(DWORD *value) { return m_face.GetColor(CFqButtonFace::kNormalColor, value); }
HRESULT CFqButton::get_highlightColor(DWORD *value) { return m_face.GetColor(CFqButtonFace::kHighlightColor, value); }
HRESULT CFqButton::get_pushedColor(DWORD *value) { return m_face.GetColor(CFqButtonFace::kPushedColor, value); }
HRESULT CFqButton::put_normalColor(DWORD value) { return PutColor(CFqButtonFace::kNormalColor, value); }
HRESULT CFqButton::put_highlightColor(DWORD value) { return PutColor(CFqButtonFace::kHighlightColor, value); }
HRESULT CFqButton::put_pushedColor(DWORD value) { return PutColor(CFqButtonFace::kPushedColor, value); }

HRESULT CFqButton::PutColor(int which, DWORD value)
{
    m_face.PutColor(static_cast<CFqButtonFace::TextColor>(which), value);
    Repaint();
    return S_OK;
}

HRESULT CFqButton::get_toolTip2(BSTR *value) { return CopyText(m_toolTip2, value); }

HRESULT CFqButton::put_toolTip2(BSTR value)
{
    m_toolTip2 = static_cast<LPCWSTR>(value);
    if (m_state & FQSTATE_FACE2)
        CFqFrame::put_toolTip(value);
    return S_OK;
}

FQ_FIELD_GETTER(CFqButton, textHidden, BOOL, m_face.textHidden)
FQ_FIELD_GETTER(CFqButton, textureHidden, BOOL, m_face.textureHidden)
FQ_FIELD_GETTER(CFqButton, textureColorize, BOOL, m_face.textureColorize)
FQ_FIELD_PROPERTY(CFqButton, textColorize, BOOL, m_face.textColorize)
FQ_FIELD_GETTER(CFqButton, prefix, BOOL, m_face.prefix)
FQ_FIELD_PROPERTY(CFqButton, textureGray, BOOL, m_face.textureGray)

HRESULT CFqButton::put_textHidden(BOOL value) { return PutHidden(m_face.textHidden, value); }

HRESULT CFqButton::put_textureHidden(BOOL value) { return PutHidden(m_face.textureHidden, value); }

HRESULT CFqButton::get_textInching(int *x, int *y) { return FqGetPair(m_textInching, x, y); }
HRESULT CFqButton::get_textureInching(int *x, int *y) { return FqGetPair(m_textureInching, x, y); }
HRESULT CFqButton::get_sinkage(int *x, int *y) { return FqGetPair(m_sinkage, x, y); }

HRESULT CFqButton::put_textInching(int x, int y)
{
    m_textInching = POINT{x, y};
    return S_OK;
}

HRESULT CFqButton::put_textureInching(int x, int y)
{
    m_textureInching = POINT{x, y};
    return S_OK;
}

HRESULT CFqButton::put_sinkage(int x, int y)
{
    m_sinkage = POINT{x, y};
    return S_OK;
}

HRESULT CFqButton::get_font(IFqFont **value) { return m_face.GetFont(value); }

HRESULT CFqButton::put_font(IFqFont *value)
{
    // Both parts are made before either gets the font, so a failure here leaves the fonts as they
    // were, and a text set later on the second face finds a part that already has it.
    HRESULT hr = m_face.EnsureTextPart(0);
    if (SUCCEEDED(hr))
        hr = m_face.EnsureTextPart(1);
    if (FAILED(hr))
        return hr;
    m_face.TextPart(0)->put_font(value);
    m_face.TextPart(1)->put_font(value);
    Rearrange();
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqButton::put_textureColorize(BOOL value)
{
    m_face.textureColorize = value;
    for (int face = 0; face < CFqButtonFace::kFaces; ++face)
        if (IFqDraw *part = m_face.ImagePart(face))
            part->put_colorize(value);
    return S_OK;
}

HRESULT CFqButton::PutTexture(int face, BSTR file)
{
    atl::CComPtr<IFqTexture> texture;
    // The new texture is made first, so a failure leaves the old image in place.
    HRESULT hr = m_face.NewTexture(&texture);
    if (FAILED(hr))
        return hr;
    m_face.ImagePart(face) = nullptr;
    texture->put_file(file);
    m_face.ImagePart(face) = texture;
    Rearrange();
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqButton::GetTexture(int face, BSTR *file)
{
    // Reading creates a texture without a file when the face has no image, which also asks for a
    // new arrangement.
    if (!m_face.ImagePart(face)) {
        HRESULT hr = PutTexture(face, nullptr);
        if (FAILED(hr))
            return hr;
    }
    return m_face.GetTextureFile(face, file);
}

HRESULT CFqButton::get_texture(BSTR *value) { return GetTexture(0, value); }
HRESULT CFqButton::put_texture(BSTR value) { return PutTexture(0, value); }
HRESULT CFqButton::get_texture2(BSTR *value) { return GetTexture(1, value); }
HRESULT CFqButton::put_texture2(BSTR value) { return PutTexture(1, value); }

HRESULT CFqButton::PutLogo(int face, IFqDraw *draw)
{
    // A logo and a texture share this slot, so the later setter wins. Null takes the image away.
    m_face.ImagePart(face) = draw;
    Rearrange();
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqButton::get_logoDraw(IFqDraw **value) { return FqGetObject(m_face.ImagePart(0), value); }
HRESULT CFqButton::put_logoDraw(IFqDraw *value) { return PutLogo(0, value); }
HRESULT CFqButton::get_logoDraw2(IFqDraw **value) { return FqGetObject(m_face.ImagePart(1), value); }
HRESULT CFqButton::put_logoDraw2(IFqDraw *value) { return PutLogo(1, value); }

FQ_FIELD_PROPERTY(CFqButton, textimagerelation, int, m_face.relation, Rearrange())
FQ_FIELD_PROPERTY(CFqButton, internalGap, int, m_face.gap, Rearrange())
FQ_FIELD_PROPERTY(CFqButton, style, int, m_style)
FQ_FIELD_PROPERTY(CFqButton, horizontalAlignment, int, m_horizontalAlignment, Rearrange())
FQ_FIELD_PROPERTY(CFqButton, textureAlpha, double, m_face.textureAlpha)

HRESULT CFqButton::get_face(int *value) { return FqGetValue((m_state & FQSTATE_FACE2) ? 1 : 0, value); }

HRESULT CFqButton::put_face(int value)
{
    // Any value but 0 means the second face. ModifyState swaps the tip and arranges the parts;
    // this setter fires no face-change event.
    ModifyState(value ? FQSTATE_FACE2 : 0, FQSTATE_FACE2, FALSE);
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqButton::PutStateBackground(int key, int mask, IFqDraw *draw)
{
    HRESULT hr = SetStateDraw(key, draw, mask);
    InvalidateAutoSize();
    return hr;
}

HRESULT CFqButton::get_visualState(int *value)
{
    if (!value)
        return E_POINTER;
    int visual = m_state & FQSTATE_VISUAL_MASK;
    if (visual <= FQSTATE_PUSHED)
        *value = visual;
    return S_OK;
}

HRESULT CFqButton::put_state(int value)
{
    // Anything but highlight and pushed counts as normal. The mask keeps the bits outside the
    // visual state, the face among them.
    if (value != FQSTATE_HIGHLIGHT && value != FQSTATE_PUSHED)
        value = 0;
    ModifyState(value, FQSTATE_VISUAL_MASK, TRUE);
    Repaint();
    return S_OK;
}

HRESULT CFqButton::get_border(int *l, int *t, int *r, int *b) { return m_face.GetBorder(l, t, r, b); }

HRESULT CFqButton::put_border(int left, int top, int right, int bottom)
{
    m_face.PutBorder(left, top, right, bottom);
    return S_OK;
}

HRESULT CFqButton::put_defaultButton(BOOL value)
{
    if (!value)
        return S_OK;
    SetFocus();
    ShowFocusRect();
    atl::CComPtr<IFqWinFocus> focus = GetWinFocus();
    if (!focus)
        return S_OK;
    return focus->SetDefaultFrame(GetSelfControl());
}

HRESULT CFqButton::put_prefix(BOOL value)
{
    m_face.ApplyPrefix(value);
    return S_OK;
}

HRESULT CFqButton::get_postFix(BSTR *value)
{
    return FqGetFromPart(m_face.TextPart(0), &IFqFontString::get_postFix, value);
}

HRESULT CFqButton::put_postFix(BSTR value)
{
    HRESULT hr = m_face.EnsureTextPart(0);
    if (FAILED(hr))
        return hr;
    hr = m_face.TextPart(0)->put_postFix(value);
    Rearrange();
    InvalidateAutoSize();
    Repaint();
    return hr;
}

HRESULT CFqButton::get_skinDraw(BOOL *value)
{
    return FqGetFromPart(m_face.TextPart(0), &IFqFontString::get_skinDraw, value);
}

HRESULT CFqButton::put_skinDraw(BOOL value)
{
    // Only text parts that exist are reached, so ParseAttributes reads skinDraw after the texts.
    for (int face = 0; face < CFqButtonFace::kFaces; ++face)
        if (IFqFontString *part = m_face.TextPart(face))
            part->put_skinDraw(value);
    return S_OK;
}

HRESULT CFqButton::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    atl::CComQIPtr<IFqButton> self(m_owner); // the owner's interface: markup goes through the COM class
    if (!self)
        return S_OK;

    // Order counts, because the setters act as they are read. The texts, images and second tip
    // come before face, so the flip finds them in place, and a logo read after a texture replaces
    // it.
    FqAttributeReader read(node);
    read.Bool(L"textColorize", m_face.textColorize);
    read.Text(L"text", self.p, &IFqButton::put_text);
    read.Text(L"text2", self.p, &IFqButton::put_text2);
    read.Bool(L"textureColorize", self.p, &IFqButton::put_textureColorize);
    read.Text(L"texture", self.p, &IFqButton::put_texture);
    read.Text(L"texture2", self.p, &IFqButton::put_texture2);
    read.Color(L"normalColor", self.p, &IFqButton::put_normalColor);
    read.Color(L"highlightColor", self.p, &IFqButton::put_highlightColor);
    read.Color(L"pushedColor", self.p, &IFqButton::put_pushedColor);
    read.Font(L"font", self.p, &IFqButton::put_font);
    read.Draw(L"logoDraw", self.p, &IFqButton::put_logoDraw);
    read.Draw(L"logoDraw2", self.p, &IFqButton::put_logoDraw2);
    read.Enum(L"textimagerelation", self.p, &IFqButton::put_textimagerelation);
    read.Enum(L"horizontalAlignment", self.p, &IFqButton::put_horizontalAlignment);
    read.Int(L"internalGap", self.p, &IFqButton::put_internalGap);
    read.Enum(L"style", m_style);
    read.Enum(L"state", self.p, &IFqButton::put_state);
    read.Rect(L"border", [&](RECT border) { m_face.SetBorder(border); });
    read.Bool(L"prefix", self.p, &IFqButton::put_prefix);
    read.Text(L"toolTip2", self.p, &IFqButton::put_toolTip2);
    read.Bool(L"textureHidden", self.p, &IFqButton::put_textureHidden);
    read.Bool(L"textHidden", self.p, &IFqButton::put_textHidden);
    read.Int(L"face", self.p, &IFqButton::put_face);
    read.Point(L"sinkage", m_sinkage);
    read.Point(L"textInching", m_textInching);
    read.Point(L"textureInching", m_textureInching);
    read.Bool(L"defaultButton", self.p, &IFqButton::put_defaultButton);
    read.Double(L"textureAlpha", m_face.textureAlpha);
    read.Bool(L"textureGray", m_face.textureGray);
    read.Bool(L"skinDraw", self.p, &IFqButton::put_skinDraw);
    read.StateDraws(kStateBackgrounds, [&](int key, int mask, IFqDraw *draw) { PutStateBackground(key, mask, draw); });
    return S_OK;
}

HRESULT CFqButton::PutHidden(BOOL &flag, BOOL value)
{
    // flag is one of m_face's own fields, and exactly 1 sets it. OnPaint leaves hidden parts out,
    // so the size and the arrangement are renewed.
    flag = value == 1;
    InvalidateAutoSize();
    Rearrange();
    return S_OK;
}
