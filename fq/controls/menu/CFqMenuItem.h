// An entry of the native menu: an element that is never drawn by itself. The menu copies its fields
// into an owner-drawn entry when it builds the native menu; the chosen entry's command event is fired
// on the item's own listener registry (unless the menu fires it).
#pragma once

#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "elements/base/CFqEventSupporter.h"
#include "FqMenu.h"

class CFqMenuItem : public CFqElement {
public:
    // What its getters answer for a null out pointer (get_reportId and get_subMenu answer their own).
    static const HRESULT kNullOutAnswer = E_INVALIDARG;

    CFqMenuItem();
    ~CFqMenuItem();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT get_cmdId(UINT *id);
    HRESULT put_cmdId(UINT id);
    HRESULT get_text(BSTR *text);
    HRESULT put_text(BSTR text);
    HRESULT get_texture(BSTR *file);
    HRESULT put_texture(BSTR file);
    HRESULT get_textColor(DWORD *argb);
    HRESULT put_textColor(DWORD argb);
    HRESULT get_selTextColor(DWORD *argb);
    HRESULT put_selTextColor(DWORD argb);
    HRESULT get_disableTextColor(DWORD *argb);
    HRESULT put_disableTextColor(DWORD argb);
    HRESULT get_maskColor(DWORD *argb);
    HRESULT put_maskColor(DWORD argb);
    HRESULT get_check(BOOL *check);
    HRESULT put_check(BOOL check);
    HRESULT get_enable(BOOL *enable);
    HRESULT put_enable(BOOL enable);
    HRESULT get_subMenu(IFqMenu **menu);
    HRESULT put_subMenu(IFqMenu *menu);
    HRESULT get_seperator(BOOL *separator);
    HRESULT put_seperator(BOOL separator);
    HRESULT get_autoHide(BOOL *hide);
    HRESULT put_autoHide(BOOL hide);
    HRESULT get_reportId(BSTR *id);
    HRESULT put_reportId(BSTR id);

    CFqEventSupporter &EventSupporter() { return m_events; }
    HRESULT FireEvent(int eventId, IJvData *args) { return m_events.FireEvent(eventId, args); }

private:
    CFqElementEventSupporter m_events;
    UINT m_cmdId;
    BOOL m_check;
    BOOL m_enable;
    BOOL m_separator;
    BOOL m_autoHide;
    DWORD m_textColor;
    DWORD m_selTextColor;
    DWORD m_disableTextColor;
    DWORD m_maskColor;
    CJvBSTR m_text;
    CJvBSTR m_texture;
    CJvBSTR m_reportId;
    atl::CComPtr<IFqMenu> m_subMenu;
};

// A new native menu item made by the object registry; TRUE on success.
BOOL CreateMenuItemElement(IFqMenuItem **item);
