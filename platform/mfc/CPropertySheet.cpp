/*
 * Wraps the Win32 property sheet so that a sheet and its pages behave as window objects. Each page
 * fills in a PROPSHEETPAGEW when constructed; BuildAndCreate copies these into one array, calls
 * PropertySheetW and binds the resulting window to the sheet. The pages bind later, when
 * PageDialogProc receives WM_INITDIALOG, and from then on the sheet's PSN_ notifications reach
 * their virtual handlers through OnNotify. DoModal runs its own message loop over a modeless
 * sheet; m_nModalResult and m_bEnded carry the answer and the request to stop.
 */
#include "mfc/CPropertySheet.h"
#include "mfc/CWinApp.h"

#include "MfcThreadState.h"

#include <vector>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

// ---- CPropertyPage ------------------------------------------------------------------------------------

CPropertyPage::CPropertyPage() : m_psp(), m_pSheet(nullptr)
{
    m_psp.dwSize = sizeof(m_psp);
    m_psp.hInstance = AfxGetResourceHandle();
    m_psp.pfnDlgProc = PageDialogProc;
    // PageDialogProc gets the page object back from this field, so it must stay the object's
    // address.
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage()
{
    m_psp.pszTemplate = MAKEINTRESOURCEW(nIDTemplate);
    m_lpszTemplateName = m_psp.pszTemplate;
    m_nIDHelp = nIDTemplate;
    if (nIDCaption && m_strCaption.LoadString(nIDCaption))
    {
        m_psp.dwFlags |= PSP_USETITLE;
        // The structure holds only a pointer into m_strCaption, so code that changes the caption
        // must set pszTitle again, as SetCaption does.
        m_psp.pszTitle = m_strCaption.GetString();
    }
}

CPropertyPage::CPropertyPage(LPCDLGTEMPLATEW pTemplate, LPCWSTR caption) : CPropertyPage()
{
    m_psp.dwFlags |= PSP_DLGINDIRECT;
    m_psp.pResource = pTemplate;
    m_lpDialogTemplate = pTemplate;
    if (caption)
    {
        m_strCaption = caption;
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = m_strCaption.GetString();
    }
}

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::PostNcDestroy() {}

void CPropertyPage::SetCaption(LPCWSTR caption)
{
    m_strCaption = caption ? caption : L"";
    m_psp.dwFlags |= PSP_USETITLE;
    // The assignment may have moved the string's buffer, so the pointer is taken afresh.
    m_psp.pszTitle = m_strCaption.GetString();
}

void CPropertyPage::SetModified(BOOL bChanged)
{
    if (!m_pSheet || !m_pSheet->m_hWnd)
        return;
    ::SendMessageW(m_pSheet->m_hWnd, bChanged ? PSM_CHANGED : PSM_UNCHANGED, WPARAM(m_hWnd), 0);
}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}
BOOL CPropertyPage::OnKillActive()
{
    return TRUE;
}
LRESULT CPropertyPage::OnWizardBack()
{
    return 0;
}
LRESULT CPropertyPage::OnWizardNext()
{
    return 0;
}
BOOL CPropertyPage::OnWizardFinish()
{
    return TRUE;
}
BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}
BOOL CPropertyPage::OnApply()
{
    return TRUE;
}
void CPropertyPage::OnReset() {}

// Answers the sheet's own notifications and leaves the rest, such as those from controls on the
// page, to CDialog. The BOOL handlers say TRUE for go ahead, and each case turns that into the
// value the sheet expects for its code.
BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    HWND sheet = ::GetParent(m_hWnd);
    if (hdr->hwndFrom != sheet)
        return CDialog::OnNotify(wParam, lParam, pResult);
    LRESULT r = 0;
    switch (hdr->code)
    {
    case PSN_SETACTIVE:
        r = OnSetActive() ? 0 : -1;
        break;
    case PSN_KILLACTIVE:
        // The sense is reversed: the sheet reads TRUE as a wish to stay on this page.
        r = OnKillActive() ? FALSE : TRUE;
        break;
    case PSN_WIZBACK:
        r = OnWizardBack();
        break;
    case PSN_WIZNEXT:
        r = OnWizardNext();
        break;
    case PSN_WIZFINISH:
        if (OnWizardFinish())
        {
            // Finish replaces an earlier result, whereas PSN_APPLY and PSN_RESET fill in only one
            // that is still negative. Once EndDialog has set m_bEnded, none of them touches its
            // id.
            if (m_pSheet && !m_pSheet->m_bEnded)
                m_pSheet->m_nModalResult = ID_WIZFINISH;
            r = FALSE;
        }
        else
        {
            r = TRUE;
        }
        break;
    case PSN_QUERYCANCEL:
        r = OnQueryCancel() ? FALSE : TRUE;
        break;
    case PSN_APPLY:
        if (OnApply())
        {
            // The sheet asks page after page, so the first to agree changes -1 to IDOK and the
            // others leave it.
            if (m_pSheet && !m_pSheet->m_bEnded && m_pSheet->m_nModalResult < 0)
                m_pSheet->m_nModalResult = IDOK;
            r = PSNRET_NOERROR;
        }
        else
        {
            r = PSNRET_INVALID_NOCHANGEPAGE;
        }
        break;
    case PSN_RESET:
        OnReset();
        if (m_pSheet && !m_pSheet->m_bEnded && m_pSheet->m_nModalResult < 0)
            m_pSheet->m_nModalResult = IDCANCEL;
        break;
    default:
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    // The sheet reads the answer either from the message result or from the dialog's result slot.
    ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, r);
    *pResult = r;
    return TRUE;
}

// Serves only to tie the page object to its dialog window. SubclassWindow then puts AfxWndProc in
// front, so later messages reach the object first, and FALSE here leaves the rest to the dialog
// manager.
INT_PTR CALLBACK CPropertyPage::PageDialogProc(HWND hWnd, UINT nMsg, WPARAM, LPARAM lParam)
{
    if (nMsg != WM_INITDIALOG)
        return FALSE;
    const PROPSHEETPAGEW* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    CPropertyPage* page = psp ? reinterpret_cast<CPropertyPage*>(psp->lParam) : nullptr;
    if (!page)
        return TRUE;
    if (!page->m_hWnd)
        page->SubclassWindow(hWnd);
    return page->OnInitDialog();
}

// ---- CPropertySheet -----------------------------------------------------------------------------------

void CPropertySheet::CommonConstruct(CWnd* pParentWnd, UINT iSelectPage)
{
    m_psh = PROPSHEETHEADERW();
    m_psh.dwSize = sizeof(m_psh);
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
    m_psh.hInstance = AfxGetResourceHandle();
    m_psh.nStartPage = iSelectPage;
    m_pParentWnd = pParentWnd;
    m_nModalResult = -1;
    m_bEnded = false;
    m_bModal = false;
    m_pInitMsg = nullptr;
}

CPropertySheet::CPropertySheet()
{
    CommonConstruct(nullptr, 0);
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    CommonConstruct(pParentWnd, iSelectPage);
    m_strCaption.LoadString(nIDCaption);
}

CPropertySheet::CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    CommonConstruct(pParentWnd, iSelectPage);
    m_strCaption = pszCaption;
}

CPropertySheet::~CPropertySheet()
{
    // Done here while m_pages and this class's WindowProc still exist; in ~CWnd only the base
    // class would see the closing messages.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage)
        return;
    pPage->m_pSheet = this;
    m_pages.Add(pPage);
    // Before creation the page just waits in m_pages for BuildAndCreate. With a window already
    // there it must be handed over as a page handle.
    if (m_hWnd)
    {
        HPROPSHEETPAGE h = ::CreatePropertySheetPageW(&pPage->m_psp);
        if (h)
            ::SendMessageW(m_hWnd, PSM_ADDPAGE, 0, LPARAM(h));
    }
}

void CPropertySheet::RemovePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return;
    if (m_hWnd)
        ::SendMessageW(m_hWnd, PSM_REMOVEPAGE, WPARAM(nPage), 0);
    m_pages.RemoveAt(nPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages.GetAt(nPage) : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages.GetAt(i) == pPage)
            return i;
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    if (!m_hWnd)
        return GetPage(int(m_psh.nStartPage));
    // Pages are created when first shown, so several may have a null m_hWnd; the test of h keeps a
    // null answer from matching one of them.
    HWND h = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages.GetAt(i)->m_hWnd == h && h)
            return m_pages.GetAt(i);
    return nullptr;
}

int CPropertySheet::GetActiveIndex() const
{
    CPropertyPage* p = GetActivePage();
    // Without a window the stored start index is returned even if no page has it yet: start page 2
    // in an empty sheet gives 2.
    return p ? GetPageIndex(p) : (m_hWnd ? -1 : int(m_psh.nStartPage));
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    if (!m_hWnd)
    {
        m_psh.nStartPage = UINT(nPage);
        return TRUE;
    }
    return BOOL(::SendMessageW(m_hWnd, PSM_SETCURSEL, WPARAM(nPage), 0));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage)
{
    return SetActivePage(GetPageIndex(pPage));
}

void CPropertySheet::SetTitle(LPCWSTR lpszText, UINT nStyle)
{
    m_strCaption = lpszText;
    if (nStyle & PSH_PROPTITLE)
        m_psh.dwFlags |= PSH_PROPTITLE;
    if (m_hWnd)
        ::SendMessageW(m_hWnd, PSM_SETTITLEW, nStyle, LPARAM(lpszText));
}

BOOL CPropertySheet::BuildAndCreate(HWND hWndParent, bool modeless)
{
    if (m_hWnd || GetPageCount() == 0)
        return FALSE;
    BuildPropPageArray();
    std::vector<PROPSHEETPAGEW> pages(static_cast<size_t>(GetPageCount()));
    for (int i = 0; i < GetPageCount(); ++i)
    {
        CPropertyPage* p = m_pages.GetAt(i);
        p->m_pSheet = this;
        pages[size_t(i)] = p->m_psp;
    }
    // Changes go into a copy, so m_psh keeps no pointer to the local array after the return.
    PROPSHEETHEADERW psh = m_psh;
    psh.dwFlags |= PSH_PROPSHEETPAGE;
    if (modeless)
        psh.dwFlags |= PSH_MODELESS;
    psh.hwndParent = hWndParent;
    psh.pszCaption = m_strCaption.GetString();
    psh.nPages = UINT(pages.size());
    psh.ppsp = pages.data();
    // Start page 3 of 3 is out of range, as indexes run from 0 to 2, and becomes 0.
    if (psh.nStartPage >= psh.nPages)
        psh.nStartPage = 0;
    MfcThreadState& st = MfcThreadState::Get();
    // While the hook is on, MfcCbtHook binds this object to the first window the thread creates,
    // so the sheet's earliest messages already reach it.
    st.HookWindowCreate(this);
    INT_PTR r = ::PropertySheetW(&psh);
    st.UnhookWindowCreate();
    HWND h = reinterpret_cast<HWND>(r);
    if (!r || r == -1 || !::IsWindow(h))
        return FALSE;
    // If the hook left the object unbound, the window is subclassed here; an object bound to some
    // other window counts as failure.
    if (m_hWnd != h)
    {
        if (m_hWnd)
            return FALSE;
        SubclassWindow(h);
    }
    return m_hWnd == h;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
    (void)dwStyle;
    (void)dwExStyle;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    m_bModal = false;
    m_bEnded = false;
    return BuildAndCreate(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, true);
}

INT_PTR CPropertySheet::DoModal()
{
    HWND hParent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    m_bEnded = false;
    m_nModalResult = -1;
    m_bModal = true;
    bool reenable = hParent && ::IsWindowEnabled(hParent);
    // Modeless even here, because the loop below must pump the messages itself for
    // PreTranslateMessage to get its turn.
    if (!BuildAndCreate(hParent, true))
    {
        m_bModal = false;
        return -1;
    }
    if (reenable)
        ::EnableWindow(hParent, FALSE);
    MSG msg;
    while (!m_bEnded && m_hWnd && ::IsWindow(m_hWnd))
    {
        // A modeless sheet has no current page once Finish or Cancel ended it.
        if (!::SendMessageW(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0))
        {
            if (m_nModalResult < 0)
                m_nModalResult = IDCANCEL;
            break;
        }
        BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW has taken WM_QUIT off the queue; it is posted again so that the outer loop
        // ends too.
        if (r == 0 || r == -1)
        {
            ::PostQuitMessage(int(msg.wParam));
            if (!m_bEnded)
                m_nModalResult = IDCANCEL;
            break;
        }
        BOOL handled = AfxPreTranslateMessage(&msg);
        if (!handled && !PropSheet_IsDialogMessage(m_hWnd, &msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // Enabled before the sheet is destroyed; with the parent still disabled, Windows would
    // activate some other window.
    if (reenable)
        ::EnableWindow(hParent, TRUE);
    if (m_hWnd)
        DestroyWindow();
    m_bModal = false;
    return m_nModalResult;
}

void CPropertySheet::EndDialog(int nEndID)
{
    m_nModalResult = nEndID;
    m_bEnded = true;
    if (m_hWnd)
    {
        // The modal loop may be asleep in GetMessageW, so an empty message wakes it to see
        // m_bEnded; DoModal then destroys the window itself.
        if (m_bModal)
            ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
        else
            DestroyWindow();
    }
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    (void)pMsg;
    return FALSE;
}

BOOL CPropertySheet::DefaultInitDialog()
{
    if (!m_pInitMsg)
        return TRUE;
    return BOOL(DefWindowProc(WM_INITDIALOG, m_pInitMsg->wParam, m_pInitMsg->lParam));
}

BOOL CPropertySheet::OnInitDialog()
{
    return DefaultInitDialog();
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        MSG m = {};
        m.hwnd = m_hWnd;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        // m lives on this stack frame, so the previous pointer is put back before returning, which
        // also keeps nested calls apart.
        const MSG* saved = m_pInitMsg;
        m_pInitMsg = &m;
        LRESULT r = OnInitDialog();
        m_pInitMsg = saved;
        return r;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
