/*
 * Drives a list-view control by window messages to show a title and a state text per row and to
 * mark rows with an icon. Attach must succeed first: it binds the control and sets up image list
 * and columns, and without a bound control the other methods do nothing or return an empty result.
 * The row data lives in the control, addressed by the index AddItem returns, so indexes are void
 * after DeleteAllItems.
 */
#include "CPackageRowList.h"

#include "WizardResource.h"

#include "mfc/CWinApp.h"

namespace {
const int kTitleColumn = 0;
const int kStatusColumn = 1;
const int kTextBuffer = 512;
const int kImageGrow = 1;
}  // namespace

CPackageRowList::CPackageRowList() : m_list(nullptr), m_images(nullptr), m_scrollStep(DEFAULT_SCROLL_STEP) {}

CPackageRowList::~CPackageRowList()
{
    if (m_images)
        ImageList_Destroy(m_images);
}

BOOL CPackageRowList::Attach(HWND list, int titleWidth, int statusWidth)
{
    m_list = list;
    if (!m_list)
        return FALSE;
    if (!m_images)
    {
        m_images = ImageList_Create(ICON_SIZE, ICON_SIZE, ILC_COLOR32 | ILC_MASK, 1, kImageGrow);
        HICON icon = HICON(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_LIST_ROW), IMAGE_ICON,
                                        ICON_SIZE, ICON_SIZE, 0));
        if (!icon)
            icon = HICON(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_WIZARD_ICON), IMAGE_ICON,
                                      ICON_SIZE, ICON_SIZE, 0));
        // The first icon added gets index 0, which is ACTIVE_IMAGE. The image list keeps its own
        // copy, so the icon handle can be destroyed right after.
        if (m_images && icon)
            ImageList_AddIcon(m_images, icon);
        if (icon)
            ::DestroyIcon(icon);
    }
    ::SendMessageW(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(m_images));
    ::SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    // A width of 0 means the second column does not exist yet, so attaching the same list again
    // does not add the columns twice.
    if (::SendMessageW(m_list, LVM_GETCOLUMNWIDTH, kStatusColumn, 0) == 0)
    {
        LVCOLUMNW column = {};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = titleWidth;
        column.iSubItem = kTitleColumn;
        ::SendMessageW(m_list, LVM_INSERTCOLUMNW, kTitleColumn, LPARAM(&column));
        column.fmt = LVCFMT_RIGHT;
        column.cx = statusWidth;
        column.iSubItem = kStatusColumn;
        ::SendMessageW(m_list, LVM_INSERTCOLUMNW, kStatusColumn, LPARAM(&column));
    }
    return TRUE;
}

int CPackageRowList::AddItem(LPCWSTR title)
{
    if (!m_list)
        return -1;
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = GetItemCount();
    item.pszText = const_cast<LPWSTR>(title ? title : L"");
    item.iImage = NO_IMAGE;
    return int(::SendMessageW(m_list, LVM_INSERTITEMW, 0, LPARAM(&item)));
}

void CPackageRowList::SetItemStatus(int row, LPCWSTR text, BOOL redraw)
{
    if (!m_list || row < 0 || row >= GetItemCount())
        return;
    LVITEMW item = {};
    item.iSubItem = kStatusColumn;
    item.pszText = const_cast<LPWSTR>(text ? text : L"");
    ::SendMessageW(m_list, LVM_SETITEMTEXTW, WPARAM(row), LPARAM(&item));
    // Paints at once, so the text shows even if the calling thread stays busy and handles no
    // messages.
    if (redraw)
        ::UpdateWindow(m_list);
}

// Changes this row alone; the caller has to deactivate the previously active one.
void CPackageRowList::SetItemActive(int row, BOOL active)
{
    if (!m_list || row < 0 || row >= GetItemCount())
        return;
    LVITEMW item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = active ? ACTIVE_IMAGE : NO_IMAGE;
    ::SendMessageW(m_list, LVM_SETITEMW, 0, LPARAM(&item));
    ::SendMessageW(m_list, LVM_REDRAWITEMS, WPARAM(row), LPARAM(row));
    // FALSE asks for the whole row to be visible, not just part of it. Only if that fails is the
    // list scrolled by one step.
    if (active && !::SendMessageW(m_list, LVM_ENSUREVISIBLE, WPARAM(row), FALSE))
        ::SendMessageW(m_list, LVM_SCROLL, 0, LPARAM(m_scrollStep));
}

int CPackageRowList::GetItemCount() const
{
    return m_list ? int(::SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

void CPackageRowList::DeleteAllItems()
{
    if (m_list)
        ::SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
}

CString CPackageRowList::GetItemText(int row, int column) const
{
    // Holds 511 characters and the terminator; longer text is cut. It is zero-filled, so it reads
    // as empty if the control writes nothing.
    wchar_t buffer[kTextBuffer] = {};
    if (!m_list)
        return CString();
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = kTextBuffer;
    ::SendMessageW(m_list, LVM_GETITEMTEXTW, WPARAM(row), LPARAM(&item));
    return CString(buffer);
}

int CPackageRowList::GetItemImage(int row) const
{
    if (!m_list)
        return NO_IMAGE;
    LVITEMW item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    if (!::SendMessageW(m_list, LVM_GETITEMW, 0, LPARAM(&item)))
        return NO_IMAGE;
    return item.iImage;
}

void CPackageRowList::MeasureScrollStep()
{
    if (!m_list)
        return;
    RECT rc = {};
    ::GetClientRect(m_list, &rc);
    const int perPage = int(::SendMessageW(m_list, LVM_GETCOUNTPERPAGE, 0, 0));
    // Guards the division and keeps the old step when the control reports no rows per page. A
    // height of 200 with 12 rows gives 16, the fraction being dropped.
    if (perPage > 0)
        m_scrollStep = (rc.bottom - rc.top) / perPage;
}
