// The popup window element: the framework's top-level window. A window element whose native window
// is a popup owned by its host's window, with per-pixel or keyed layering and a modal loop that
// disables the owner windows and keeps the modal popup in front.
#pragma once

#include <map>

#include "CFqWin.h"
#include "runtime/CComSinkPtr.h"
#include "elements/base/CFqDestroySink.h"
#include "FqPopupWin.h"

class CFqPopupWin : public CFqWin {
public:
    CFqPopupWin();
    ~CFqPopupWin();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Detach() override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT GetWinHwnd(HWND *hwnd) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute) override;

    // Appended slots, in order.
    virtual HRESULT PopupReserved(void *reserved);
    virtual HRESULT get_layered(BOOL *value);
    virtual HRESULT put_layered(BOOL value);
    virtual HRESULT get_layeredKey(DWORD *argb);
    virtual HRESULT put_layeredKey(DWORD argb);

    HRESULT CreatePopup(HWND parent, DWORD style, DWORD exStyle, LPCWSTR name, int x, int y, int cx, int cy,
                        void *createParam);
    HRESULT DoModal(HWND owner, BOOL center);
    // Neither per-pixel layered nor keyed.
    BOOL IsNonLayered() const;

    // Running modal popups per owner window: how many keep it disabled.
    static int DisabledCount(HWND owner);

protected:
    void OnWinClosed() override;
    // Creates the native popup; a zero style means the default popup style.
    HRESULT Create(HWND parent, DWORD style, DWORD exStyle, LPCWSTR name, RECT rect, void *createParam);
    // A popup made by a host's AttachTo (one declared in a tree) is no child of the host, but it ends
    // with it: the host's detach detaches the popup, so the tree's end takes the popups it made along,
    // their elements and their windows.
    void FollowHost(IFqElement *host);

private:
    void ApplyLayered(BOOL layered, BYTE alpha, DWORD key);
    BYTE CurrentAlpha();
    void CenterOver(HWND owner);
    void DisableOwner(HWND owner);
    void ReleaseModalOwner();
    // Brings the modal popups of the foreground window (and theirs) forward.
    static void RaiseModalPopups();
    // This popup's own interface (null once the element lost its COM object).
    atl::CComPtr<IFqPopupWin> SelfPopup();
    void LeaveHost();
    static HRESULT HostDetached(void *owner, IFqElement *host);

    std::map<HWND, DWORD> m_disabledOwners; // owner -> its GWL_EXSTYLE when this popup disabled it
    BOOL m_layered;
    DWORD m_layeredKey;
    HWND m_popupHwnd; // the window as created; its modal entry is found by it
    bool m_registered; // in the framework manager's popup list
    atl::CComPtr<IFqElement> m_followedHost; // the host whose detach ends this popup
    CComSinkPtr<CFqDestroySink> m_hostSink;  // its detach listener
};
