/*
 * Builds the overlay children of a browser element and switches between a loading view, an error
 * view and none. Create makes the children, and the Show functions change their hidden state along
 * with m_overlayShown. A failure noted during a load stays in m_navigationFailed until FinishLoad
 * turns it into the error view; the next ShowLoadingView clears it. Each child may be missing, so
 * the code tests for null before using one. The error view is placed by hand and is laid out again
 * when its text or image changes.
 */
#include "CFqBrowserViews.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "atl/ComBSTR.h"
#include "fq/FqObjectApi.h"
#include "jv/JvFmtString.h"
#include "runtime/FqPlatformString.h"
#include "FqFont.h"

namespace {

const wchar_t kCenter[] = L"CENTER";
const wchar_t kRefreshLabel[] = L"refresh";
const wchar_t kLinkOpen[] = L"<link config=\"RSLinkTextNode\" label=\"refresh\">";

SIZE SizeOf(IFqFrame *frame)
{
    SIZE size = {};
    if (frame)
        frame->get_size(&size);
    return size;
}

void Show(IFqFrame *frame, bool shown)
{
    if (frame)
        frame->put_hidden(shown ? FALSE : TRUE);
}

void MoveTo(IFqFrame *frame, int x, int y)
{
    if (frame) {
        POINT location = {x, y};
        frame->put_location(location);
    }
}

} // namespace

CFqBrowserViews::CFqBrowserViews(std::function<void()> retry) : m_retry(std::move(retry)), m_events(this) {}

CFqBrowserViews::~CFqBrowserViews() {}

// Sets out only after the child is attached, so a member that is not null is always a child of the
// element. On failure it stays null.
template <class Q>
HRESULT CFqBrowserViews::MakeChild(REFGUID key, atl::CComPtr<Q> &out)
{
    out = nullptr;
    atl::CComPtr<Q> made;
    if (FAILED(Util::Fq::CreateObject(key, made)) || !made)
        return E_FAIL;
    HRESULT hr = made->AttachTo(m_element, nullptr);
    if (FAILED(hr))
        return hr;
    out = made;
    return S_OK;
}

void CFqBrowserViews::LetGo()
{
    // Uninit first: a child with parts of its own would keep them and itself in a ring.
    for (IFqElement *child : std::initializer_list<IFqElement *>{m_loadingGif, m_loadingText, m_errorImage,
                                                                  m_errorText, m_retryLink})
        if (child)
            child->Uninit();
    m_loadingGif = nullptr;
    m_loadingText = nullptr;
    m_errorImage = nullptr;
    m_errorText = nullptr;
    m_retryLink = nullptr;
    m_element = nullptr;
}

// Without a platform text the format is "%REFRESH%" alone, so the link still appears.
CJvStringW CFqBrowserViews::RetryMarkup()
{
    const LPCWSTR refresh = LoadPlatformString(L"IE_Refresh");
    CJvStringW link = CJvStringW(kLinkOpen) + (refresh ? refresh : L"") + L"</link>";
    CFmtString format;
    format.SetParam(L"REFRESH", link);
    const LPCWSTR retry = LoadPlatformString(L"IE_RetryText");
    return CJvStringW(format.DoFormat(retry ? retry : L"%REFRESH%"));
}

void CFqBrowserViews::SetLoadingTextMargin()
{
    if (!m_loadingText)
        return;
    // Half the GIF's height plus the gap: a GIF 32 high gives 16 + 20 = 36. Without a GIF the size
    // is zero and the margin is 20.
    RECT margin = {0, SizeOf(m_loadingGif).cy / 2 + kTextGap, 0, 0};
    m_loadingText->put_margin(margin);
}

// A child that cannot be made does not fail the call; its view simply goes without it. The loading
// children are not hidden here, while the error children start hidden.
HRESULT CFqBrowserViews::Create(IFqFrame *element)
{
    if (!element)
        return E_INVALIDARG;
    m_element = element;
    const atl::CComBSTR center(kCenter);
    if (SUCCEEDED(MakeChild(IID_IFqGifAnimation, m_loadingGif))) {
        m_loadingGif->put_autoWidth(TRUE);
        m_loadingGif->put_autoHeight(TRUE);
        RECT lift = {0, -kGifLift, 0, 0};
        m_loadingGif->put_margin(lift);
        m_loadingGif->put_anchor(center);
    }
    if (SUCCEEDED(MakeChild(IID_IFqStatic, m_loadingText))) {
        m_loadingText->put_autoWidth(TRUE);
        m_loadingText->put_autoHeight(TRUE);
        SetLoadingTextMargin();
        m_loadingText->put_anchor(center);
    }
    if (SUCCEEDED(MakeChild(IID_IFqImageStatic, m_errorImage))) {
        SIZE size = {kErrorImageSize, kErrorImageSize};
        m_errorImage->put_size(size);
        m_errorImage->put_hidden(TRUE);
    }
    if (SUCCEEDED(MakeChild(IID_IFqStatic, m_errorText))) {
        m_errorText->put_autoWidth(TRUE);
        m_errorText->put_autoHeight(TRUE);
        atl::CComPtr<IFqFont> font;
        if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqFont, font)) && font) {
            font->put_weight(kErrorTextWeight);
            m_errorText->put_font(font);
        }
        m_errorText->put_hidden(TRUE);
    }
    if (SUCCEEDED(MakeChild(IID_IFqRichStaticEx, m_retryLink))) {
        m_retryLink->put_autoWidth(TRUE);
        m_retryLink->put_autoHeight(TRUE);
        m_retryLink->put_content(atl::CComBSTR(RetryMarkup()));
        m_retryLink->put_hidden(TRUE);
        m_events.Subscribe(m_retryLink, kLinkClicked, &CFqBrowserViews::OnLinkClicked);
    }
    return S_OK;
}

HRESULT CFqBrowserViews::OnLinkClicked(IJvData *args)
{
    LPCWSTR label = nullptr;
    int length = 0;
    // The label must equal the one in kLinkOpen, or the click does nothing. The length comes with
    // the reference, so the text is copied by length.
    if (args && SUCCEEDED(args->GetStringRef(L"strLabel", &label, &length)) && label &&
        std::wstring(label, length) == kRefreshLabel && m_retry)
        m_retry();
    return S_OK;
}

void CFqBrowserViews::ShowLoadingView()
{
    m_overlayShown = true;
    Show(m_loadingGif, true);
    Show(m_loadingText, true);
    Show(m_errorImage, false);
    Show(m_errorText, false);
    Show(m_retryLink, false);
    m_navigationFailed = false;
}

void CFqBrowserViews::ShowErrorView()
{
    m_overlayShown = true;
    m_navigationFailed = true;
    Show(m_loadingGif, false);
    Show(m_loadingText, false);
    // The text must be shown before the layout, which returns at once while it is hidden. The
    // image is left to the layout, because it depends on the width.
    Show(m_errorText, true);
    Show(m_retryLink, true);
    LayoutErrorView();
}

void CFqBrowserViews::HideViews()
{
    m_overlayShown = false;
    Show(m_loadingGif, false);
    Show(m_loadingText, false);
    Show(m_errorImage, false);
    Show(m_errorText, false);
    Show(m_retryLink, false);
}

bool CFqBrowserViews::FinishLoad()
{
    // The flag is not cleared here, so a second call shows the error view again.
    if (m_navigationFailed) {
        ShowErrorView();
        return false;
    }
    HideViews();
    return true;
}

void CFqBrowserViews::LayoutErrorView()
{
    RECT client = {};
    if (m_element && SUCCEEDED(m_element->get_clientRect(&client)))
        LayoutErrorView(client.right - client.left, client.bottom - client.top);
}

// Does nothing while the error text is hidden, so it may be called on any resize.
void CFqBrowserViews::LayoutErrorView(int width, int height)
{
    BOOL hidden = TRUE;
    if (width < 0 || height < 0 || !m_errorText || FAILED(m_errorText->get_hidden(&hidden)) || hidden)
        return;
    // Automatic sizes settle before painting; the layout needs them now.
    m_errorText->UpdateAutoSize();
    if (m_retryLink)
        m_retryLink->UpdateAutoSize();
    const SIZE text = SizeOf(m_errorText);
    const SIZE link = SizeOf(m_retryLink);
    if (width < kWideLayout) {
        Show(m_errorImage, false);
        // Text and link share a left edge set by the wider one. With a client area of 200 by 200,
        // a text 80 by 16 and a link 50 wide, x is (200 - 80) / 3 = 40, the text is at y 50 and
        // the link at 50 + 16 + 10 = 76.
        const int x = (width - std::max<int>(text.cx, link.cx)) / 3;
        const int y = height / 4;
        MoveTo(m_errorText, x, y);
        MoveTo(m_retryLink, x, y + text.cy + kLinkGap);
        return;
    }
    Show(m_errorImage, true);
    const SIZE image = SizeOf(m_errorImage);
    // The image sits left of the text, which starts at a third of the width. At width 300 the text
    // is at 100 and a 40-pixel image at 100 - 40 - 16 = 44.
    MoveTo(m_errorImage, std::max<int>(width / 3 - image.cx - kImageGap, 0), height / 4);
    MoveTo(m_errorText, width / 3, height / 4);
    MoveTo(m_retryLink, width / 3, height / 4 + text.cy + kLinkGap);
}

HRESULT CFqBrowserViews::put_loadingText(BSTR text)
{
    if (!m_loadingText)
        return E_NOINTERFACE;
    m_loadingText->put_text(text);
    return S_OK;
}

HRESULT CFqBrowserViews::put_loadingGif(BSTR path)
{
    if (!m_loadingGif)
        return E_NOINTERFACE;
    m_loadingGif->put_image(path);
    // The new size must be settled first, since the text's margin is worked out from the GIF's
    // height.
    m_loadingGif->UpdateAutoSize();
    SetLoadingTextMargin();
    return S_OK;
}

HRESULT CFqBrowserViews::put_errorText(BSTR text)
{
    if (!m_errorText)
        return E_NOINTERFACE;
    m_errorText->put_text(text);
    // A new text can change the height and width that place the link, so the view is laid out
    // again.
    LayoutErrorView();
    return S_OK;
}

HRESULT CFqBrowserViews::put_errorImage(BSTR path)
{
    if (!m_errorImage)
        return E_NOINTERFACE;
    m_errorImage->put_file(path);
    LayoutErrorView();
    return S_OK;
}
