// The native menu element: owns one native menu (popup or bar) filled from its item elements, draws
// every entry itself (owner-drawn: an icon column with the entry's image or the check image, the text
// in the item's colours, the selection background and the separator draw), shows it at a screen point
// kept on the monitor and turns the chosen entry into the command event. A menu is filled for one
// popup: TrackPopup releases the items and detaches the menu.
#pragma once

#include <map>
#include <vector>

#include "atl/ComPtr.h"
#include "elements/base/CFqSortSink.h"
#include "elements/controls/CFqControl.h"
#include "runtime/CComSinkPtr.h"
#include "FqMenu.h"

class CFqMenu : public CFqControl {
public:
    CFqMenu();
    ~CFqMenu();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    HRESULT CreateMenu();
    HRESULT CreatePopupMenu();
    HRESULT CreateMenuItem(IFqElement **item);
    HRESULT AddItem(IFqElement *item);
    HRESULT Reserved(IFqElement *item, void *data);
    HRESULT FindItem(UINT id, IFqElement **item);
    HRESULT GetMenuItemID(int position, UINT *id);
    HRESULT DeleteMenu(UINT id);
    HRESULT GetMenuItemCount(int *count);
    HRESULT TrackPopup(IFqFrame *owner, int x, int y);
    HRESULT GetSubMenu(int position, IFqFrame **frame);
    HRESULT BuildMenu();
    HRESULT AddCommandListener(IUnknown *listener);
    HRESULT UpdateItem(UINT id, IJvData *data);
    HRESULT get_popupMenu(BOOL *popup);
    HRESULT put_popupMenu(BOOL popup);
    HRESULT get_textScalingBkColor(DWORD *argb);
    HRESULT put_textScalingBkColor(DWORD argb);
    HRESULT get_imageScalingBkColor(DWORD *argb);
    HRESULT put_imageScalingBkColor(DWORD argb);
    HRESULT GetImageScalingSize(int *cx, int *cy);
    HRESULT SetImageScalingSize(int cx, int cy);
    HRESULT get_heightColor(DWORD *argb);
    HRESULT put_heightColor(DWORD argb);
    HRESULT get_arrowTexture(BSTR *name);
    HRESULT put_arrowTexture(BSTR name);
    HRESULT get_checkTexture(BSTR *name);
    HRESULT put_checkTexture(BSTR name);
    HRESULT put_selectedBackground(IFqDraw *draw);
    HRESULT put_seperator(IFqDraw *draw);
    HRESULT GetHMENU(HMENU *menu);
    HRESULT get_menuRaiseEvent(BOOL *raise);
    HRESULT put_menuRaiseEvent(BOOL raise);
    HRESULT get_trackFlags(UINT *flags);
    HRESULT put_trackFlags(UINT flags);
    HRESULT get_menuWidth(int *width);
    HRESULT put_menuWidth(int width);

    // The x of a point off every monitor kept inside the nearest monitor's work area; y never changes.
    static int ClampToMonitor(int x, int y);
    // The native id the next plain entry of any menu takes.
    static UINT PeekNextCommandId();

    // What one owner-drawn entry shows, kept by the menu that made it until the entry goes.
    struct Entry {
        CJvStringW texture;
        int nativeId; // -1 for a separator
        int position;
        CJvStringW text;
        DWORD textColor, selTextColor, disableTextColor;
    };

private:
    HRESULT MakeNativeMenu(bool popup);
    HRESULT InsertItem(IFqMenuItem *item);
    HRESULT CompareItems(IFqElement *left, IFqElement *right, BOOL *before);
    void MeasureEntry(MEASUREITEMSTRUCT *measure);
    void DrawEntry(const DRAWITEMSTRUCT *draw);
    void ReleaseEntries();
    atl::CComPtr<IFqMenuItem> ItemOf(UINT nativeId);

    HMENU m_menu;
    std::vector<Entry *> m_entries; // owned
    CJvBSTR m_checkTexture;
    CJvBSTR m_arrowTexture;
    SIZE m_imageScaling; // icon column width, icon side
    DWORD m_textScalingBkColor;
    DWORD m_imageScalingBkColor;
    DWORD m_heightColor;
    BOOL m_popup;
    UINT m_trackFlags;
    std::map<HMENU, atl::CComPtr<IFqMenu>> m_subMenus;
    std::vector<atl::CComPtr<IFqMenuItem>> m_items;
    BOOL m_raiseOnMenu;
    std::map<UINT, atl::CComPtr<IFqMenuItem>> m_commands;
    CComSinkPtr<CFqSortSink<CFqMenu>> m_sorter;
    atl::CComPtr<IFqDraw> m_selectedBackground;
    atl::CComPtr<IFqDraw> m_separatorDraw;
    int m_menuWidth;
    bool m_registered; // in the handle map, with a reference of ours
};
