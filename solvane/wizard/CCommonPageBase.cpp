/*
 * Gives wizard pages a common size, position, background and set of layout helpers. OnInitDialog
 * fixes the size and OnSetActive sets size and place again at each activation, while OnSize passes
 * the new client area to the page's Layout. Layout can use PlaceItem and MoveItem, which skip ids
 * that the page does not have. The background brush and bold font belong to the page and stay
 * alive as long as it does.
 */
#include "CCommonPageBase.h"

#include "CNqUpdateUICenter.h"
#include "LoadResString.h"
#include "WizardConstants.h"

IMPLEMENT_DYNAMIC(CCommonPageBase, CPropertyPage)

BEGIN_MESSAGE_MAP(CCommonPageBase, CPropertyPage)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_WM_SHOWWINDOW()
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
const int kBoldFontHeight = 13;
}

CCommonPageBase::CCommonPageBase()
{
    m_backgroundBrush.CreateSolidBrush(WIZARD_BACKGROUND_COLOR);
    m_psp.dwFlags &= ~PSP_HASHELP;
}

CCommonPageBase::CCommonPageBase(UINT templateId, UINT captionId) : CPropertyPage(templateId, captionId)
{
    m_backgroundBrush.CreateSolidBrush(WIZARD_BACKGROUND_COLOR);
    m_psp.dwFlags &= ~PSP_HASHELP;
}

CCommonPageBase::~CCommonPageBase() = default;

CNqUpdateUICenter* CCommonPageBase::GetWizard() const
{
    // Gives null when the page has no parent sheet or the sheet is of another type, so callers
    // must check.
    return dynamic_cast<CNqUpdateUICenter*>(GetParentSheet());
}

BOOL CCommonPageBase::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, WIZARD_PAGE_WIDTH, WIZARD_PAGE_HEIGHT,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CCommonPageBase::OnSetActive()
{
    ::SetWindowPos(m_hWnd, nullptr, WIZARD_PAGE_X, WIZARD_PAGE_Y, WIZARD_PAGE_WIDTH, WIZARD_PAGE_HEIGHT,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return CPropertyPage::OnSetActive();
}

BOOL CCommonPageBase::OnEraseBkgnd(CDC* pDC)
{
    Default();
    RECT rc;
    GetClientRect(&rc);
    // Painted after the default erase, so the wizard colour covers the dialog's own background.
    pDC->FillRect(&rc, &m_backgroundBrush);
    return TRUE;
}

HBRUSH CCommonPageBase::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_STATIC)
    {
        pDC->SetBkMode(TRANSPARENT);
        // The control paints its background with the page's brush, which matches the page behind
        // the transparent text. The page keeps ownership of the brush.
        return m_backgroundBrush;
    }
    return CPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CCommonPageBase::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CPropertyPage::OnShowWindow(bShow, nStatus);
}

void CCommonPageBase::SetBoldLine(int id)
{
    // Created on first use and then shared by later calls; WM_SETFONT does not copy the font, so
    // it has to outlive the controls that use it.
    if (!m_bold.GetSafeHandle())
    {
        LOGFONTW lf = {};
        HFONT dialogFont = GetFontHandle();
        ::GetObjectW(dialogFont ? dialogFont : ::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
        lf.lfWeight = FW_BOLD;
        // A positive height is the full cell height, internal leading included; a negative one
        // would set the character height.
        lf.lfHeight = kBoldFontHeight;
        m_bold.CreateFontIndirect(&lf);
    }
    if (HWND line = ::GetDlgItem(m_hWnd, id))
        ::SendMessageW(line, WM_SETFONT, WPARAM(HFONT(m_bold)), TRUE);
}

void CCommonPageBase::OnSize(UINT type, int cx, int cy)
{
    CPropertyPage::OnSize(type, cx, cy);
    Layout(cx, cy);
}

void CCommonPageBase::LayoutNow()
{
    RECT rc;
    GetClientRect(&rc);
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    Layout(rc.right, rc.bottom);
}

void CCommonPageBase::SetKeyedText(int id, LPCWSTR key)
{
    if (HWND item = ::GetDlgItem(m_hWnd, id))
        ::SetWindowTextW(item, LoadResString(key).GetString());
}

void CCommonPageBase::PlaceItem(int id, int x, int y, int cx, int cy)
{
    if (HWND item = ::GetDlgItem(m_hWnd, id))
        ::SetWindowPos(item, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCommonPageBase::MoveItem(int id, int x, int y)
{
    if (HWND item = ::GetDlgItem(m_hWnd, id))
        ::SetWindowPos(item, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CCommonPageBase::IsCancelAllowed() const
{
    CNqUpdateUICenter* wizard = GetWizard();
    if (!wizard || wizard->IsWizardHidden())
        return FALSE;
    CPropertyPage* active = wizard->GetActivePage();
    // No active page counts as allowed; another active page blocks the cancel.
    return !active || active == this;
}
