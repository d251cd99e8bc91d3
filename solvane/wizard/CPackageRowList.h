// The report-view list of the download and install pages: one row per package (or package group),
// the title in the first column and the state in the second, with the row icon on the active row.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "mfc/CString.h"

class CPackageRowList
{
public:
    enum
    {
        ICON_SIZE = 16,
        NO_IMAGE = -1,
        ACTIVE_IMAGE = 0,
        DEFAULT_SCROLL_STEP = 16,
    };

    CPackageRowList();
    ~CPackageRowList();

    // Binds the list control and gives it two columns, the row icon and full-row selection.
    BOOL Attach(HWND list, int titleWidth, int statusWidth);
    HWND GetSafeHwnd() const { return m_list; }

    int AddItem(LPCWSTR title);
    // Rows outside 0 .. count - 1 are ignored.
    void SetItemStatus(int row, LPCWSTR text, BOOL redraw);
    void SetItemActive(int row, BOOL active);
    int GetItemCount() const;
    void DeleteAllItems();
    CString GetItemText(int row, int column) const;
    int GetItemImage(int row) const;
    // The scroll step: client height of the list divided by its rows per page.
    void MeasureScrollStep();
    int GetScrollStep() const { return m_scrollStep; }

private:
    CPackageRowList(const CPackageRowList&) = delete;
    CPackageRowList& operator=(const CPackageRowList&) = delete;

    HWND m_list;
    HIMAGELIST m_images;
    int m_scrollStep;
};
