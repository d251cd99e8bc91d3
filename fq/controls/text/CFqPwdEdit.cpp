/*
 * Ties a password element to its masked native window: the base edit drives the window and its
 * events, while calls about the password, keys and masked text go on to that window and its store.
 * The base's attach has to succeed before the style, limit unit and mask character are set, since
 * they need the window handle. Focus, visibility steps and Caps Lock input schedule the Caps Lock
 * check. Local copies of the digest and text form are wiped before their method returns.
 */
#include "CFqPwdEdit.h"

#include "elements/kit/FqControlAttributes.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "controls/native/FqEditLimit.h"

namespace {

const int kDigestBytes = 16;
// WS_CAPTION's bits never reach the native window.
const DWORD kNoCaption = 0xFF3FFFFF;
const UINT kCapsLockChar = VK_CAPITAL;

} // namespace

// MaskedWindow() casts the native window to CFqMaskedEditWnd unchecked, so the object handed to
// the base here has to be of that class.
CFqPwdEdit::CFqPwdEdit() : CFqEdit(new CFqMaskedEditWnd(), kDefaultStyle), m_capsLock(this) {}

CFqPwdEdit::~CFqPwdEdit()
{
    m_capsLock.Cancel();
    // Gone before the edit base: no notification of the window reaches a half-destroyed owner.
    if (NativeWindow().m_hWnd)
        NativeWindow().DestroyWindow();
}

HRESULT CFqPwdEdit::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqEdit::AttachTo(host, metadata);
    if (FAILED(hr))
        return hr;
    HWND hwnd = NativeWindow().m_hWnd;
    // A style of 0x50C000A0 becomes 0x500000A0: the mask drops 0x00C00000, and WS_CHILD is set in
    // any case.
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
    ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & kNoCaption) | WS_CHILD));
    // UTF-16 units: the native control's own limit counts as the store does.
    NativeWindow().SetLimit(FqEditLimit::kLimitUtf16, NativeWindow().GetLimitLength());
    ::SendMessageW(hwnd, EM_SETPASSWORDCHAR, CFqMaskedEditWnd::kMaskChar, 0);
    return hr;
}

// The check is cancelled before the base shuts down and the tip released after it; the base's
// result is the answer.
HRESULT CFqPwdEdit::Uninit()
{
    m_capsLock.Cancel();
    HRESULT hr = CFqEdit::Uninit();
    m_capsLock.Release();
    return hr;
}

HRESULT CFqPwdEdit::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    // Goes past CFqEdit straight to CFqControl, so the edit attributes taken from markup are just
    // those read below.
    CFqControl::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Text(L"text", this, &CFqPwdEdit::put_text);
    read.Text(L"defaultText", this, &CFqPwdEdit::put_defaultText);
    read.Int(L"leftMargin", this, &CFqPwdEdit::put_leftMargin);
    read.Int(L"rightMargin", this, &CFqPwdEdit::put_rightMargin);
    read.Int(L"limitLength", this, &CFqPwdEdit::put_limitLength);
    read.Color(L"staticColor", this, &CFqPwdEdit::put_staticTextColor);
    read.Bool(L"number", this, &CFqPwdEdit::put_number);
    read.Font(L"font", this, &CFqPwdEdit::put_font);
    return S_OK;
}

HRESULT CFqPwdEdit::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                   BOOL *continueRoute)
{
    // The flag before the base's visibility step, which schedules the check.
    if (record && record->dwMsgId == FQMSG_FOCUSCHANGE && target && atl::IsSameObject(target, GetSelfFrame()))
        m_capsLock.SetFocused(record->dwParam[0] != 0);
    return CFqEdit::HandleFrameMsg(target, record, handled, result, continueRoute);
}

void CFqPwdEdit::SyncNativeVisibility()
{
    CFqEdit::SyncNativeVisibility();
    if (NativeWindow().m_hWnd)
        m_capsLock.Schedule();
}

std::wstring CFqPwdEdit::PaintedText()
{
    std::wstring text;
    NativeWindow().GetText(&text);
    return text;
}

void CFqPwdEdit::OnEditNotify(int id, IJvData *args)
{
    if (id == FQEVT_EDIT_SETFOCUS) {
        // The element takes the focus first and the native window second, so the keyboard focus
        // ends on the edit window whatever the first call did with it. The base is told after
        // both.
        SetFocus();
        ::SetFocus(NativeWindow().m_hWnd);
        m_capsLock.Schedule();
    } else if (id == FQEVT_EDIT_KEYDOWN) {
        int key = 0;
        if (args && SUCCEEDED(args->GetInt(L"key", &key)) && key == VK_CAPITAL)
            m_capsLock.Schedule();
    }
    CFqEdit::OnEditNotify(id, args);
}

// When the store answers FALSE the caller still gets S_OK, with a buffer into which no bytes were
// put.
HRESULT CFqPwdEdit::GetPassword(IJvBuffer **digest)
{
    if (!digest)
        return E_INVALIDARG;
    BYTE value[kDigestBytes] = {};
    const BOOL any = MaskedWindow().Store().Digest(value);
    const HRESULT hr = AnswerBytes(value, any ? kDigestBytes : 0, digest);
    SecureZeroMemory(value, sizeof(value));
    return hr;
}

HRESULT CFqPwdEdit::AnswerBytes(const BYTE *bytes, DWORD size, IJvBuffer **out)
{
    *out = nullptr;
    atl::CComPtr<IJvBuffer> buffer;
    if (FAILED(Util::Data::CreateJvBuffer(&buffer)) || !buffer)
        return E_OUTOFMEMORY;
    if (size)
        buffer->SetData(bytes, size);
    *out = buffer.Detach();
    return S_OK;
}

// The table is borrowed, not copied: it has to outlive its use by the window.
HRESULT CFqPwdEdit::SetKeyMap(const BYTE *table)
{
    MaskedWindow().SetKeyMap(table);
    return S_OK;
}

// Only the low byte counts: 0x0114 is cut to 0x14, which is VK_CAPITAL, and enters no character.
// S_OK does not tell whether a character went in.
HRESULT CFqPwdEdit::InputChar(UINT character)
{
    const WCHAR ch = static_cast<WCHAR>(character & 0xFF);
    if (ch == kCapsLockChar) {
        m_capsLock.Schedule();
        return S_OK;
    }
    MaskedWindow().InputChar(ch, NativeWindow().GetLimitLength());
    return S_OK;
}

HRESULT CFqPwdEdit::SetPlaceholder(int count)
{
    MaskedWindow().SetPlaceholder(count);
    return S_OK;
}

HRESULT CFqPwdEdit::Clear()
{
    if (!NativeWindow().m_hWnd)
        return E_FAIL;
    MaskedWindow().Clear();
    return S_OK;
}

HRESULT CFqPwdEdit::AddKeyStamp(DWORD stamp)
{
    MaskedWindow().AddKeyStamp(stamp);
    return S_OK;
}

HRESULT CFqPwdEdit::GetMaskedText(BSTR *text)
{
    if (!text)
        return E_POINTER;
    std::wstring form = MaskedWindow().Store().GetMaskedText();
    *text = ::SysAllocStringLen(form.data(), static_cast<UINT>(form.size()));
    CFqPwdStore::Wipe(&form);
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CFqPwdEdit::SetMaskedText(BSTR text)
{
    // The BSTR's own length is used, so a zero character inside the form does not cut it short.
    std::wstring form(text ? text : L"", text ? ::SysStringLen(text) : 0);
    const BOOL taken = MaskedWindow().SetMaskedText(form);
    CFqPwdStore::Wipe(&form);
    return taken ? S_OK : E_INVALIDARG;
}

HRESULT CFqPwdEdit::put_styleFlags(BOOL on)
{
    ChangeStyle(on ? 0 : kStyleFlags, on ? kStyleFlags : 0);
    return S_OK;
}
