// One row of a popup menu: an optional image or check mark, the text with its shortcut, an optional
// delete button and sub-menu arrow. It highlights under the pointer, opens its sub-menu after the
// pointer rested 500 ms on it and closes it 700 ms after the pointer left both (timers 500 and 501 on
// the layout family's timer service), and tells its menu of hovers, deletes and sub-menu openings.
#pragma once

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "layout/FqLayoutTimers.h"
#include "FqFontString.h"
#include "fq/FqEventIds.h"
#include "FqMenuEx.h"

class CFqMenuItemEx : public CFqControl {
public:
    CFqMenuItemEx();
    ~CFqMenuItemEx();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT put_enable(BOOL enable) override;
    HRESULT get_enable(BOOL *enable) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    HRESULT get_text(BSTR *text);
    HRESULT put_text(BSTR text);
    HRESULT get_shortcutKey(BSTR *key);
    HRESULT get_texture(BSTR *file);
    HRESULT put_texture(BSTR file);
    HRESULT get_arrowTexture(BSTR *file);
    HRESULT put_arrowTexture(BSTR file);
    HRESULT get_checkTexture(BSTR *file);
    HRESULT put_checkTexture(BSTR file);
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
    HRESULT get_subMenu(IFqMenuEx **menu);
    HRESULT put_subMenu(IFqMenuEx *menu);
    HRESULT get_seperator(BOOL *value);
    HRESULT put_seperator(BOOL value);
    HRESULT get_group(BSTR *group);
    HRESULT put_group(BSTR group);
    HRESULT get_hightlightBackground(IFqDraw **draw);
    HRESULT put_hightlightBackground(IFqDraw *draw);
    HRESULT get_imageScalingSize(int *cx, int *cy);
    HRESULT put_imageScalingSize(int cx, int cy);
    HRESULT get_canDelete(BOOL *value);
    HRESULT put_canDelete(BOOL value);
    HRESULT get_delTexture(BSTR *file);
    HRESULT put_delTexture(BSTR file);
    HRESULT get_delHightlightTexture(BSTR *file);
    HRESULT put_delHightlightTexture(BSTR file);
    HRESULT get_seperatorDraw(IFqDraw **draw);
    HRESULT put_seperatorDraw(IFqDraw *draw);
    HRESULT get_text2RightSpace(int *value);
    HRESULT put_text2RightSpace(int value);
    HRESULT get_fixLength(int *value);
    HRESULT put_fixLength(int value);
    HRESULT get_fixHeight(int *value);
    HRESULT put_fixHeight(int value);
    HRESULT get_owner(IFqFrame **owner);
    HRESULT put_owner(IFqFrame *owner);
    HRESULT get_textLength(int *value);
    HRESULT put_textLength(int value);
    HRESULT get_image2TextSpace(int *value);
    HRESULT put_image2TextSpace(int value);
    HRESULT get_shortcutFromText(BOOL *value);
    HRESULT put_shortcutFromText(BOOL value);
    HRESULT get_font(IFqFont **font);
    HRESULT put_font(IFqFont *font);
    HRESULT get_highlight(BOOL *value);
    HRESULT put_highlight(BOOL value);
    HRESULT ShowSubMenu(BOOL open, BOOL highlightFirst, BOOL now);
    // The item's own report id (not the frame's).
    HRESULT get_reportId(BSTR *id) override;
    HRESULT put_reportId(BSTR id) override;
    // The shortcut shown right of the text, "(&" text ")", also registered with the window.
    HRESULT put_shortcut(BSTR text);

    static constexpr UINT kOpenTimer = 500;
    static constexpr UINT kCloseTimer = 501;
    static constexpr UINT kOpenDelayMs = 500;
    static constexpr UINT kCloseDelayMs = 700;

private:
    void Remeasure();
    void Paint(tagBaseArg *record);
    void EraseBackground(tagBaseArg *record);
    void OnMouseLeave();
    // The click logic: TRUE when the click is swallowed here (it does not reach the menu).
    BOOL Click();
    void OnTimer(UINT id);
    void PopupSubMenu();
    // The cursor lies in the sub-menu's screen rectangle grown 5 pixels to the left.
    bool CursorOverSubMenu();
    bool CursorOverItem();
    bool SubMenuVisible();
    atl::CComPtr<IFqTexture> MakeTexture(BSTR file, bool colorize);
    void FireItemEvent(int id, bool withName);

    SIZE m_defaultSize;
    BOOL m_check;
    BOOL m_enabled;
    BOOL m_separator;
    BOOL m_canDelete;
    BOOL m_highlighted;
    BOOL m_overDelete;
    BOOL m_shortcutFromText;
    BOOL m_pendingRemeasure;
    SIZE m_arrowSize;
    RECT m_deleteRect;
    CJvBSTR m_group;
    CJvBSTR m_reportId;
    CJvBSTR m_shortcutKey;
    SIZE m_textureSize;
    SIZE m_checkTextureSize;
    SIZE m_imageScaling;
    DWORD m_textColor;
    DWORD m_selTextColor;
    DWORD m_disableTextColor;
    DWORD m_maskColor;
    int m_text2RightSpace;
    int m_textLength;
    int m_image2TextSpace;
    int m_fixLength;
    int m_fixHeight;
    CFqTimerSinkPtr<CFqMenuItemEx> m_timer;
    atl::CComPtr<IFqMenuEx> m_subMenu;
    atl::CComPtr<IFqDraw> m_separatorDraw;
    atl::CComPtr<IFqDraw> m_highlightBackground;
    atl::CComPtr<IFqFontString> m_text;
    atl::CComPtr<IFqFontString> m_shortcutText;
    atl::CComPtr<IFqTexture> m_texture;
    atl::CComPtr<IFqTexture> m_arrowTexture;
    atl::CComPtr<IFqTexture> m_checkTexture;
    atl::CComPtr<IFqTexture> m_deleteTexture;
    atl::CComPtr<IFqTexture> m_deleteHighlightTexture;
    atl::CComPtr<IFqFrame> m_owner;
};

// A new popup menu item made by the object registry; TRUE on success.
BOOL CreateMenuItemExElement(IFqMenuItemEx **item);
