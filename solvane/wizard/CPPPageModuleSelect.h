// The package selection page: the entries of the dependency handler as a check tree (or, for a version
// update, a single-choice list), the selected entry's description, the download size; Finish hands the
// choice to the strategy after the superseded-package warning, Cancel declines the update.
#pragma once

#include "CCheckTreeCtrl.h"
#include "CCommonPageBase.h"
#include "CListBoxEx.h"
#include "CPkgDetailHtmlCtrl.h"
#include "WizardResource.h"

class CPPPageModuleSelect : public CCommonPageBase
{
public:
    enum
    {
        LIST_ICON_SIZE = 8,
        TREE_ITEM_HEIGHT = 16,
        KILO = 1024,
    };

    CPPPageModuleSelect();
    ~CPPPageModuleSelect() override;

    void SetShowSize(BOOL show) { m_showSize = show; }
    void SetTitleText(LPCWSTR title) { m_titleText = title ? title : L""; }
    void SetSelectable(BOOL selectable) { m_selectable = selectable; }
    void SetListStyle(BOOL list) { m_listStyle = list; }
    BOOL IsListStyle() const { return m_listStyle; }
    BOOL IsSelectable() const { return m_selectable; }

    void AddVirtualPkg(LPCWSTR title, BOOL selected, BOOL isLast);
    // The check mark of every row from the array (one value per entry, in entry order).
    void SetChecks(const CArray<int, int>& checks);
    void UpdateDownloadSize(unsigned long bytes);

    CListBoxEx& GetList() { return m_list; }
    CCheckTreeCtrl& GetTree() { return m_tree; }
    CPkgDetailHtmlCtrl& GetView() { return m_view; }
    int GetShownEntry() const { return m_listStyle ? m_shownListEntry : m_shownTreeEntry; }
    // How often an entry's description was put into the view.
    int GetDescriptionShows() const { return m_descriptionShows; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    BOOL OnQueryCancel() override;

protected:
    LRESULT OnCheckTreeClick(WPARAM wParam, LPARAM lParam);
    void OnListSelChange();
    DECLARE_MESSAGE_MAP()

private:
    void Layout(int cx, int cy) override;
    void ShowDescription(int index);
    HTREEITEM RootAt(int index) const;

    CString m_titleText;
    BOOL m_listStyle;
    BOOL m_selectable;
    BOOL m_showSize;
    HIMAGELIST m_images;
    CListBoxEx m_list;
    CCheckTreeCtrl m_tree;
    CPkgDetailHtmlCtrl m_view;
    int m_entryCount;
    int m_shownTreeEntry;
    int m_shownListEntry;
    int m_descriptionShows;
    BOOL m_finishing;
    BOOL m_cancelling;
};
