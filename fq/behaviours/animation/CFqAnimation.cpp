/*
 * Turns an animation's current time into an attribute change on a frame. Parsing or the setters
 * supply time, target, attribute name and value type. Apply then finds the target, asks the
 * virtual GetValueAt for a text, converts it with FqWriteTypedValue and lets the frame parse the
 * resulting node. A derived class has to override GetValueAt, since the base version makes Apply
 * fail.
 */
#include "CFqAnimation.h"

#include <climits>
#include <cwctype>

#include "atl/ComBSTR.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqMetadataApi.h"
#include "FqValueList.h"

namespace {

// Reads count comma-separated integers as "%d,%d,..." would: white space before each number, a sign,
// at least one digit, the comma right after the number. Text after the last number is ignored.
bool ScanInts(const wchar_t *text, int count, int *out)
{
    // With a count of 2, "10, 20" passes but "10 ,20" fails, because the comma must follow the
    // digits at once. On failure out may be partly filled.
    for (int i = 0; i < count; ++i) {
        while (*text && iswspace(*text))
            ++text;
        const wchar_t *digits = text + ((*text == L'-' || *text == L'+') ? 1 : 0);
        if (*digits < L'0' || *digits > L'9')
            return false;
        out[i] = ReadLeadingInt(text);
        text = digits;
        while (*text >= L'0' && *text <= L'9')
            ++text;
        // The last number needs no comma, and the short circuit keeps text from being read further
        // there.
        if (i + 1 < count && *text++ != L',')
            return false;
    }
    return true;
}

} // namespace

bool FqWriteTypedValue(IJvData *node, const std::wstring &name, const std::wstring &type, const wchar_t *text)
{
    if (!node || name.empty())
        return false;
    text = text ? text : L"";
    const LPCWSTR key = name.c_str();
    int numbers[4] = {};
    if (type == L"BSTR" || type == L"value")
        return SUCCEEDED(node->PutString(key, text));
    // ScanInts runs first, so a malformed text stores nothing. "10,20,110,70" becomes four ints in
    // RECT's order: left, top, right, bottom.
    if (type == L"RECT")
        return ScanInts(text, 4, numbers) && SUCCEEDED(node->PutBinary(key, numbers, sizeof(int) * 4));
    if (type == L"POINT" || type == L"SIZE")
        return ScanInts(text, 2, numbers) && SUCCEEDED(node->PutBinary(key, numbers, sizeof(int) * 2));
    if (type == L"INT")
        return ScanInts(text, 1, numbers) && SUCCEEDED(Util::Metadata::Put(node, key, numbers[0]));
    // Digits are not demanded here as they are for INT, and the mask wraps: 300 is stored as 44,
    // -1 as 255.
    if (type == L"BYTE")
        return SUCCEEDED(Util::Metadata::Put(node, key, static_cast<BYTE>(ReadLeadingInt(text) & 0xFF)));
    if (type == L"BOOL")
        return SUCCEEDED(Util::Metadata::PutBOOL(node, key, wcscmp(text, L"true") == 0 ? TRUE : FALSE));
    return false;
}

CFqAnimation::CFqAnimation() = default;

CFqAnimation::~CFqAnimation() { m_target = nullptr; }

HRESULT CFqAnimation::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqElement::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader read(node);
    read.UInt(L"curTime", m_curTime);
    // A reference that does not resolve leaves the target; one to an element that is no frame clears it.
    read.Object(L"target", [&](IUnknown *target) { put_target(target); });
    read.Text(L"prop", [&](BSTR text) { m_prop = text ? text : L""; });
    read.Text(L"type", [&](BSTR text) { m_type = text ? text : L""; });
    return S_OK;
}

HRESULT CFqAnimation::Detach()
{
    HRESULT hr = CFqAnimationElement::Detach();
    // The member is emptied before the reference is released at the end of the scope, so code run
    // by that release finds no target.
    atl::CComPtr<IFqFrame> target = std::move(m_target);
    return hr;
}

HRESULT CFqAnimation::GetValueAt(UINT, BSTR *) { return E_NOTIMPL; }

HRESULT CFqAnimation::GetEndTime(UINT *) { return E_NOTIMPL; }

// A target taken from the owner frame is stored, so a later change of owner frame has no effect
// until the target is cleared.
IFqFrame *CFqAnimation::ResolveTarget()
{
    if (!m_target && m_ownerFrame)
        m_target = atl::CComQIPtr<IFqFrame>(m_ownerFrame.p);
    return m_target;
}

HRESULT CFqAnimation::Apply()
{
    IFqFrame *target = ResolveTarget();
    if (!target)
        return E_FAIL; // no frame to hand the value to
    atl::CComBSTR value;
    if (FAILED(GetValueAt(m_curTime, &value)))
        return E_FAIL;
    atl::CComPtr<IJvData> node;
    if (FAILED(Util::Data::CreateJvData(&node)) || !node)
        return E_OUTOFMEMORY;
    FqWriteTypedValue(node, m_prop, m_type, value.m_str);
    // The target re-reads the node even when nothing fitted: as markup without the attribute.
    atl::CComPtr<IFqFrame> kept(target);
    // ResolveTarget lends its pointer; the extra reference keeps the frame alive should parsing
    // make this animation drop its target.
    kept->ParseAttributes(node);
    return S_OK;
}

FQ_FIELD_PROPERTY(CFqAnimation, curTime, UINT, m_curTime)

HRESULT CFqAnimation::put_target(IUnknown *target)
{
    // Null or an object that is no frame empties the target, and ResolveTarget then falls back to
    // the owner frame.
    m_target = atl::CComQIPtr<IFqFrame>(target);
    return S_OK;
}

HRESULT CFqAnimation::get_target(IFqFrame **target)
{
    if (!target)
        return E_POINTER;
    // Reports the stored target without trying the owner frame; on E_FAIL *target is not written.
    return m_target ? m_target.CopyTo(target) : E_FAIL;
}

HRESULT CFqAnimation::put_prop(BSTR prop)
{
    m_prop = prop ? prop : L"";
    return S_OK;
}

HRESULT CFqAnimation::get_prop(BSTR *prop) { return CopyText(m_prop.c_str(), prop); }

HRESULT CFqAnimation::put_type(BSTR type)
{
    // Null becomes an empty type, not the initial "BSTR", and FqWriteTypedValue writes nothing for
    // it.
    m_type = type ? type : L"";
    return S_OK;
}

HRESULT CFqAnimation::get_type(BSTR *type) { return CopyText(m_type.c_str(), type); }
