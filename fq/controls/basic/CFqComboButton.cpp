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
#include "FqControlAttributes.h"
#include "FqControlSupport.h"
#include "pentrix/Pentrix.h"

namespace {

const RECT kDefaultBorder = {2, 2, 2, 2};
const int kDefaultRelation = 3;
const int kDefaultInternalGap = 3;
const int kDefaultArrowGap = 2;
const int kDefaultPartOverlap = 1;
const int kHitClient = 1;
const int kMaxState = 15;
const int kAllBits = -1;
const int kLowBitsAndParts = 0xFFFF000F; // what put_state and attaching clear
const BYTE kAnchorCenter = 48, kAnchorLeftVCenter = 33, kAnchorTopHCenter = 18;
const DWORD kIgnoredMessage = 913;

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

} // namespace

CFqComboButton::CFqComboButton()
    : m_textRect{0, 0, 0, 0}, m_textureRect{0, 0, 0, 0}, m_arrowRect{0, 0, 0, 0}, m_buttonArea{0, 0, 0, 0},
      m_arrowArea{0, 0, 0, 0}, m_buttonTable(static_cast<DWORD>(kAllBits)), m_arrowTable(static_cast<DWORD>(kAllBits)),
      m_textImageRelation(kDefaultRelation), m_internalGap(kDefaultInternalGap), m_arrowGap(kDefaultArrowGap),
      m_partOverlap(kDefaultPartOverlap), m_border(kDefaultBorder), m_pressedPart(kNone), m_textHidden(FALSE),
      m_textureHidden(FALSE), m_arrangePending(FALSE), m_style(FQCOMBO_PUSH)
{
    CFqButton::ControlTable();
    StorePadding(0, 0, 0, 0);
    atl::CComPtr<IFqDraw> blend;
    if (IUnknown *object = m_stateBlend.GetBlend())
        object->QueryInterface(IID_IFqDraw, reinterpret_cast<void **>(&blend));
    if (blend)
        CFqFrame::put_background(blend);
}

CFqComboButton::~CFqComboButton()
{
    m_textPart = nullptr;
    m_texturePart = nullptr;
    m_arrowPart = nullptr;
}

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
    if (m_style == FQCOMBO_TOGGLE)
        m_buttonTable.Add(FQCOMBO_BUTTON_PUSHED, COMBO_BUTTON_PRESS, FQCOMBO_BUTTON_HOT);
    else
        m_buttonTable.Add(FQCOMBO_BUTTON_PUSHED, COMBO_BUTTON_RELEASE, FQCOMBO_BUTTON_HOT);
}

HRESULT CFqComboButton::AttachTo(IFqElement *host, IJvData *metadata)
{
    BuildPartTables();
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    ModifyState(m_state & ~kLowBitsAndParts, kAllBits, FALSE);
    FireEvent(FQEVT_COMBOBUTTON_NORMAL, nullptr);
    put_ncHitTest(kHitClient);
    put_tabStop(TRUE);
    ArrangeParts();
    return hr;
}

HRESULT CFqComboButton::Uninit()
{
    m_textPart = nullptr;
    m_texturePart = nullptr;
    m_arrowPart = nullptr;
    return CFqControl::Uninit();
}

HRESULT CFqComboButton::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    wchar_t *text = nullptr;
    if (SUCCEEDED(Util::Metadata::Get(node, L"text", &text)) && text) {
        put_text(CJvBSTR(text));
        Util::Metadata::FreeData(text);
    }
    DWORD color = 0;
    if (SUCCEEDED(Util::Metadata::Get(node, L"clrText", &color)))
        put_clrText(color);
    atl::CComPtr<IFqFont> font;
    if (SUCCEEDED(ReadFontAttribute(node, CJvBSTR(L"font"), &font)) && font)
        put_font(font);
    if (SUCCEEDED(Util::Metadata::Get(node, L"texture", &text)) && text) {
        put_texture(CJvBSTR(text));
        Util::Metadata::FreeData(text);
    }
    if (SUCCEEDED(Util::Metadata::Get(node, L"arrow", &text)) && text) {
        put_arrow(CJvBSTR(text));
        Util::Metadata::FreeData(text);
    }
    int value = 0;
    if (SUCCEEDED(ReadEnumAttribute(node, L"style", &value)))
        put_style(value);
    if (SUCCEEDED(ReadEnumAttribute(node, L"textimagerelation", &value)))
        m_textImageRelation = value;
    if (SUCCEEDED(Util::Metadata::Get(node, L"internalGap", &value)))
        m_internalGap = value;
    if (SUCCEEDED(Util::Metadata::Get(node, L"arrowGap", &value)))
        put_arrowGap(value);
    if (SUCCEEDED(ReadEnumAttribute(node, L"state", &value)))
        put_state(value);
    RECT border = {};
    if (atl::CComPtr<IJvTypedValue> typed = FqReadTypedValue(node, L"border", JVVK_RECT))
        if (SUCCEEDED(typed->GetRect(&border))) {
            m_border = border;
            InvalidateAutoSize();
        }
    BOOL flag = FALSE;
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"textHidden", &flag)))
        put_textHidden(flag);
    if (SUCCEEDED(Util::Metadata::GetBOOL(node, L"textureHidden", &flag)))
        put_textureHidden(flag);
    struct PartBackground {
        LPCWSTR name;
        int key, mask;
    };
    const PartBackground backgrounds[] = {
        {L"arrowNormalBackground", 0, FQCOMBO_ARROW_MASK},
        {L"arrowHighlightBackground", FQCOMBO_ARROW_HOT, FQCOMBO_ARROW_MASK},
        {L"arrowPushedBackground", FQCOMBO_ARROW_PUSHED, FQCOMBO_ARROW_MASK},
        {L"buttonNormalBackground", 0, FQCOMBO_BUTTON_MASK},
        {L"buttonHighlightBackground", FQCOMBO_BUTTON_HOT, FQCOMBO_BUTTON_MASK},
        {L"buttonPushedBackground", FQCOMBO_BUTTON_PUSHED, FQCOMBO_BUTTON_MASK},
    };
    for (const PartBackground &b : backgrounds) {
        atl::CComPtr<IFqDraw> draw;
        if (SUCCEEDED(Util::Metadata::GetElement(node, b.name, &draw)) && draw)
            PutPartBackground(b.key, b.mask, draw);
    }
    return S_OK;
}

// ---- state

HRESULT CFqComboButton::ApplyStateTransition(DWORD key)
{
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
    const int word = (m_state & ~mask) | bits;
    auto found = m_stateDraws.find(word & partMask);
    if (found != m_stateDraws.end())
        blend.SwitchTo(found->second, (word & pushedBit) ? FALSE : fade);
    else
        blend.SwitchTo(nullptr, FALSE);
}

HRESULT CFqComboButton::ModifyState(int bits, int mask, BOOL fade)
{
    if (!m_animate)
        fade = FALSE;
    if (!m_frozen) {
        SwitchPartBlend(m_arrowBlend, bits, mask, FQCOMBO_ARROW_MASK, FQCOMBO_ARROW_PUSHED, fade);
        SwitchPartBlend(m_buttonBlend, bits, mask, FQCOMBO_BUTTON_MASK, FQCOMBO_BUTTON_PUSHED, fade);
    }
    HRESULT hr = CFqControl::ModifyState(bits, mask, fade);
    if (!m_frozen) {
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
    if (value > kMaxState) {
        LogControlAssert(L"CFqComboButton::put_state| 参数错误");
        return E_INVALIDARG;
    }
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
    ModifyState(word, kAllBits, FALSE);
    FireEvent(eventId, nullptr);
    return S_OK;
}

// ---- input

POINT CFqComboButton::ClientPoint(tagBaseArg *record)
{
    const tagMouseArg *mouse = reinterpret_cast<const tagMouseArg *>(record);
    POINT point = {mouse->x, mouse->y};
    Util::Fq::ScreenPoint2ClientPoint(GetSelfFrame(), point);
    return point;
}

HRESULT CFqComboButton::OnLButtonDown(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                      BOOL *continueRoute)
{
    POINT point = ClientPoint(record);
    DWORD key = 0;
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
    FreezeState();
    if (handled)
        *handled = TRUE;
    HRESULT hr = CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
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
    const DWORD key = reinterpret_cast<const tagKeyArg *>(record)->dwVirtualKey;
    const bool press = key == VK_RETURN || key == VK_SPACE;
    if (m_style != FQCOMBO_KEYPRESS && press) {
        if (handled)
            *handled = TRUE;
        if (m_style == FQCOMBO_PUSH) {
            FireEvent(FQEVT_COMBOBUTTON_CLICK, nullptr);
            return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
        }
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
        ModifyState(0, FQCOMBO_ARROW_MASK, FALSE);
        Repaint();
        return hr;
    }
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
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_MOUSEMOVE: {
        if (handled)
            *handled = TRUE;
        POINT point = ClientPoint(record);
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
        m_pressedPart = kNone;
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_LBUTTONDOWN:
        return OnLButtonDown(target, record, handled, result, continueRoute);
    case FQMSG_LBUTTONUP:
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
        OnEraseBackground(record);
        return S_OK;
    case FQMSG_LOCK:
        if (m_arrangePending && !CheckLocked()) {
            ArrangeParts();
            m_arrangePending = FALSE;
        }
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_SIZECHANGE:
        ArrangeParts();
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    case FQMSG_ENABLECHANGE:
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
    if (!content || !text || !texture || !arrow) {
        LogControlAssert(L"CFqComboButton::CalcSizeInside| 错误参数");
        return E_FAIL;
    }
    *content = *text = *texture = *arrow = SIZE{0, 0};
    if (m_textPart && !m_textHidden)
        *text = MeasurePart(m_textPart, cx, cy);
    if (m_texturePart && !m_textureHidden)
        *texture = MeasurePart(m_texturePart, cx, cy);
    if (m_arrowPart)
        *arrow = MeasurePart(m_arrowPart, cx, cy);
    CJvBSTR string;
    if (m_textPart)
        m_textPart->get_text(&string);
    const bool hasText = string.Length() > 0;
    if (m_textImageRelation == FQTIR_IMAGE_LEFT || m_textImageRelation == FQTIR_IMAGE_RIGHT) {
        if (hasText && m_texturePart && !m_textHidden)
            content->cx = text->cx + m_internalGap + texture->cx;
        else if (m_texturePart && m_textHidden)
            content->cx = texture->cx;
        else
            content->cx = hasText ? text->cx : texture->cx;
        content->cy = std::max(text->cy, texture->cy);
    } else {
        if (hasText && m_texturePart)
            content->cy = text->cy + m_internalGap + texture->cy;
        else
            content->cy = hasText ? text->cy : texture->cy;
        content->cx = std::max(text->cx, texture->cx);
    }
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
    size->cx = content.cx == 0 ? 0
                               : content.cx + (arrow.cx ? m_arrowGap + arrow.cx : 0) + m_border.left + m_border.right;
    size->cy = content.cy == 0 ? 0 : std::max(content.cy, arrow.cy) + m_border.top + m_border.bottom;
    return S_OK;
}

HRESULT CFqComboButton::ArrangeParts()
{
    if (CheckLocked()) {
        m_arrangePending = TRUE;
        return S_OK;
    }
    RECT c = GetClientRect();
    SIZE content, text, texture, arrow;
    CalcSizeInside(-1, -1, &content, &text, &texture, &arrow);
    m_arrowArea = RECT{c.right - arrow.cx, c.top, c.right, c.bottom};
    m_arrowArea.left -= m_border.right;
    m_buttonArea = RECT{c.left, c.top, m_arrowArea.left + m_partOverlap, c.bottom};
    RECT block = Offset(PlaceBox(m_buttonArea, content, kAnchorCenter), m_border.left, 0);
    m_arrowRect = Offset(PlaceBox(m_arrowArea, arrow, kAnchorCenter), -m_border.right, 0);
    switch (m_textImageRelation) {
    case FQTIR_IMAGE_ABOVE:
        m_textureRect = PlaceBox(block, texture, kAnchorTopHCenter);
        m_textRect = BelowCentre(MidOf(m_textureRect.left, m_textureRect.right),
                                 m_textureRect.bottom + (m_texturePart ? m_internalGap : 0), text);
        break;
    case FQTIR_IMAGE_BELOW:
        m_textRect = PlaceBox(block, text, kAnchorTopHCenter);
        m_textureRect = BelowCentre(MidOf(m_textRect.left, m_textRect.right),
                                    m_textRect.bottom + (m_textPart ? m_internalGap : 0), texture);
        break;
    case FQTIR_IMAGE_LEFT:
        m_textureRect = PlaceBox(block, texture, kAnchorLeftVCenter);
        m_textRect = RightOfMiddle(m_textureRect.right + (m_texturePart ? m_internalGap : 0),
                                   MidOf(m_textureRect.top, m_textureRect.bottom), text);
        break;
    case FQTIR_IMAGE_RIGHT:
        m_textRect = PlaceBox(block, text, kAnchorLeftVCenter);
        m_textureRect = RightOfMiddle(m_textRect.right + (m_textPart ? m_internalGap : 0),
                                      MidOf(m_textRect.top, m_textRect.bottom), texture);
        break;
    default:
        break;
    }
    return S_OK;
}

void CFqComboButton::OnPaint(tagBaseArg *record)
{
    if (m_arrangePending && !CheckLocked()) {
        ArrangeParts();
        m_arrangePending = FALSE;
    }
    if (record->dwSize < sizeof(tagPaintArg))
        return;
    UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<const tagPaintArg *>(record)->hCanvas);
    if (!canvas)
        return;
    const int buttonShift = (m_state & FQCOMBO_BUTTON_PUSHED) ? 1 : 0;
    const int arrowShift = (m_state & FQCOMBO_ARROW_PUSHED) ? 1 : 0;
    if (m_texturePart && !m_textureHidden) {
        RECT r = Offset(m_textureRect, buttonShift, buttonShift);
        m_texturePart->Draw(canvas, &r);
    }
    if (m_textPart && !m_textHidden) {
        RECT r = Offset(m_textRect, buttonShift, buttonShift);
        m_textPart->Draw(canvas, &r);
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
        atl::CComPtr<IFqDraw> shown;
        if (IUnknown *object = blend.GetBlend())
            object->QueryInterface(IID_IFqDraw, reinterpret_cast<void **>(&shown));
        if (shown && blend.GetCurrent())
            shown->Draw(canvas, &rect);
    };
    draw(m_stateBlend, GetClientRect());
    draw(m_arrowBlend, m_arrowArea);
    draw(m_buttonBlend, m_buttonArea);
}

// ---- properties

HRESULT CFqComboButton::EnsureTextPart()
{
    if (m_textPart)
        return S_OK;
    atl::CComPtr<IFqFontString> part;
    if (!CreateCoreObject(IID_IFqFontString, IID_IFqFontString, reinterpret_cast<void **>(&part)) || !part)
        return E_FAIL;
    m_textPart = part;
    return S_OK;
}

HRESULT CFqComboButton::get_text(BSTR *text)
{
    if (!m_textPart) {
        LogControlAssert(L"CFqComboButton::get_text| 冇Text");
        return E_FAIL;
    }
    return m_textPart->get_text(text);
}

HRESULT CFqComboButton::put_text(BSTR text)
{
    if (FAILED(EnsureTextPart()))
        return E_FAIL;
    InvalidateAutoSize();
    if (FAILED(m_textPart->put_text(text)))
        return E_FAIL;
    ArrangeParts();
    return S_OK;
}

HRESULT CFqComboButton::get_font(IFqFont **font)
{
    if (!m_textPart)
        return E_FAIL;
    return m_textPart->get_font(font);
}

HRESULT CFqComboButton::put_font(IFqFont *font)
{
    if (FAILED(EnsureTextPart()))
        return E_FAIL;
    InvalidateAutoSize();
    return m_textPart->put_font(font);
}

HRESULT CFqComboButton::get_clrText(DWORD *color)
{
    if (!m_textPart)
        return E_FAIL;
    return m_textPart->get_color(color);
}

HRESULT CFqComboButton::put_clrText(DWORD color)
{
    if (FAILED(EnsureTextPart()))
        return E_FAIL;
    return m_textPart->put_color(color);
}

HRESULT CFqComboButton::PutImage(atl::CComPtr<IFqTexture> &part, BSTR file, bool colorize)
{
    if (!part) {
        atl::CComPtr<IFqTexture> texture;
        HRESULT hr = Util::Fq::CreateObject(IID_IFqTexture, IID_IFqTexture, reinterpret_cast<void **>(&texture));
        if (FAILED(hr) || !texture)
            return E_FAIL;
        if (colorize)
            texture->put_colorize(TRUE);
        part = texture;
    }
    HRESULT hr = part->put_file(file);
    if (SUCCEEDED(hr)) {
        part->put_trans(TRUE);
        ArrangeParts();
    }
    InvalidateAutoSize();
    return FAILED(hr) ? E_FAIL : S_OK;
}

HRESULT CFqComboButton::GetImage(atl::CComPtr<IFqTexture> &part, BSTR *file, LPCWSTR assertText)
{
    if (!part) {
        LogControlAssert(assertText);
        return E_FAIL;
    }
    return part->get_file(file);
}

HRESULT CFqComboButton::get_texture(BSTR *file)
{
    return GetImage(m_texturePart, file, L"CFqComboButton::get_texture| 冇Texture");
}

HRESULT CFqComboButton::put_texture(BSTR file) { return PutImage(m_texturePart, file, false); }

HRESULT CFqComboButton::get_arrow(BSTR *file)
{
    return GetImage(m_arrowPart, file, L"CFqComboButton::get_arrow| 冇Texture");
}

HRESULT CFqComboButton::put_arrow(BSTR file) { return PutImage(m_arrowPart, file, true); }

#define FQ_COMBO_INT_GETTER(name, field)                                                                            \
    HRESULT CFqComboButton::get_##name(int *value)                                                                  \
    {                                                                                                               \
        if (!value)                                                                                                 \
            return E_POINTER;                                                                                       \
        *value = field;                                                                                             \
        return S_OK;                                                                                                \
    }
FQ_COMBO_INT_GETTER(textimagerelation, m_textImageRelation)
FQ_COMBO_INT_GETTER(internalGap, m_internalGap)
FQ_COMBO_INT_GETTER(arrowGap, m_arrowGap)
FQ_COMBO_INT_GETTER(style, m_style)
#undef FQ_COMBO_INT_GETTER

HRESULT CFqComboButton::put_textimagerelation(int value)
{
    m_textImageRelation = value;
    return S_OK;
}

HRESULT CFqComboButton::put_internalGap(int value)
{
    m_internalGap = value;
    return S_OK;
}

HRESULT CFqComboButton::put_arrowGap(int value)
{
    m_arrowGap = value;
    ArrangeParts();
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqComboButton::PutPartBackground(int key, int mask, IFqDraw *draw)
{
    HRESULT hr = SetStateDraw(key, draw, mask);
    // Both parts look their binding up again: the normal key is shared by the parts and the control.
    if (!m_frozen) {
        SwitchPartBlend(m_arrowBlend, m_state, kAllBits, FQCOMBO_ARROW_MASK, FQCOMBO_ARROW_PUSHED, FALSE);
        SwitchPartBlend(m_buttonBlend, m_state, kAllBits, FQCOMBO_BUTTON_MASK, FQCOMBO_BUTTON_PUSHED, FALSE);
    }
    InvalidateAutoSize();
    return hr;
}

HRESULT CFqComboButton::get_border(int *left, int *top, int *right, int *bottom)
{
    if (!left || !top || !right || !bottom)
        return E_POINTER;
    *left = m_border.left;
    *top = m_border.top;
    *right = m_border.right;
    *bottom = m_border.bottom;
    return S_OK;
}

HRESULT CFqComboButton::put_border(int left, int top, int right, int bottom)
{
    m_border = RECT{left, top, right, bottom};
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqComboButton::put_style(int value)
{
    if (value != m_style) {
        m_style = value;
        BuildPartTables();
    }
    return S_OK;
}

HRESULT CFqComboButton::get_textHidden(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_textHidden;
    return S_OK;
}

HRESULT CFqComboButton::put_textHidden(BOOL value)
{
    m_textHidden = value == 1;
    InvalidateAutoSize();
    ArrangeParts();
    return S_OK;
}

HRESULT CFqComboButton::get_textureHidden(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_textureHidden;
    return S_OK;
}

HRESULT CFqComboButton::put_textureHidden(BOOL value)
{
    m_textureHidden = value == 1;
    InvalidateAutoSize();
    ArrangeParts();
    return S_OK;
}
