#include "CFqButton.h"

#include <algorithm>

#include "fq/FqAnchor.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "runtime/FqLog.h"
#include "FqControlAttributes.h"
#include "FqControlSupport.h"
#include "FqWin.h"
#include "pentrix/Pentrix.h"

namespace {

const POINT kDefaultSinkage = {1, 1};
const POINT kDefaultTextInching = {0, 1};
const RECT kDefaultBorder = {5, 2, 5, 2};
const int kDefaultInternalGap = 3;
const DWORD kAlphaOpaque = 0xFF000000;
const DWORD kRgbMask = 0x00FFFFFF;
const int kStateLowMask = 3;
const int kStateMaskAll = -1;
const int kStateMaskWord = 0xFFFF;
const int kPushedMask = 3;
const double kOpaqueAlpha = 0.999;
const double kAlphaScale = 256.0;
const int kHitClient = 1;
const DWORD kVkEnter = VK_RETURN, kVkSpace = VK_SPACE;
// Messages the button neither handles nor passes on.
const DWORD kIgnoredMessages[] = {118, 913};

// Text formats: single line with ellipsis for new parts, centred once "prefix" was set.
const UINT kFormatNew = DT_SINGLELINE | DT_END_ELLIPSIS;
const UINT kFormatExisting = DT_CENTER | DT_END_ELLIPSIS;

// The keys and masks of the six extra state backgrounds.
const int kDefaultKeyMask = 0x2F, kFace2KeyMask = 0x1F;

} // namespace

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
    : m_textRect{0, 0, 0, 0}, m_imageRect{0, 0, 0, 0}, m_normalColor(0), m_highlightColor(0), m_pushedColor(0),
      m_sinkage(kDefaultSinkage), m_style(FQBUTTON_PUSH), m_textImageRelation(FQTIR_IMAGE_LEFT),
      m_horizontalAlignment(FQALIGN_CENTER), m_internalGap(kDefaultInternalGap), m_border(kDefaultBorder),
      m_textHidden(FALSE), m_textureHidden(FALSE), m_textInching(kDefaultTextInching), m_textureInching{0, 0},
      m_arrangePending(FALSE), m_textureColorize(FALSE), m_textColorize(TRUE), m_prefix(TRUE), m_textureAlpha(1.0),
      m_textureGray(FALSE)
{
    ControlTable();
    ToggleTable();
    FaceTable();
    StorePadding(0, 0, 0, 0);
    put_acceptFocus(TRUE);
    // The background shows the state backgrounds through the state blend.
    atl::CComPtr<IFqDraw> blend;
    if (IUnknown *object = m_stateBlend.GetBlend())
        object->QueryInterface(IID_IFqDraw, reinterpret_cast<void **>(&blend));
    if (blend)
        CFqFrame::put_background(blend);
}

CFqButton::~CFqButton()
{
    m_toolTip2 = static_cast<LPCWSTR>(nullptr);
    m_toolTip = static_cast<LPCWSTR>(nullptr);
    m_textPart = nullptr;
    m_text2Part = nullptr;
    m_imagePart = nullptr;
    m_image2Part = nullptr;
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
    m_textPart = nullptr;
    m_text2Part = nullptr;
    return CFqControl::Uninit();
}

HRESULT CFqButton::put_background(IFqDraw *draw)
{
    InvalidateAutoSize();
    return CFqFrame::put_background(draw);
}

HRESULT CFqButton::put_toolTip(BSTR text)
{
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
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    auto markHandled = [&] {
        if (handled)
            *handled = TRUE;
    };
    for (DWORD ignored : kIgnoredMessages)
        if (record->dwMsgId == ignored)
            return S_OK;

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
    FreezeState();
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
        FireBag(FQEVT_COMMAND, L"bDefaultAction", TRUE, true);
        break;
    case FQBUTTON_TOGGLE: {
        BOOL pushed = !(m_state & FQSTATE_PUSHED);
        ModifyState(pushed ? FQSTATE_PUSHED : 0, kPushedMask, FALSE);
        FireBag(FQEVT_BUTTON_PUSHEDCHANGE, L"bPushed", pushed, true);
        break;
    }
    case FQBUTTON_FACESWITCH:
    case FQBUTTON_PRESSNOTIFY:
        ApplyStateTransition(FQMSG_LCLICK);
        FireBag(FQEVT_BUTTON_FACECHANGE, L"nFace", (m_state & FQSTATE_FACE2) ? 1 : 0, false);
        break;
    default:
        break;
    }
}

HRESULT CFqButton::CalcSizeInside(int cx, int cy, SIZE *contentSize, SIZE *textSize, SIZE *imageSize,
                                  SIZE *backgroundSize, BOOL bothFaces)
{
    if (!contentSize || !textSize || !imageSize) {
        LogControlAssert(L"CFqButton::CalcSizeInside| 错误参数");
        return E_FAIL;
    }
    BOOL autoWidth = FALSE;
    if (SUCCEEDED(get_autoWidth(&autoWidth)) && autoWidth)
        cx = -1;
    const SIZE zero = {0, 0};
    *contentSize = *textSize = *imageSize = zero;
    if (backgroundSize)
        *backgroundSize = zero;

    if (m_textPart && !m_textHidden)
        *textSize = MeasurePart(m_textPart, cx, cy);
    if (m_imagePart && !m_textureHidden)
        *imageSize = MeasurePart(m_imagePart, cx, cy);
    if (m_style == FQBUTTON_FACESWITCH) {
        auto combine = [&](IUnknown *second, bool hidden, bool hasFirst, SIZE *size) {
            if (!second || hidden)
                return;
            SIZE other = MeasurePart(second, cx, cy);
            if (bothFaces) {
                size->cx = std::max(size->cx, other.cx);
                size->cy = std::max(size->cy, other.cy);
            } else if ((m_state & FQSTATE_FACE2) || !hasFirst) {
                *size = other;
            }
        };
        combine(m_text2Part, m_textHidden != FALSE, m_textPart != nullptr, textSize);
        combine(m_image2Part, m_textureHidden != FALSE, m_imagePart != nullptr, imageSize);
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
    bool sideBySide = m_textImageRelation == FQTIR_IMAGE_LEFT || m_textImageRelation == FQTIR_IMAGE_RIGHT;
    auto sum = [&](LONG a, LONG b) { return (a && b) ? a + m_internalGap + b : (a ? a : b); };
    if (sideBySide) {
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
    size->cx = content.cx == -1 ? -1 : std::max(content.cx + m_border.left + m_border.right, background.cx);
    size->cy = content.cy == -1 ? -1 : std::max(content.cy + m_border.top + m_border.bottom, background.cy);
    return S_OK;
}

void CFqButton::ArrangeParts()
{
    if (CheckLocked()) {
        m_arrangePending = TRUE;
        return;
    }
    RECT r = GetClientRect();
    r.left += m_border.left;
    r.top += m_border.top;
    r.right -= m_border.right;
    r.bottom -= m_border.bottom;
    SIZE content, text, image;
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
    RECT c = PlaceBox(r, content, blockAnchor);
    switch (m_textImageRelation) {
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
        if (m_imageRect.right > m_imageRect.left)
            m_textRect.left = std::max(m_textRect.left, m_imageRect.right + m_internalGap);
        break;
    case FQTIR_IMAGE_RIGHT:
        m_imageRect = PlaceBox(c, image, FQANCHOR_RIGHTCENTER);
        m_textRect = PlaceBox(c, text, FQANCHOR_LEFTCENTER);
        if (m_imageRect.right > m_imageRect.left)
            m_textRect.right = std::min(m_textRect.right, m_imageRect.left - m_internalGap);
        break;
    default:
        return;
    }
    m_textRect.left = std::max(m_textRect.left, r.left);
    m_textRect.right = std::min(m_textRect.right, r.right);
    if (m_textImageRelation == FQTIR_IMAGE_LEFT || m_textImageRelation == FQTIR_IMAGE_RIGHT)
        OffsetRect(&m_textRect, 0, -1);
}

void CFqButton::OnPaint(tagBaseArg *record)
{
    UpdateAutoSize();
    if (m_arrangePending && !CheckLocked()) {
        ArrangeParts();
        m_arrangePending = FALSE;
    }
    if (record->dwSize < sizeof(tagPaintArg))
        return;
    UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<const tagPaintArg *>(record)->hCanvas);
    if (!canvas)
        return;
    IFqDraw *image = m_imagePart;
    IFqFontString *text = m_textPart;
    if (m_style & FQBUTTON_FACESWITCH) { // styles 2 and 3
        if (!image)
            image = m_image2Part;
        if (!text)
            text = m_text2Part;
    }
    if (m_state & FQSTATE_FACE2) {
        if (m_image2Part)
            image = m_image2Part;
        if (m_text2Part)
            text = m_text2Part;
    }
    bool pushed = (m_state & FQSTATE_PUSHED) != 0;
    if (image && !m_textureHidden) {
        atl::CComPtr<IFqTexture> texture;
        if (SUCCEEDED(image->QueryInterface(IID_IFqTexture, reinterpret_cast<void **>(&texture))) && texture)
            texture->put_gray(m_textureGray);
        RECT rect = m_imageRect;
        OffsetRect(&rect, m_textureInching.x, m_textureInching.y);
        if (pushed)
            OffsetRect(&rect, m_sinkage.x, m_sinkage.y);
        if (m_textureAlpha >= kOpaqueAlpha) {
            image->Draw(canvas, &rect);
        } else {
            atl::CComPtr<IFqBlendDraw> blend;
            if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqBlendDraw, IID_IFqBlendDraw, reinterpret_cast<void **>(&blend))) &&
                blend) {
                double alpha = std::max(0.0, m_textureAlpha) * kAlphaScale;
                blend->put_foreground(image);
                blend->put_alpha(static_cast<BYTE>(std::min(alpha, 255.0)));
                blend->Draw(canvas, &rect);
            }
        }
    }
    if (text && !m_textHidden) {
        COLORREF colors[] = {m_normalColor, m_highlightColor, m_pushedColor};
        int visual = m_state & kStateLowMask;
        COLORREF color = visual < 3 ? colors[visual] : m_normalColor;
        text->put_color(kAlphaOpaque | (color & kRgbMask));
        text->put_colorize(m_textColorize);
        RECT rect = m_textRect;
        OffsetRect(&rect, m_textInching.x, m_textInching.y);
        if (pushed)
            OffsetRect(&rect, m_sinkage.x, m_sinkage.y);
        text->Draw(canvas, &rect);
    }
}

UINT CFqButton::TextFormat(bool existing) const
{
    UINT format = existing ? kFormatExisting : kFormatNew;
    return m_prefix ? format : (format | DT_NOPREFIX);
}

HRESULT CFqButton::EnsureTextPart(atl::CComPtr<IFqFontString> &part)
{
    if (part)
        return S_OK;
    atl::CComPtr<IFqFontString> made;
    if (!CreateFontStringElement(&made) || !made)
        return E_FAIL;
    made->put_format(TextFormat(false));
    part = made;
    return S_OK;
}

HRESULT CFqButton::get_text(BSTR *value)
{
    if (!m_textPart)
        return E_FAIL;
    return m_textPart->get_text(value);
}

HRESULT CFqButton::put_text(BSTR value)
{
    SetMnemonicFromText(value);
    HRESULT hr = EnsureTextPart(m_textPart);
    if (FAILED(hr))
        return hr;
    hr = m_textPart->put_text(value);
    Rearrange();
    InvalidateAutoSize();
    Repaint();
    return hr;
}

HRESULT CFqButton::get_text2(BSTR *value)
{
    if (!m_text2Part)
        return E_FAIL;
    return m_text2Part->get_text(value);
}

HRESULT CFqButton::put_text2(BSTR value)
{
    HRESULT hr = EnsureTextPart(m_text2Part);
    if (FAILED(hr))
        return hr;
    if (SUCCEEDED(m_text2Part->put_text(value)))
        Rearrange();
    InvalidateAutoSize();
    Repaint();
    return S_OK;
}

HRESULT CFqButton::get_normalColor(DWORD *value)
{
    if (!value)
        return E_POINTER;
    *value = kAlphaOpaque | m_normalColor;
    return S_OK;
}

HRESULT CFqButton::put_normalColor(DWORD value)
{
    m_normalColor = value & kRgbMask;
    // 0 counts as unset: the other colours follow the normal one until they are given.
    if (!m_highlightColor)
        m_highlightColor = m_normalColor;
    if (!m_pushedColor)
        m_pushedColor = m_normalColor;
    Repaint();
    return S_OK;
}

HRESULT CFqButton::get_highlightColor(DWORD *value)
{
    if (!value)
        return E_POINTER;
    *value = kAlphaOpaque | m_highlightColor;
    return S_OK;
}

HRESULT CFqButton::put_highlightColor(DWORD value)
{
    m_highlightColor = value & kRgbMask;
    Repaint();
    return S_OK;
}

HRESULT CFqButton::get_pushedColor(DWORD *value)
{
    if (!value)
        return E_POINTER;
    *value = kAlphaOpaque | m_pushedColor;
    return S_OK;
}

HRESULT CFqButton::put_pushedColor(DWORD value)
{
    m_pushedColor = value & kRgbMask;
    Repaint();
    return S_OK;
}

HRESULT CFqButton::get_toolTip2(BSTR *value)
{
    return CopyText(m_toolTip2, value);
}

HRESULT CFqButton::put_toolTip2(BSTR value)
{
    m_toolTip2 = static_cast<LPCWSTR>(value);
    if (m_state & FQSTATE_FACE2)
        CFqFrame::put_toolTip(value);
    return S_OK;
}

#define FQ_BUTTON_GETTER(name, member)   \
    HRESULT CFqButton::get_##name(BOOL *value) \
    {                                          \
        if (!value)                            \
            return E_POINTER;                  \
        *value = member;                       \
        return S_OK;                           \
    }
FQ_BUTTON_GETTER(textHidden, m_textHidden)
FQ_BUTTON_GETTER(textureHidden, m_textureHidden)
FQ_BUTTON_GETTER(textureColorize, m_textureColorize)
FQ_BUTTON_GETTER(textColorize, m_textColorize)
FQ_BUTTON_GETTER(prefix, m_prefix)
FQ_BUTTON_GETTER(textureGray, m_textureGray)
#undef FQ_BUTTON_GETTER

HRESULT CFqButton::put_textHidden(BOOL value)
{
    m_textHidden = value == 1;
    InvalidateAutoSize();
    Rearrange();
    return S_OK;
}

HRESULT CFqButton::put_textureHidden(BOOL value)
{
    m_textureHidden = value == 1;
    InvalidateAutoSize();
    Rearrange();
    return S_OK;
}

namespace {

HRESULT GetPoint(const POINT &point, int *x, int *y)
{
    if (!x || !y)
        return E_POINTER;
    *x = point.x;
    *y = point.y;
    return S_OK;
}

} // namespace

HRESULT CFqButton::get_textInching(int *x, int *y) { return GetPoint(m_textInching, x, y); }
HRESULT CFqButton::put_textInching(int x, int y)
{
    m_textInching = POINT{x, y};
    return S_OK;
}
HRESULT CFqButton::get_textureInching(int *x, int *y) { return GetPoint(m_textureInching, x, y); }
HRESULT CFqButton::put_textureInching(int x, int y)
{
    m_textureInching = POINT{x, y};
    return S_OK;
}
HRESULT CFqButton::get_sinkage(int *x, int *y) { return GetPoint(m_sinkage, x, y); }
HRESULT CFqButton::put_sinkage(int x, int y)
{
    m_sinkage = POINT{x, y};
    return S_OK;
}

HRESULT CFqButton::get_font(IFqFont **value)
{
    if (!m_textPart)
        return E_FAIL;
    return m_textPart->get_font(value);
}

HRESULT CFqButton::put_font(IFqFont *value)
{
    HRESULT hr = EnsureTextPart(m_textPart);
    if (SUCCEEDED(hr))
        hr = EnsureTextPart(m_text2Part);
    if (FAILED(hr))
        return hr;
    m_textPart->put_font(value);
    m_text2Part->put_font(value);
    Rearrange();
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqButton::put_textureColorize(BOOL value)
{
    m_textureColorize = value;
    for (IFqDraw *part : {m_imagePart.p, m_image2Part.p})
        if (part)
            part->put_colorize(value);
    return S_OK;
}

HRESULT CFqButton::put_textColorize(BOOL value)
{
    m_textColorize = value;
    return S_OK;
}

HRESULT CFqButton::PutTexture(atl::CComPtr<IFqDraw> &part, BSTR file)
{
    atl::CComPtr<IFqTexture> texture;
    HRESULT hr = Util::Fq::CreateObject(IID_IFqTexture, IID_IFqTexture, reinterpret_cast<void **>(&texture));
    if (FAILED(hr) || !texture)
        return FAILED(hr) ? hr : E_FAIL;
    part = nullptr;
    texture->put_gray(m_textureGray);
    texture->put_colorize(m_textureColorize);
    texture->put_trans(TRUE);
    texture->put_file(file);
    part = texture;
    Rearrange();
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqButton::GetTexture(atl::CComPtr<IFqDraw> &part, BSTR *file)
{
    if (!part) {
        HRESULT hr = PutTexture(part, nullptr);
        if (FAILED(hr))
            return hr;
    }
    atl::CComPtr<IFqTexture> texture;
    if (FAILED(part->QueryInterface(IID_IFqTexture, reinterpret_cast<void **>(&texture))) || !texture)
        return E_FAIL;
    return texture->get_file(file);
}

HRESULT CFqButton::get_texture(BSTR *value) { return GetTexture(m_imagePart, value); }
HRESULT CFqButton::put_texture(BSTR value) { return PutTexture(m_imagePart, value); }
HRESULT CFqButton::get_texture2(BSTR *value) { return GetTexture(m_image2Part, value); }
HRESULT CFqButton::put_texture2(BSTR value) { return PutTexture(m_image2Part, value); }

HRESULT CFqButton::get_logoDraw(IFqDraw **value)
{
    if (!value)
        return E_POINTER;
    return m_imagePart ? m_imagePart.CopyTo(value) : S_OK;
}

HRESULT CFqButton::put_logoDraw(IFqDraw *value)
{
    m_imagePart = value;
    Rearrange();
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqButton::get_logoDraw2(IFqDraw **value)
{
    if (!value)
        return E_POINTER;
    return m_image2Part ? m_image2Part.CopyTo(value) : S_OK;
}

HRESULT CFqButton::put_logoDraw2(IFqDraw *value)
{
    m_image2Part = value;
    Rearrange();
    InvalidateAutoSize();
    return S_OK;
}

namespace {

HRESULT GetInt(int member, int *value)
{
    if (!value)
        return E_POINTER;
    *value = member;
    return S_OK;
}

} // namespace

HRESULT CFqButton::get_textimagerelation(int *value) { return GetInt(m_textImageRelation, value); }
HRESULT CFqButton::put_textimagerelation(int value)
{
    m_textImageRelation = value;
    Rearrange();
    return S_OK;
}
HRESULT CFqButton::get_internalGap(int *value) { return GetInt(m_internalGap, value); }
HRESULT CFqButton::put_internalGap(int value)
{
    m_internalGap = value;
    Rearrange();
    return S_OK;
}
HRESULT CFqButton::get_style(int *value) { return GetInt(m_style, value); }
HRESULT CFqButton::put_style(int value)
{
    m_style = value;
    return S_OK;
}
HRESULT CFqButton::get_face(int *value) { return GetInt((m_state & FQSTATE_FACE2) ? 1 : 0, value); }
HRESULT CFqButton::put_face(int value)
{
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
    if (value != FQSTATE_HIGHLIGHT && value != FQSTATE_PUSHED)
        value = 0;
    ModifyState(value, FQSTATE_VISUAL_MASK, TRUE);
    Repaint();
    return S_OK;
}

HRESULT CFqButton::get_border(int *left, int *top, int *right, int *bottom)
{
    if (!left || !top || !right || !bottom)
        return E_POINTER;
    *left = m_border.left;
    *top = m_border.top;
    *right = m_border.right;
    *bottom = m_border.bottom;
    return S_OK;
}

HRESULT CFqButton::put_border(int left, int top, int right, int bottom)
{
    m_border = RECT{left, top, right, bottom};
    return S_OK;
}

HRESULT CFqButton::get_horizontalAlignment(int *value) { return GetInt(m_horizontalAlignment, value); }
HRESULT CFqButton::put_horizontalAlignment(int value)
{
    m_horizontalAlignment = value;
    Rearrange();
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
    m_prefix = value == 1;
    for (IFqFontString *part : {m_textPart.p, m_text2Part.p})
        if (part)
            part->put_format(TextFormat(true));
    return S_OK;
}

HRESULT CFqButton::get_textureAlpha(double *value)
{
    if (!value)
        return E_POINTER;
    *value = m_textureAlpha;
    return S_OK;
}

HRESULT CFqButton::put_textureAlpha(double value)
{
    m_textureAlpha = value;
    return S_OK;
}

HRESULT CFqButton::put_textureGray(BOOL value)
{
    m_textureGray = value;
    return S_OK;
}

HRESULT CFqButton::get_postFix(BSTR *value)
{
    if (!m_textPart)
        return E_FAIL;
    return m_textPart->get_postFix(value);
}

HRESULT CFqButton::put_postFix(BSTR value)
{
    HRESULT hr = EnsureTextPart(m_textPart);
    if (FAILED(hr))
        return hr;
    hr = m_textPart->put_postFix(value);
    Rearrange();
    InvalidateAutoSize();
    Repaint();
    return hr;
}

HRESULT CFqButton::get_skinDraw(BOOL *value)
{
    if (!m_textPart)
        return E_FAIL;
    return m_textPart->get_skinDraw(value);
}

HRESULT CFqButton::put_skinDraw(BOOL value)
{
    for (IFqFontString *part : {m_textPart.p, m_text2Part.p})
        if (part)
            part->put_skinDraw(value);
    return S_OK;
}

HRESULT CFqButton::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    IFqButton *self = nullptr; // borrowed: the owner holds it
    atl::CComPtr<IFqButton> owner;
    if (m_owner && SUCCEEDED(m_owner->QueryInterface(IID_IFqButton, reinterpret_cast<void **>(&owner))))
        self = owner;
    if (!self)
        return S_OK;

    BOOL flag = FALSE;
    int number = 0;
    DWORD color = 0;
    double real = 0;
    auto readBool = [&](LPCWSTR name, auto apply) {
        if (SUCCEEDED(Util::Metadata::GetBOOL(node, name, &flag)))
            apply(flag);
    };
    auto readText = [&](LPCWSTR name, HRESULT (STDMETHODCALLTYPE IFqButton::*setter)(BSTR)) {
        wchar_t *text = nullptr;
        if (SUCCEEDED(Util::Metadata::Get(node, name, &text)) && text) {
            CJvBSTR value(text);
            Util::Metadata::FreeData(text);
            (self->*setter)(value);
        }
    };
    auto readColor = [&](LPCWSTR name, HRESULT (STDMETHODCALLTYPE IFqButton::*setter)(DWORD)) {
        if (SUCCEEDED(Util::Metadata::Get(node, name, &color)))
            (self->*setter)(color);
    };
    auto readEnum = [&](LPCWSTR name, auto apply) {
        if (SUCCEEDED(ReadEnumAttribute(node, name, &number)))
            apply(number);
    };
    auto readPoint = [&](LPCWSTR name, POINT &point) {
        int x = 0, y = 0;
        if (SUCCEEDED(GetMetadataSize(node, name, &x, &y)))
            point = POINT{x, y};
    };
    auto readDraw = [&](LPCWSTR name, auto apply) {
        atl::CComPtr<IFqDraw> draw;
        if (SUCCEEDED(Util::Metadata::GetElement(node, name, &draw)) && draw)
            apply(draw);
    };

    readBool(L"textColorize", [&](BOOL v) { m_textColorize = v; });
    readText(L"text", &IFqButton::put_text);
    readText(L"text2", &IFqButton::put_text2);
    readBool(L"textureColorize", [&](BOOL v) { self->put_textureColorize(v); });
    readText(L"texture", &IFqButton::put_texture);
    readText(L"texture2", &IFqButton::put_texture2);
    readColor(L"normalColor", &IFqButton::put_normalColor);
    readColor(L"highlightColor", &IFqButton::put_highlightColor);
    readColor(L"pushedColor", &IFqButton::put_pushedColor);
    CJvBSTR fontName(L"font");
    atl::CComPtr<IFqFont> font;
    if (SUCCEEDED(ReadFontAttribute(node, fontName, &font)) && font)
        self->put_font(font);
    readDraw(L"logoDraw", [&](IFqDraw *d) { self->put_logoDraw(d); });
    readDraw(L"logoDraw2", [&](IFqDraw *d) { self->put_logoDraw2(d); });
    readEnum(L"textimagerelation", [&](int v) { self->put_textimagerelation(v); });
    readEnum(L"horizontalAlignment", [&](int v) { self->put_horizontalAlignment(v); });
    if (SUCCEEDED(Util::Metadata::Get(node, L"internalGap", &number)))
        self->put_internalGap(number);
    readEnum(L"style", [&](int v) { m_style = v; });
    readEnum(L"state", [&](int v) { self->put_state(v); });
    RECT border;
    if (atl::CComPtr<IJvTypedValue> value = FqReadTypedValue(node, L"border", JVVK_RECT))
        if (SUCCEEDED(value->GetRect(&border)))
            m_border = border;
    readBool(L"prefix", [&](BOOL v) { self->put_prefix(v); });
    readText(L"toolTip2", &IFqButton::put_toolTip2);
    readBool(L"textureHidden", [&](BOOL v) { self->put_textureHidden(v); });
    readBool(L"textHidden", [&](BOOL v) { self->put_textHidden(v); });
    if (SUCCEEDED(Util::Metadata::Get(node, L"face", &number)))
        self->put_face(number);
    readPoint(L"sinkage", m_sinkage);
    readPoint(L"textInching", m_textInching);
    readPoint(L"textureInching", m_textureInching);
    readBool(L"defaultButton", [&](BOOL v) { self->put_defaultButton(v); });
    if (SUCCEEDED(Util::Metadata::Get(node, L"textureAlpha", &real)))
        m_textureAlpha = real;
    readBool(L"textureGray", [&](BOOL v) { m_textureGray = v; });
    readBool(L"skinDraw", [&](BOOL v) { self->put_skinDraw(v); });
    static const struct {
        LPCWSTR name;
        int key, mask;
    } backgrounds[] = {
        {L"normalDefaultBackground", FQSTATE_DEFAULT | 0, kDefaultKeyMask},
        {L"highlightDefaultBackground", FQSTATE_DEFAULT | FQSTATE_HIGHLIGHT, kDefaultKeyMask},
        {L"pushedDefaultBackground", FQSTATE_DEFAULT | FQSTATE_PUSHED, kDefaultKeyMask},
        {L"normalBackground2", FQSTATE_FACE2 | 0, kFace2KeyMask},
        {L"highlightBackground2", FQSTATE_FACE2 | FQSTATE_HIGHLIGHT, kFace2KeyMask},
        {L"pushedBackground2", FQSTATE_FACE2 | FQSTATE_PUSHED, kFace2KeyMask},
    };
    for (const auto &b : backgrounds)
        readDraw(b.name, [&](IFqDraw *d) { PutStateBackground(b.key, b.mask, d); });
    return S_OK;
}
