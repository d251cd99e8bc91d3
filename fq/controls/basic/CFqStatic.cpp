/*
 * Wraps a font string object that holds the text attributes, measures the text and draws it.
 * Markup and setters write into that object, and setters such as put_singleLine also drop the auto
 * size, which the next paint brings up to date before drawing. A click fires the click event and a
 * user action report; the default action fires a command event and then takes the same click path.
 * The font string is missing after a failed creation, so the methods test it before use.
 */
#include "CFqStatic.h"
#include "elements/controls/FqControlSupport.h"

#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "elements/kit/FqControlAttributes.h"

namespace {

const DWORD kDefaultColor = 0xFF000000;
// DT_NOPREFIX has an ampersand shown as it is instead of underlining the next character.
const UINT kDefaultFormat = DT_SINGLELINE | DT_NOPREFIX;
const int kDefaultMaxRow = -1;
const int kDefaultLineSpace = 2;

// Marks a command event as coming from the default action. When no bag can be made the result is
// null, and the command is fired without one.
atl::CComPtr<IJvData> DefaultActionBag()
{
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag)
        Util::Metadata::PutBOOL(bag, L"bDefaultAction", TRUE);
    return bag;
}

} // namespace

CFqStatic::CFqStatic() : m_maxAutoWidth(0), m_onlyShowTipOnText(FALSE)
{
    if (CreateFontStringElement(&m_text) && m_text) {
        m_text->put_color(kDefaultColor);
        m_text->put_format(kDefaultFormat);
        m_text->put_maxRow(kDefaultMaxRow);
        m_text->put_lineSpace(kDefaultLineSpace);
        m_text->put_indent(0);
    } else {
        m_text.Detach(); // a failed creation hands nothing over, whatever it wrote
    }
}

CFqStatic::~CFqStatic()
{
    m_text = nullptr;
}

HRESULT CFqStatic::get_maxAutoWidth(int *value)
{
    if (!value)
        return E_POINTER;
    *value = m_maxAutoWidth;
    return S_OK;
}

HRESULT CFqStatic::put_maxAutoWidth(int value)
{
    InvalidateAutoSize();
    m_maxAutoWidth = value;
    return S_OK;
}

HRESULT CFqStatic::get_onlyShowTipOnText(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_onlyShowTipOnText;
    return S_OK;
}

HRESULT CFqStatic::put_onlyShowTipOnText(BOOL value)
{
    m_onlyShowTipOnText = value;
    // S_FALSE is a success code, so callers must test with SUCCEEDED and not compare with S_OK.
    return S_FALSE;
}

HRESULT CFqStatic::put_singleLine(BOOL value)
{
    if (!m_text)
        return E_FAIL;
    UINT format = 0;
    m_text->get_format(&format);
    // Single line and word break exclude each other, so setting one clears the other and the
    // remaining bits are kept. From the default format, FALSE leaves DT_WORDBREAK and DT_NOPREFIX.
    format = value ? ((format | DT_SINGLELINE) & ~DT_WORDBREAK) : ((format | DT_WORDBREAK) & ~DT_SINGLELINE);
    InvalidateAutoSize();
    return m_text->put_format(format);
}

HRESULT CFqStatic::put_endEllipsis(BOOL value)
{
    if (!m_text)
        return E_FAIL;
    // The current format is read first so that only the ellipsis bit changes.
    UINT format = 0;
    m_text->get_format(&format);
    format = value ? (format | DT_END_ELLIPSIS) : (format & ~DT_END_ELLIPSIS);
    return m_text->put_format(format);
}

HRESULT CFqStatic::CalcSize(int widthHint, int heightHint, SIZE *size)
{
    if (!size)
        return E_POINTER;
    atl::CComPtr<IFqCalcSizeSupporter> measure;
    if (!m_text || FAILED(measure.QueryFrom(m_text)) ||
        !measure)
        return E_FAIL;
    BOOL autoWidth = FALSE;
    get_autoWidth(&autoWidth);
    // The cap counts only with auto width on, and it replaces the caller's width hint. With a cap
    // of 200, text measured at 260 is reported as 200 and text measured at 120 stays 120.
    if (m_maxAutoWidth > 0 && autoWidth) {
        HRESULT hr = measure->CalcSize(m_maxAutoWidth, heightHint, size);
        if (size->cx > m_maxAutoWidth)
            size->cx = m_maxAutoWidth;
        return hr;
    }
    return measure->CalcSize(widthHint, heightHint, size);
}

bool CFqStatic::IsOverText(POINT screen)
{
    RECT client = GetClientRect();
    SIZE measured = {0, 0};
    if (FAILED(CalcSize(client.right - client.left, client.bottom - client.top, &measured)))
        return false;
    UINT format = 0;
    if (m_text)
        m_text->get_format(&format);
    RECT text = client;
    // The measured width is laid against the side the text is aligned to. In a client 200 wide,
    // text of 80 covers 120 to 200 with DT_RIGHT and 0 to 80 without it.
    if (format & DT_RIGHT)
        text.left = client.right - measured.cx;
    else
        text.right = client.left + measured.cx;
    text.bottom = client.top + measured.cy;
    // The point comes in screen coordinates, so the rectangle is converted before the test.
    RectToScreen(&text);
    return PtInRect(&text, screen) != FALSE;
}

void CFqStatic::FireClick()
{
    FireEvent(FQEVT_STATICCLICK, nullptr);
    CJvBSTR reportId;
    get_reportId(&reportId);
    ReportUserAction(reportId.GetString());
}

HRESULT CFqStatic::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                  BOOL *continueRoute)
{
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    auto pointOf = [record] {
        const tagMouseArg *mouse = reinterpret_cast<const tagMouseArg *>(record);
        return POINT{mouse->x, mouse->y};
    };
    // Tells whether the record is large enough for the mouse fields; pointOf may be called only
    // when this is true.
    bool hasPoint = record->dwSize >= sizeof(tagMouseArg);
    switch (record->dwMsgId) {
    case FQMSG_SIZECHANGE:
        InvalidateAutoSize();
        break;
    case FQMSG_MOUSEMOVE:
        if (m_onlyShowTipOnText && hasPoint) {
            bool over = IsOverText(pointOf());
            // Comparing with the present tooltip owner limits the updates to the moments when the
            // pointer crosses the edge of the text, instead of one for each move.
            bool shown = FqToolTipOwner() == this;
            if (over && !shown)
                UpdateToolTip(TRUE);
            else if (!over && shown)
                UpdateToolTip(FALSE);
        }
        break;
    case FQMSG_MOUSEENTER:
        if (m_onlyShowTipOnText) {
            if (hasPoint && IsOverText(pointOf()))
                UpdateToolTip(TRUE);
            // Returns without the base, so in this mode the text test alone decides about the
            // tooltip on entering.
            return S_OK;
        }
        break;
    case FQMSG_MOUSELEAVE:
        UpdateToolTip(FALSE);
        break;
    case FQMSG_LCLICK:
        FireClick();
        break;
    case FQMSG_KEYDOWN: {
        const tagKeyArg *key = reinterpret_cast<const tagKeyArg *>(record);
        // The size is tested first, so the key field is not read from a shorter record. The
        // message still goes on to the base afterwards, with handled already set.
        if (record->dwSize >= sizeof(tagKeyArg) && (key->dwVirtualKey == VK_RETURN || key->dwVirtualKey == VK_SPACE)) {
            DoDefaultAction(0);
            if (handled)
                *handled = TRUE;
        }
        break;
    }
    case FQMSG_PAINT: {
        // Must come before the client rectangle is read, so that the text is drawn into the
        // updated size.
        UpdateAutoSize();
        if (m_text && record->dwSize >= sizeof(tagPaintArg)) {
            HANDLE canvas = reinterpret_cast<const tagPaintArg *>(record)->hCanvas;
            RECT client = GetClientRect();
            if (canvas)
                m_text->Draw(reinterpret_cast<UINT_PTR>(canvas), &client);
        }
        return S_OK;
    }
    case FQMSG_DEFAULTACTION:
        // The command event goes out before the click event and the report.
        FireEvent(FQEVT_COMMAND, DefaultActionBag());
        FireClick();
        if (handled)
            *handled = TRUE;
        return S_OK;
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

HRESULT CFqStatic::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqControl::ParseAttributes(node);
    // Without a font string the rest is skipped, onlyShowTipOnText and maxAutoWidth included; the
    // base attributes have been read by then.
    if (!m_text)
        return S_OK;
    IFqFontString *text = m_text; // borrowed: the member holds it
    // A change that can change the size: the auto-size is queued before and after it.
    auto resizing = [&](auto apply) {
        // apply is captured by copy because the outer lambda's parameter is gone by the time the
        // returned function is called.
        return [this, apply](auto value) {
            InvalidateAutoSize();
            apply(value);
        };
    };
    auto shown = [&](auto apply) {
        return [this, apply](auto value) {
            apply(value);
            InvalidateAutoSize();
            Invalidate(nullptr);
        };
    };
    FqAttributeReader read(node);
    read.Text(L"text", shown([text](BSTR v) { text->put_text(v); }));
    // Nested wrappers: the outer one drops the auto size before the change, the inner one applies
    // it, drops the size again and repaints.
    read.Text(L"postFix", resizing(shown([text](BSTR v) { text->put_postFix(v); })));
    read.Bool(L"colorize", text, &IFqFontString::put_colorize);
    read.Color(L"color", text, &IFqFontString::put_color);
    read.UInt(L"format", resizing([text](UINT v) { text->put_format(v); }));
    read.Int(L"maxRow", resizing([text](int v) { text->put_maxRow(v); }));
    read.Int(L"maxAutoWidth", [this](int v) { put_maxAutoWidth(v); });
    read.Int(L"lineSpace", text, &IFqFontString::put_lineSpace);
    // Read after format, because this and endEllipsis edit single bits of it; in the other order a
    // format attribute would overwrite them.
    read.Bool(L"singleLine", [this](BOOL v) { put_singleLine(v); });
    read.Bool(L"endEllipsis", [this](BOOL v) { put_endEllipsis(v); });
    read.Font(L"font", resizing([text](IFqFont *v) { text->put_font(v); }));
    read.Bool(L"skinDraw", text, &IFqFontString::put_skinDraw);
    read.Int(L"indent", text, &IFqFontString::put_indent);
    read.Bool(L"onlyShowTipOnText", m_onlyShowTipOnText);
    return S_OK;
}
