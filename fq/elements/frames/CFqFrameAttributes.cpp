// The frame's markup attributes, read and applied in a fixed order (later ones may override earlier
// ones: "sizeAsParent" after "anchor", "dragMove" after "oleDrag", "alpha" after "opaque").
#include "CFqFrame.h"
#include "FqFrameIids.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"

HRESULT FqReadRect(IJvData *node, LPCWSTR name, RECT *out)
{
    atl::CComPtr<IJvTypedValue> value = FqReadTypedValue(node, name, JVVK_RECT);
    if (!value)
        return E_FAIL;
    return value->GetRect(out);
}

atl::CComPtr<IJvTypedValue> FqReadTypedValue(IJvData *node, LPCWSTR name, DWORD kind)
{
    DWORD type = 0;
    if (FAILED(node->GetType(name, &type)) || type != JVDT_BINARY)
        return nullptr;
    atl::CComPtr<IJvTypedValue> value;
    if (FAILED(node->GetTypedValue(name, &value)) || !value || value->GetKind() != kind)
        return nullptr;
    return value;
}

HRESULT GetMetadataSize(IJvData *node, LPCWSTR name, int *first, int *second)
{
    if (!node || !first || !second)
        return E_FAIL;
    atl::CComPtr<IJvTypedValue> value = FqReadTypedValue(node, name, JVVK_INTPAIR);
    if (!value)
        return E_FAIL;
    int a = 0, b = 0;
    HRESULT hr = value->GetIntPair(&a, &b);
    value = nullptr;
    if (FAILED(hr))
        return E_FAIL;
    *first = a;
    *second = b;
    return S_OK;
}

HRESULT CFqFrame::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqElement::ParseAttributes(node);
    IFqFrame *self = GetSelfFrame();
    if (!self)
        return S_OK;

    RECT r;
    int a = 0, b = 0;
    auto readBool = [&](LPCWSTR name, HRESULT (STDMETHODCALLTYPE IFqFrame::*setter)(BOOL)) {
        BOOL v = FALSE;
        if (SUCCEEDED(Util::Metadata::GetBOOL(node, name, &v)))
            (self->*setter)(v);
    };
    auto readString = [&](LPCWSTR name, HRESULT (STDMETHODCALLTYPE IFqFrame::*setter)(BSTR)) {
        wchar_t *text = nullptr;
        if (SUCCEEDED(Util::Metadata::Get(node, name, &text)) && text) {
            BSTR value = SysAllocString(text);
            (self->*setter)(value);
            SysFreeString(value);
            Util::Metadata::FreeData(text);
        }
    };
    auto readDraw = [&](LPCWSTR name, HRESULT (STDMETHODCALLTYPE IFqFrame::*setter)(IFqDraw *)) {
        atl::CComPtr<IFqDraw> draw;
        if (SUCCEEDED(Util::Metadata::GetElement(node, name, &draw)) && draw)
            (self->*setter)(draw);
    };

    if (SUCCEEDED(FqReadRect(node, L"rect", &r)))
        self->put_rect(r);
    if (SUCCEEDED(FqReadRect(node, L"margin", &r)))
        self->put_margin(r);
    if (SUCCEEDED(FqReadRect(node, L"padding", &r)))
        self->put_padding(r);
    readDraw(L"paddingDraw", &IFqFrame::put_paddingDraw);
    if (SUCCEEDED(GetMetadataSize(node, L"location", &a, &b)))
        self->put_location({a, b});
    if (SUCCEEDED(GetMetadataSize(node, L"size", &a, &b)))
        self->put_size({a, b});
    if (SUCCEEDED(GetMetadataSize(node, L"maxAutoSize", &a, &b)))
        self->put_maxAutoSize({a, b});
    readString(L"anchor", &IFqFrame::put_anchor);
    readBool(L"hidden", &IFqFrame::put_hidden);
    readBool(L"oleDrop", &IFqFrame::put_oleDrop);
    readBool(L"oleDrag", &IFqFrame::put_oleDrag);
    readBool(L"dragMove", &IFqFrame::put_dragMove);
    readBool(L"sizeAsParent", &IFqFrame::put_sizeAsParent);
    readBool(L"autoWidth", &IFqFrame::put_autoWidth);
    readBool(L"autoHeight", &IFqFrame::put_autoHeight);
    readBool(L"colorizeBackground", &IFqFrame::put_colorizeBackground);
    int n = 0;
    if (SUCCEEDED(Util::Metadata::Get(node, L"zOrder", &n)))
        self->put_zOrder(n);
    if (SUCCEEDED(Util::Metadata::Get(node, L"ncHitTest", &n)))
        self->put_ncHitTest(n);
    readBool(L"doubleClick", &IFqFrame::put_doubleClick);
    readBool(L"opaque", &IFqFrame::put_opaque);
    BYTE alpha = 0;
    if (SUCCEEDED(Util::Metadata::Get(node, L"alpha", &alpha)))
        self->put_alpha(alpha);
    readBool(L"sizeAsParent", &IFqFrame::put_sizeAsParent);
    readDraw(L"background", &IFqFrame::put_background);
    readBool(L"enable", &IFqFrame::put_enable);
    readBool(L"client", &IFqFrame::put_client);
    readString(L"toolTip", &IFqFrame::put_toolTip);
    readString(L"cursor", &IFqFrame::put_cursor);
    unsigned int ms = 0;
    if (SUCCEEDED(Util::Metadata::Get(node, L"toolTipInitialTime", &ms)))
        self->put_toolTipInitialTime(ms);
    if (SUCCEEDED(Util::Metadata::Get(node, L"toolTipAutoPopTime", &ms)))
        self->put_toolTipAutoPopTime(ms);
    readBool(L"fillPaddingDraw", &IFqFrame::put_fillPaddingDraw);
    readString(L"reportId", &IFqFrame::put_reportId);
    readBool(L"transparent", &IFqFrame::put_transparent);
    readBool(L"dragSizing", &IFqFrame::put_dragSizing);
    if (SUCCEEDED(ReadEnumAttribute(node, L"clipChild", &n)))
        self->put_clipChild(n);
    return S_OK;
}
