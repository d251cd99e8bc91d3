// The tab control: a scrolling toolbar of tab buttons, one pushed at a time through a mutual-exclusion
// group, laid out by the toolbar's layout or as equal-width tabs. Each tab may own a page, made on its
// first selection (from the xtml document its "pagePath" names, else by the page providers), shown
// while the tab is pushed and hidden otherwise; a page can float in a window of its own and docks back
// when that window closes.
#pragma once

#include <map>
#include <vector>

#include "CFqToolbar.h"
#include "fq/FqEventIds.h"
#include "FqCheckable.h"
#include "FqStandardWin.h"
#include "FqTabCtrl.h"
#include "jv/JvString.h"

enum FQ_TABCTRL_LAYOUT {
    FQTABCTRL_EQUAL_WIDTHS = 0,
    FQTABCTRL_SCROLLING = 1,
};

class CFqTabCtrl : public CFqToolbar {
public:
    CFqTabCtrl();
    ~CFqTabCtrl();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT Unlock() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT LayoutChild(IFqFrame *child) override;
    HRESULT AddItem(IFqFrame *item, IJvData *info) override;
    HRESULT RemoveItem(IFqFrame *item) override;

    // IFqTabCtrl.
    HRESULT get_pageContainer(IFqFrame **container);
    HRESULT put_pageContainer(IFqFrame *container);
    HRESULT get_layoutType(int *value);
    HRESULT put_layoutType(int value);
    HRESULT get_selIndex(int *index);
    HRESULT put_selIndex(int index);
    HRESULT AddPageProvider(IUnknown *provider);
    HRESULT RemovePageProvider(IUnknown *provider);
    HRESULT FloatTab(BSTR name, IJvData *info, IFqWin **window);
    HRESULT SelectTab(IFqTabButton *tab);
    HRESULT GetSelectedTab(IFqTabButton **tab);

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);
    HRESULT OnTabPushedChanged(int eventId, IFqEventSupporter *sender, IJvData *args);
    HRESULT OnFloatWindowClosing(int eventId, IFqEventSupporter *sender, IJvData *args);

private:
    // What the control keeps of one tab.
    struct TabEntry {
        atl::CComPtr<IFqTabButton> tab;
        CJvStringW pagePath;
        atl::CComPtr<IFqFrame> page;
        atl::CComPtr<IFqStandardWin> window;
    };
    TabEntry *EntryOf(IUnknown *tab);
    TabEntry &EnsureEntry(IFqTabButton *tab);
    atl::CComPtr<IFqFrame> MakePage(TabEntry &entry);
    // One provider asked for the tab's page, in its own form; null when it made none.
    atl::CComPtr<IFqFrame> AskProvider(IUnknown *provider, IFqTabButton *tab);
    bool IsInContainer(IFqFrame *page);
    void LayoutEqualWidths();
    void FireTabEvent(int eventId, IFqTabButton *tab, IFqFrame *page, IUnknown *window, bool pushed);

    atl::CComPtr<IFqMutexLogic> m_group;
    atl::CComPtr<IFqFrame> m_pageContainer;
    std::vector<atl::CComPtr<IUnknown>> m_providers; // IFqEventListener or IFqTabPageCreator
    std::map<IUnknown *, TabEntry> m_tabs; // by the tab's identity, which the entry holds
    CFqEventSinkMap<CFqTabCtrl> m_tabEvents;
    int m_layoutType;
    BYTE m_layoutPending;
    int m_pendingSelIndex; // a markup selection waiting for its tab, -1 for none
};
