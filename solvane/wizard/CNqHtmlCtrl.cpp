#include "CNqHtmlCtrl.h"

#include "atl/ComPtr.h"
#include "mfc/CWinApp.h"

IMPLEMENT_DYNCREATE(CNqHtmlCtrl, CHtmlView)

namespace {
const int MODULE_PATH_CAPACITY = 260;

// Escapes blanks only; other characters pass through. C:\My App\a.dll becomes C:\My%20App\a.dll,
// and null counts as empty text.
CString EscapeBlanks(LPCWSTR text)
{
    CString out(text ? text : L"");
    out.Replace(L" ", L"%20");
    return out;
}

// A BSTR variant that frees itself.
struct CBstrVariant
{
    // The variant owns its BSTR and the destructor frees it, so an instance must not be copied.
    VARIANT v;
    explicit CBstrVariant(LPCWSTR text)
    {
        ::VariantInit(&v);
        V_VT(&v) = VT_BSTR;
        V_BSTR(&v) = ::SysAllocString(text ? text : L"");
    }
    ~CBstrVariant() { ::VariantClear(&v); }
};
} // namespace

CNqHtmlCtrl::CNqHtmlCtrl() : m_documentReady(0) {}

BOOL CNqHtmlCtrl::CreateFromStatic(UINT controlId, CWnd* parent)
{
    if (!parent || !parent->GetSafeHwnd())
        return FALSE;
    HWND item = ::GetDlgItem(parent->GetSafeHwnd(), int(controlId));
    if (!item)
        return FALSE;
    // The rectangle is read before the placeholder is destroyed and converted from screen
    // coordinates as two points, because a child window is created in its parent's client
    // coordinates.
    RECT rc;
    ::GetWindowRect(item, &rc);
    ::MapWindowPoints(nullptr, parent->GetSafeHwnd(), reinterpret_cast<LPPOINT>(&rc), 2);
    // The placeholder may be bound to an object of its own; its window goes either way.
    if (CWnd* bound = CWnd::FromHandlePermanent(item))
        bound->DestroyWindow();
    else
        ::DestroyWindow(item);
    return Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, parent, controlId);
}

void CNqHtmlCtrl::Navigate(LPCWSTR url, DWORD flags, LPCWSTR targetFrame, LPCWSTR headers, LPCWSTR postData,
                           DWORD postDataLength)
{
    if (IWebBrowser2* browser = GetBrowser())
    {
        BSTR urlText = ::SysAllocString(url ? url : L"");
        VARIANT flagsVar;
        ::VariantInit(&flagsVar);
        V_VT(&flagsVar) = VT_I4;
        V_I4(&flagsVar) = LONG(flags);
        CBstrVariant frame(targetFrame);
        CBstrVariant head(headers);
        VARIANT post;
        ::VariantInit(&post);
        // Without post data the variant stays VT_EMPTY. Otherwise it owns the byte array, which
        // VariantClear destroys after the call.
        if (postData)
        {
            DWORD count = postDataLength ? postDataLength : DWORD(::lstrlenW(postData));
            if (SAFEARRAY* bytes = ::SafeArrayCreateVector(VT_UI1, 0, count))
            {
                void* data = nullptr;
                if (SUCCEEDED(::SafeArrayAccessData(bytes, &data)))
                {
                    ::memcpy(data, postData, count);
                    ::SafeArrayUnaccessData(bytes);
                }
                V_VT(&post) = VT_ARRAY | VT_UI1;
                V_ARRAY(&post) = bytes;
            }
        }
        // The browser takes post data before headers, the reverse of this method's own parameter
        // order.
        browser->Navigate(urlText, &flagsVar, &frame.v, &post, &head.v);
        ::VariantClear(&post);
        ::SysFreeString(urlText);
    }
    m_documentReady = 0;
}

CString CNqHtmlCtrl::BuildResourceUrl(LPCWSTR modulePath, LPCWSTR name)
{
    // The blanks are escaped after formatting, so those in name are covered too.
    CString url;
    url.Format(L"res://%s/%s", modulePath ? modulePath : L"", name ? name : L"");
    return EscapeBlanks(url);
}

CString CNqHtmlCtrl::BuildResourceUrl(LPCWSTR modulePath, UINT id)
{
    CString url;
    url.Format(L"res://%s/%d", modulePath ? modulePath : L"", int(id));
    return EscapeBlanks(url);
}

namespace {
bool GetResourceModulePath(CString& path)
{
    wchar_t buffer[MODULE_PATH_CAPACITY] = {};
    DWORD n = ::GetModuleFileNameW(AfxGetResourceHandle(), buffer, MODULE_PATH_CAPACITY);
    // A return value equal to the capacity means the path was cut, so the longest accepted path
    // has 259 characters.
    if (n == 0 || n >= DWORD(MODULE_PATH_CAPACITY))
        return false;
    path = buffer;
    return true;
}
} // namespace

BOOL CNqHtmlCtrl::LoadFromResource(LPCWSTR name)
{
    CString module;
    if (!name || !GetResourceModulePath(module))
        return FALSE;
    // TRUE says only that the navigation was requested; Navigate reports no result.
    Navigate(BuildResourceUrl(module.GetString(), name).GetString());
    return TRUE;
}

BOOL CNqHtmlCtrl::LoadFromResource(UINT id)
{
    CString module;
    if (!GetResourceModulePath(module))
        return FALSE;
    Navigate(BuildResourceUrl(module.GetString(), id).GetString());
    return TRUE;
}

HRESULT CNqHtmlCtrl::GetHtmlDocument2(IHTMLDocument2** ppDoc) const
{
    if (!ppDoc)
        return E_FAIL;
    *ppDoc = nullptr;
    atl::CComPtr<IDispatch> disp;
    HRESULT hr = GetHtmlDocument(&disp);
    if (FAILED(hr))
        return hr;
    return disp.QueryInterface(ppDoc);
}

HRESULT CNqHtmlCtrl::WriteHtml(LPCWSTR text)
{
    if (!text || !*text)
        return E_FAIL;
    return WriteToDocument(text);
}

HRESULT CNqHtmlCtrl::WriteToDocument(LPCWSTR text)
{
    atl::CComPtr<IHTMLDocument2> doc;
    HRESULT hr = GetHtmlDocument2(&doc);
    if (FAILED(hr))
        return hr;
    // The document's write takes an array of variants, here with one string. SafeArrayDestroy also
    // clears the variant and so frees the BSTR, which needs no SysFreeString of its own.
    SAFEARRAY* args = ::SafeArrayCreateVector(VT_VARIANT, 0, 1);
    if (!args)
        return E_OUTOFMEMORY;
    VARIANT* slot = nullptr;
    hr = ::SafeArrayAccessData(args, reinterpret_cast<void**>(&slot));
    if (SUCCEEDED(hr))
    {
        V_VT(slot) = VT_BSTR;
        V_BSTR(slot) = ::SysAllocString(text);
        ::SafeArrayUnaccessData(args);
        hr = doc->write(args);
    }
    ::SafeArrayDestroy(args);
    return hr;
}

HRESULT CNqHtmlCtrl::GetBody(IHTMLElement** ppBody) const
{
    *ppBody = nullptr;
    atl::CComPtr<IHTMLDocument2> doc;
    HRESULT hr = GetHtmlDocument2(&doc);
    if (FAILED(hr))
        return hr;
    hr = doc->get_body(ppBody);
    // The call can succeed and still give no body; E_FAIL then spares the callers a null check.
    if (SUCCEEDED(hr) && !*ppBody)
        hr = E_FAIL;
    return hr;
}

HRESULT CNqHtmlCtrl::SetBodyInnerHtml(LPCWSTR html)
{
    atl::CComPtr<IHTMLElement> body;
    HRESULT hr = GetBody(&body);
    if (FAILED(hr))
        return hr;
    BSTR text = ::SysAllocString(html ? html : L"");
    hr = body->put_innerHTML(text);
    ::SysFreeString(text);
    return hr;
}

HRESULT CNqHtmlCtrl::FindElement(LPCWSTR id, IHTMLElement** ppElement) const
{
    if (!ppElement)
        return E_POINTER;
    *ppElement = nullptr;
    atl::CComPtr<IHTMLElement> body;
    HRESULT hr = GetBody(&body);
    if (FAILED(hr))
        return hr;
    atl::CComPtr<IDispatch> allDisp;
    hr = body->get_all(&allDisp);
    if (FAILED(hr) || !allDisp)
        return FAILED(hr) ? hr : E_FAIL;
    atl::CComPtr<IHTMLElementCollection> all;
    hr = all.QueryFrom(allDisp);
    if (FAILED(hr))
        return hr;
    // Given a name and an index, item returns that occurrence among the matches, so with duplicate
    // ids index 0 takes the first. No match can come back as success with a null pointer, which is
    // turned into E_FAIL below.
    CBstrVariant name(id);
    VARIANT index;
    ::VariantInit(&index);
    V_VT(&index) = VT_I4;
    V_I4(&index) = 0;
    atl::CComPtr<IDispatch> itemDisp;
    hr = all->item(name.v, index, &itemDisp);
    if (FAILED(hr) || !itemDisp)
        return FAILED(hr) ? hr : E_FAIL;
    return itemDisp.QueryInterface(ppElement);
}

HRESULT CNqHtmlCtrl::InsertAfterElement(LPCWSTR elementId, LPCWSTR html)
{
    atl::CComPtr<IHTMLElement> element;
    HRESULT hr = FindElement(elementId, &element);
    if (FAILED(hr))
        return hr;
    // AfterEnd places the markup behind the element's closing tag, as its next sibling and not
    // inside it.
    BSTR where = ::SysAllocString(L"AfterEnd");
    BSTR text = ::SysAllocString(html ? html : L"");
    hr = element->insertAdjacentHTML(where, text);
    ::SysFreeString(text);
    ::SysFreeString(where);
    return hr;
}
