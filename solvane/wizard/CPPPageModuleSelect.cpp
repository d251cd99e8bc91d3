/*
 * Lists the packages on offer, either as a list box or as a check tree, and shows the description
 * of the current one in an HTML view. OnSetActive empties both controls and picks the one to show;
 * AddVirtualPkg must then be called once per package in the wizard's order, with isLast on the
 * final one. The wizard holds the selection: clicks are passed to SelectVirtualPkg, while
 * SetChecks and UpdateDownloadSize let its state be shown here. Finish and cancel both end in
 * ConfirmModuleList.
 */
#include "CPPPageModuleSelect.h"

#include "CDlgCancelPrompt.h"
#include "CNqUpdateUICenter.h"
#include "LoadResString.h"
#include "WizardConstants.h"

#include "jv/JvFmtString.h"

namespace {
const wchar_t kBlankPage[] = L"about:blank";
const wchar_t kBlankDocument[] = L"<body oncontextmenu=\"return false;\"></body>";
const COLORREF kCheckMask = RGB(255, 0, 255);
const int kImageGrow = 1;
const int kTreeChecked = CCheckTreeCtrl::CHECK_CHECKED;
const int kTreeUnchecked = CCheckTreeCtrl::CHECK_UNCHECKED;
}  // namespace

BEGIN_MESSAGE_MAP(CPPPageModuleSelect, CCommonPageBase)
ON_MESSAGE(WM_CHECKTREE_CLICK, &CPPPageModuleSelect::OnCheckTreeClick)
ON_LBN_SELCHANGE(IDC_MODULE_LIST, &CPPPageModuleSelect::OnListSelChange)
END_MESSAGE_MAP()

CPPPageModuleSelect::CPPPageModuleSelect()
    : CCommonPageBase(IDD_PAGE_MODULESELECT, 0), m_listStyle(FALSE), m_selectable(TRUE), m_showSize(FALSE),
      m_images(nullptr), m_entryCount(0), m_shownTreeEntry(-1), m_shownListEntry(-1), m_descriptionShows(0),
      m_finishing(FALSE), m_cancelling(FALSE)
{
}

CPPPageModuleSelect::~CPPPageModuleSelect()
{
    // The page owns the image list; the list control is only given its handle.
    if (m_images)
        ImageList_Destroy(m_images);
}

BOOL CPPPageModuleSelect::OnInitDialog()
{
    CCommonPageBase::OnInitDialog();
    // The default title is loaded only if no other has been set by now.
    if (m_titleText.IsEmpty())
        m_titleText = LoadResString(L"IDS_MODULEPAGE_TITLESTRING");
    SetKeyedText(IDC_MODULE_TITLE, L"IDS_PPModuleSelect_SelectPkg");
    SetKeyedText(IDC_PROMPT_TEXT, L"IDS_PPModuleSelect_Title");
    SetKeyedText(IDC_WELCOME_LINE, L"IDS_PPModuleSelect_Detail");
    SetKeyedText(IDC_MODULE_SIZE, L"IDS_PPModuleSelect_DownloadSize");
    SetKeyedText(IDC_MODULE_TIME, L"IDS_PPModuleSelect_DownloadTime");
    m_list.SubclassDlgItem(IDC_MODULE_LIST, this);
    m_tree.SubclassDlgItem(IDC_MODULE_TREE, this);
    LayoutNow();
    BOOL created = m_view.CreateFromStatic(IDC_MODULE_DETAIL, this);
    if (created)
    {
        m_view.ShowWindow(SW_SHOW);
        // The blank page is loaded first so the view has a document to write to. The markup
        // written next turns off the context menu.
        m_view.Navigate(kBlankPage);
        m_view.WriteHtml(kBlankDocument);
    }
    return created;
}

void CPPPageModuleSelect::Layout(int, int)
{
    PlaceItem(IDC_MODULE_TITLE, 10, 10, 290, 14);
    PlaceItem(IDC_PROMPT_TEXT, 10, 30, 290, 14);
    // List and tree share one rectangle, because OnSetActive shows one and hides the other.
    PlaceItem(IDC_MODULE_LIST, 10, 44, 290, 78);
    PlaceItem(IDC_MODULE_TREE, 10, 44, 290, 78);
    PlaceItem(IDC_WELCOME_LINE, 10, 124, 290, 14);
    PlaceItem(IDC_MODULE_DETAIL, 10, 138, 290, 80);
    PlaceItem(IDC_MODULE_SIZE, 10, 220, 110, 14);
}

BOOL CPPPageModuleSelect::OnSetActive()
{
    SetBoldLine(IDC_MODULE_TITLE);
    if (HWND title = ::GetDlgItem(m_hWnd, IDC_MODULE_TITLE))
        ::SetWindowTextW(title, m_titleText.GetString());
    if (HWND size = ::GetDlgItem(m_hWnd, IDC_MODULE_SIZE))
        ::ShowWindow(size, m_showSize ? SW_SHOW : SW_HIDE);
    // A new list each time the page is prepared.
    m_list.ResetContent();
    m_tree.DeleteAllItems();
    m_entryCount = 0;
    // -1 matches no entry, so the first selection after a refill is not mistaken for the one
    // already shown.
    m_shownTreeEntry = m_shownListEntry = -1;
    if (m_listStyle)
    {
        m_tree.ShowWindow(SW_HIDE);
        m_list.ShowWindow(SW_SHOW);
        // Created on first use and kept for later activations; the destructor frees it.
        if (!m_images)
            m_images = ImageList_Create(LIST_ICON_SIZE, LIST_ICON_SIZE, ILC_COLOR24 | ILC_MASK, 0, kImageGrow);
        m_list.SetImageList(m_images);
        m_list.SetCheckImages(IDB_RADIO_OFF, IDB_RADIO_ON, IDB_RADIO_ON, kCheckMask);
        m_list.SetCheckStyle(m_selectable ? CListBoxEx::STYLE_RADIO : 0);
        m_list.ShowCheckImages(m_selectable);
    }
    else
    {
        m_list.ShowWindow(SW_HIDE);
        m_tree.ShowWindow(SW_SHOW);
        if (m_selectable)
            m_tree.ModifyStyleEx(0, WS_EX_WINDOWEDGE);
        m_tree.SetCheckImages(IDB_CHECKTREE_STATES);
        m_tree.SendMessage(TVM_SETITEMHEIGHT, TREE_ITEM_HEIGHT);
    }
    // The Finish button is left out here because UpdateDownloadSize sets it according to the size.
    if (CNqUpdateUICenter* wizard = GetWizard())
    {
        wizard->SetBackButton(FALSE, FALSE, L"IDS_PREVSTEP");
        wizard->SetCancelButton(TRUE, TRUE, L"IDS_CANCEL");
        wizard->SetNextButton(FALSE, FALSE, L"IDS_NEXTSTEP");
    }
    return CCommonPageBase::OnSetActive();
}

HTREEITEM CPPPageModuleSelect::RootAt(int index) const
{
    HTREEITEM item = m_tree.GetRootItem();
    // Stops early when the siblings run out, so an index past the last root item gives null.
    for (int i = 0; item && i < index; ++i)
        item = m_tree.GetNextSiblingItem(item);
    return item;
}

void CPPPageModuleSelect::AddVirtualPkg(LPCWSTR title, BOOL selected, BOOL isLast)
{
    // The number is taken before the insertion and used up even if that fails, so later entries
    // keep the wizard's package numbers.
    const int index = m_entryCount++;
    if (m_listStyle)
    {
        const int row = m_list.AddString(title, -1);
        if (row >= 0 && m_selectable)
            m_list.SetCheck(row, selected ? 1 : 0);
    }
    else
    {
        HTREEITEM item = m_tree.InsertItem(title);
        if (item)
        {
            if (m_selectable)
                m_tree.SetCheck(item, selected ? kTreeChecked : kTreeUnchecked);
            // The tree finds its package again through this number; the list uses the row itself.
            m_tree.SetItemData(item, DWORD_PTR(index));
        }
    }
    // Selecting an entry and loading its description wait for the last package, so this happens
    // once per fill.
    if (!isLast)
        return;
    if (m_listStyle)
    {
        m_list.SetCurSel(0);
        m_shownListEntry = 0;
    }
    else if (HTREEITEM first = m_tree.GetRootItem())
    {
        m_tree.SelectItem(first);
        m_tree.SendMessage(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, LPARAM(first));
        // Recorded here so that a click on the first entry does not load the same description
        // again.
        m_shownTreeEntry = 0;
    }
    ShowDescription(0);
}

void CPPPageModuleSelect::ShowDescription(int index)
{
    CNqUpdateUICenter* wizard = GetWizard();
    // The index is the wizard's package number. Without a wizard the view is given an empty
    // description.
    const CString description = wizard ? wizard->GetVirtualPkgDescription(index) : CString();
    ++m_descriptionShows;
    m_view.ShowHtml(description.GetString());
}

void CPPPageModuleSelect::SetChecks(const CArray<int, int>& checks)
{
    if (m_listStyle)
    {
        // Stops at the shorter of the two: surplus values are ignored, and rows without a value
        // keep their mark.
        for (int i = 0; i < int(checks.GetSize()) && i < m_list.GetCount(); ++i)
            m_list.SetCheck(i, checks[i] ? 1 : 0);
        return;
    }
    HTREEITEM item = m_tree.GetRootItem();
    // Values are matched to root items by position, so the order must be that of the AddVirtualPkg
    // calls. Only the marks change; the wizard is not called back.
    for (int i = 0; item && i < int(checks.GetSize()); ++i, item = m_tree.GetNextSiblingItem(item))
        m_tree.SetCheck(item, checks[i] ? kTreeChecked : kTreeUnchecked);
}

void CPPPageModuleSelect::UpdateDownloadSize(unsigned long bytes)
{
    if (m_showSize)
    {
        CFmtString fmt;
        // Whole-number division drops the remainder, so a size below one KILO is shown as 0.
        fmt.SetParamNumber(L"NUM", bytes / KILO, L"%lu");
        SetDlgItemText(IDC_MODULE_SIZE, fmt.DoFormat(LoadResString(L"IDS_MODULEPAGE_DOWNLOADSIZE").GetString()));
    }
    // This tests the bytes and not the rounded figure, so a very small download still counts as
    // something to install. It runs even if the size label is hidden.
    if (CNqUpdateUICenter* wizard = GetWizard())
        wizard->SetFinishButton(bytes != 0, TRUE, L"IDS_MODULEPAGE_INSTALL");
}

LRESULT CPPPageModuleSelect::OnCheckTreeClick(WPARAM wParam, LPARAM)
{
    CNqUpdateUICenter* wizard = GetWizard();
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!wizard || !item)
        return 0;
    const int index = int(m_tree.GetItemData(item));
    // A nonzero wParam asks for a toggle. The new state is the opposite of what the wizard holds,
    // not of the mark in the tree.
    if (m_selectable && wParam)
        wizard->SelectVirtualPkg(index, !wizard->IsVirtualPkgSelected(index));
    // Comes after the toggle, so a click on the entry already shown still changes its selection
    // and only the reload of the text is skipped.
    if (index == m_shownTreeEntry)
        return 0;
    ShowDescription(index);
    m_shownTreeEntry = index;
    return 0;
}

void CPPPageModuleSelect::OnListSelChange()
{
    CNqUpdateUICenter* wizard = GetWizard();
    const int row = m_list.GetCurSel();
    if (!wizard || row < 0 || row == m_shownListEntry)
        return;
    // In the radio style a choice can only be moved to another row, so TRUE is passed and no row
    // is switched off here.
    if (m_selectable)
        wizard->SelectVirtualPkg(row, TRUE);
    ShowDescription(row);
    m_shownListEntry = row;
}

BOOL CPPPageModuleSelect::OnWizardFinish()
{
    CNqUpdateUICenter* wizard = GetWizard();
    if (m_finishing || !wizard)
        return FALSE;
    m_finishing = TRUE;
    // If the dependencies are not confirmed, nothing is sent and the user stays on the page with
    // the selection unchanged. m_finishing ignores further Finish clicks meanwhile.
    if (wizard->ConfirmDependencies())
        wizard->ConfirmModuleList(TRUE, 0);
    m_finishing = FALSE;
    return FALSE;
}

BOOL CPPPageModuleSelect::OnQueryCancel()
{
    CNqUpdateUICenter* wizard = GetWizard();
    if (m_cancelling || !IsCancelAllowed())
        return FALSE;
    m_cancelling = TRUE;
    if (wizard->IsPromptOnCancel())
    {
        CDlgCancelPrompt prompt(wizard);
        // Only IDOK leaves the page; any other result returns to the selection. The window is
        // hidden before the wizard is told, so it is gone while the refusal is handled.
        if (prompt.DoModal() == IDOK)
        {
            wizard->ShowWizard(FALSE);
            wizard->ConfirmModuleList(FALSE, prompt.IsRemindNextTime());
        }
    }
    else
    {
        // No prompt means no reminder choice either, so 0 is passed in its place.
        wizard->ConfirmModuleList(FALSE, 0);
    }
    m_cancelling = FALSE;
    return FALSE;
}
