// The framework's popup menu: a menu window listing popup menu items in one column. It pops up next
// to a source frame kept on the monitor, navigates by keys (arrows, Enter, Escape, Left and Right
// across sub-menus, the items' shortcuts), scrolls with two arrow buttons when taller than the screen,
// reports the chosen item (102 on the item, then 4099 on the menu, after the chain of menus was hidden
// unless the command is immediate) and, in block mode, keeps its caller in a modal loop until it
// closes. Menus and items form an owner chain (menu, item, sub-menu, item ...) that the close, key and
// click handling walk.
#pragma once

#include <vector>

#include "atl/ComPtr.h"
#include "elements/base/CFqDestroySink.h"
#include "elements/base/CFqEventSinkMap.h"
#include "elements/windows/CFqPostCallbackSink.h"
#include "runtime/CComSinkPtr.h"
#include "CFqMenuWindow.h"
#include "FqButton.h"
#include "FqLayout.h"
#include "FqPostMessage.h"

class CFqMenuEx : public CFqMenuWindow {
public:
    CFqMenuEx();
    ~CFqMenuEx();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT Lock() override;
    HRESULT Unlock() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;
    HRESULT RemoveAttached(IFqElement *element) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    HRESULT HandleKey(UINT virtualKey, BOOL *handled) override;
    HRESULT OnMenuClosed() override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute) override;
    HRESULT OnItemClick(IFqFrame *clicked, BOOL *close) override;

    HRESULT get_hightlightFirstItem(BOOL *value);
    HRESULT put_hightlightFirstItem(BOOL value);
    HRESULT get_menuWidth(UINT *width);
    HRESULT put_menuWidth(UINT width);
    HRESULT get_owner(IFqFrame **owner);
    HRESULT put_owner(IFqFrame *owner);
    HRESULT get_disableClose(BOOL *value);
    HRESULT put_disableClose(BOOL value);
    HRESULT get_blockMode(BOOL *value);
    HRESULT put_blockMode(BOOL value);
    HRESULT get_disableShortcut(BOOL *value);
    HRESULT put_disableShortcut(BOOL value);
    HRESULT get_disableAdjustPos(BOOL *value);
    HRESULT put_disableAdjustPos(BOOL value);
    HRESULT CreateItem(IFqMenuItemEx **item);
    HRESULT AddItem(IFqMenuItemEx *item);
    HRESULT InsertItemBefore(BSTR name, IFqMenuItemEx *item);
    HRESULT InsertItemAt(int index, IFqMenuItemEx *item);
    HRESULT RemoveItem(BSTR name);
    HRESULT GetItemCount(int *count);
    HRESULT FindItem(BSTR name, IFqMenuItemEx **item);
    HRESULT GetItem(int index, IFqMenuItemEx **item);
    HRESULT Popup(IFqFrame *source, int x, int y);
    HRESULT AddItemsEventListener(IFqEventListener *listener, int eventId);
    HRESULT ResetItems(BOOL closeSubMenus);
    HRESULT SetCloseOnForeignMenu(BOOL value);
    HRESULT InheritAutoDestroy();
    HRESULT SetImmediateCommand();
    // IFqItemContainer.
    HRESULT SetSorter(IFqElementSort *sorter);
    HRESULT Sort();

    // The key handling behind HandleKey.
    HRESULT OnKey(UINT virtualKey, BOOL *handled);
    // The item at the index highlighted, every other one un-highlighted with its sub-menu closed.
    void SelectItem(int index);
    // Hides the top menu of this menu's chain (its items' sub-menus closed at once).
    void CloseChain();
    // The top menu of the chain: this menu's owner item's menu, and so on up.
    static atl::CComPtr<IFqMenuEx> RootOfChain(IFqMenuEx *menu);
    // The chain's root menu detached when it destroys itself, else hidden and told so.
    static void CloseRootMenu(IFqMenuEx *menu);
    static BOOL CloseOnForeignMenu();

private:
    HRESULT List(IFqMenuItemEx *item, size_t at);
    int IndexOf(IFqMenuItemEx *item) const;
    int IndexOfName(BSTR name) const;
    void Resize();
    void ReSort();
    void CollapseSeparators();
    void AdjustWindowSize();
    void RunModalLoop(IFqFrame *parent);
    HRESULT OnItemCommand(IFqFrame *item, BOOL *close);
    HRESULT DispatchCommand(LONG id);
    int NextSelectable(int from, int step) const;
    int HighlightedIndex() const;
    bool Selectable(IFqMenuItemEx *item) const;
    // Scrolling: the items laid out from the first visible one, with the two arrows.
    void LayoutScrolling(int count, SIZE *size);
    int VisibleCount(int *height) const;
    void UpdateArrows(int count);
    HRESULT ScrollUp(IJvData *args);
    HRESULT ScrollDown(IJvData *args);
    void MakeArrows();
    HRESULT OnItemHover(IJvData *args);
    HRESULT OnItemDelete(IJvData *args);
    HRESULT OnItemSubMenu(IJvData *args);
    IFqMenuEx *SelfMenuEx();
    // While a top menu is shown it follows the window it was popped from: the end of that window's
    // tree closes the menus, which would otherwise stay on the screen over a gone window.
    void FollowSourceWindow(IFqFrame *source);
    void LeaveSourceWindow();
    static HRESULT SourceWindowDetached(void *owner, IFqElement *window);

    BOOL m_highlightFirst;
    BOOL m_creating;
    BOOL m_disableShortcut;
    BOOL m_blockMode;
    BOOL m_disableAdjustPos;
    UINT m_menuWidth;
    BOOL m_immediate;
    BOOL m_popped;
    std::vector<atl::CComPtr<IFqMenuItemEx>> m_items;
    CFqEventSinkMap<CFqMenuEx> m_itemEvents;
    atl::CComPtr<IFqMenuItemEx> m_sourceItem;
    atl::CComPtr<IFqElementSort> m_sorter;
    atl::CComPtr<IFqFrame> m_chainOwner; // the "owner" attribute: a sub-menu's is the item opening it
    atl::CComPtr<IFqPostMessage> m_post;
    CComSinkPtr<CFqPostCallbackSink<CFqMenuEx>> m_dispatch;
    atl::CComPtr<IJvData> m_pending;
    atl::CComPtr<IFqMenuEx> m_dispatchHold; // this menu, while a command is pending
    int m_firstVisible;
    int m_maxHeight;
    BOOL m_scrolling;
    bool m_measuring; // laying the items out changes their sizes, which asks for a measure again
    atl::CComPtr<IFqButton> m_arrowUp;
    atl::CComPtr<IFqButton> m_arrowDown;
    atl::CComPtr<IFqElement> m_sourceWindow;         // the root frame of the source, followed while shown
    CComSinkPtr<CFqDestroySink> m_sourceWindowSink; // its detach listener
};

// A new popup menu made by the object registry; TRUE on success.
BOOL CreateMenuExElement(IFqMenuEx **menu);
