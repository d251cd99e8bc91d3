// The password edit of the markup: a text box whose native window is a masked edit window (one
// U+25CF per character, the characters kept in the password store), with the Caps Lock tip. What leaves
// it is the 16-byte digest of the password (GetPassword), the store's text form and the native window's
// notifications, fired again as the element's events.
#pragma once

#include "CFqCapsLockTip.h"
#include "CFqEdit.h"
#include "CFqMaskedEditWnd.h"
#include "FqPwdEdit.h"

class CFqPwdEdit : public CFqEdit {
public:
    // WS_CHILD | WS_VISIBLE | ES_PASSWORD | ES_AUTOHSCROLL
    static const DWORD kDefaultStyle = 0x500000A0;
    // The style bits that put_styleFlags sets or clears.
    static const DWORD kStyleFlags = 0x115;

    CFqPwdEdit();
    ~CFqPwdEdit();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute);

    HRESULT GetPassword(IJvBuffer **digest);
    HRESULT SetKeyMap(const BYTE *table);
    HRESULT InputChar(UINT character);
    HRESULT SetPlaceholder(int count);
    HRESULT Clear();
    HRESULT AddKeyStamp(DWORD stamp);
    HRESULT GetMaskedText(BSTR *text);
    HRESULT SetMaskedText(BSTR text);
    HRESULT put_multiline(BOOL on) { return put_multiLine(on); }
    HRESULT get_multiline(BOOL *) { return E_NOTIMPL; }
    HRESULT get_readOnly(BOOL *) { return E_NOTIMPL; }
    HRESULT get_number(BOOL *) { return E_NOTIMPL; }
    HRESULT put_styleFlags(BOOL on);
    HRESULT get_styleFlags(BOOL *) { return E_NOTIMPL; }
    HRESULT put_style(DWORD style) { return AddStyle(style); }

    CFqMaskedEditWnd &MaskedWindow() { return static_cast<CFqMaskedEditWnd &>(NativeWindow()); }
    CFqCapsLockTip &CapsLockTip() { return m_capsLock; }

protected:
    // A new buffer with the bytes (none for size 0) for a caller's out pointer.
    static HRESULT AnswerBytes(const BYTE *bytes, DWORD size, IJvBuffer **out);
    void OnEditNotify(int id, IJvData *args) override;
    void SyncNativeVisibility() override;
    std::wstring PaintedText() override;

private:
    CFqCapsLockTip m_capsLock;
};
