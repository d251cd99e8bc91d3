// CPropertySheet and CPropertyPage: a property sheet (or wizard) over the common-controls property sheet,
// with pages that are CDialog objects.
//
// Pages are added in order (AddPage) before the sheet is created; their indexes follow that order. The
// sheet window is bound to its object from its creation on (so OnInitDialog of a derived sheet runs; the
// base version performs the property sheet's own initialisation and gives its result). Each page is
// bound when its dialog is created. The sheet's notifications reach the page as virtual calls:
// PSN_SETACTIVE OnSetActive, PSN_KILLACTIVE OnKillActive, PSN_WIZBACK OnWizardBack, PSN_WIZNEXT
// OnWizardNext, PSN_WIZFINISH OnWizardFinish, PSN_QUERYCANCEL OnQueryCancel, PSN_APPLY OnApply,
// PSN_RESET OnReset.
//
// DoModal runs the sheet modelessly with the layer's own modal loop (so PreTranslateMessage works) and
// answers ID_WIZFINISH or IDOK when it was finished, IDCANCEL when cancelled, or the value given to
// EndDialog, which ends the sheet from code at any time.
#pragma once

#include "mfc/CArray.h"
#include "mfc/CDialog.h"

#include <commctrl.h>
#include <prsht.h>

// The wizard buttons' control ids in the sheet (the values DoModal answers for Finish).
#ifndef ID_WIZBACK
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025
#endif

class CPropertySheet;

class CPropertyPage : public CDialog
{
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    // A page from a template in memory (the caller keeps it alive).
    explicit CPropertyPage(LPCDLGTEMPLATEW pTemplate, LPCWSTR caption = nullptr);
    ~CPropertyPage() override;

    PROPSHEETPAGEW m_psp; // flags and template; adjust before the sheet is created

    CPropertySheet* GetParentSheet() const { return m_pSheet; }
    void SetModified(BOOL bChanged = TRUE);
    // The page's title (PSP_USETITLE); a wizard shows the active page's title in its caption bar. Takes
    // effect when the sheet is created.
    void SetCaption(LPCWSTR caption);

    virtual BOOL OnSetActive();     // TRUE: the page may be shown
    virtual BOOL OnKillActive();    // TRUE: the page may be left
    virtual LRESULT OnWizardBack(); // 0 go back, -1 stay, or the template id of the page to show
    virtual LRESULT OnWizardNext(); // the same for Next
    virtual BOOL OnWizardFinish();  // TRUE: the wizard may end
    virtual BOOL OnQueryCancel();   // TRUE: Cancel may end the sheet
    virtual BOOL OnApply();
    virtual void OnReset();
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override {}
    void OnCancel() override {}
    // Keys belong to the sheet's dialog handling, not the page's own.
    BOOL PreTranslateMessage(MSG*) override { return FALSE; }

    static INT_PTR CALLBACK PageDialogProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

protected:
    void PostNcDestroy() override;

private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet;
    CString m_strCaption;
};

class CPropertySheet : public CWnd
{
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    PROPSHEETHEADERW m_psh; // flags; adjust before DoModal

    void AddPage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const { return int(m_pages.GetSize()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    void SetWizardButtons(DWORD dwFlags) { ::PostMessageW(m_hWnd, PSM_SETWIZBUTTONS, 0, dwFlags); }
    void SetFinishText(LPCWSTR psz) { ::SendMessageW(m_hWnd, PSM_SETFINISHTEXTW, 0, LPARAM(psz)); }
    BOOL PressButton(int nButton) { return ::PostMessageW(m_hWnd, PSM_PRESSBUTTON, WPARAM(nButton), 0); }
    HWND GetTabControl() const
    {
        return reinterpret_cast<HWND>(::SendMessageW(m_hWnd, PSM_GETTABCONTROL, 0, 0));
    }
    void SetTitle(LPCWSTR lpszText, UINT nStyle = 0);

    virtual INT_PTR DoModal();
    // Modeless creation; the sheet lives until DestroyWindow.
    BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = DWORD(-1), DWORD dwExStyle = 0);
    void EndDialog(int nEndID);
    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CWnd* m_pParentWnd;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The sheet's own WM_INITDIALOG processing, for OnInitDialog.
    BOOL DefaultInitDialog();
    // Runs when DoModal or Create is about to build the sheet from its pages: the last moment to change
    // the pages' PROPSHEETPAGE data.
    virtual void BuildPropPageArray() {}

private:
    friend class CPropertyPage;
    BOOL BuildAndCreate(HWND hWndParent, bool modeless);
    void CommonConstruct(CWnd* pParentWnd, UINT iSelectPage);

    CArray<CPropertyPage*, CPropertyPage*> m_pages;
    CString m_strCaption;
    int m_nModalResult;
    bool m_bEnded;
    bool m_bModal;
    const MSG* m_pInitMsg;
};
