// CDialog: a dialog window from a template (a resource id or name, or a template in memory), modal or
// modeless. DoModal shows the dialog once it is initialised, as dialog boxes are shown, unless the class
// cleared m_bShowModal (a dialog that decides itself when to appear).
//
// The dialog window is bound to this object from its creation on, so its messages go through the
// message map like any CWnd's; WM_INITDIALOG calls OnInitDialog. IDOK and IDCANCEL commands (also the
// Enter and Esc keys and the close box) call OnOK and OnCancel, which end a modal dialog with IDOK and
// IDCANCEL. DoModal runs the dialog's own message loop, so PreTranslateMessage of the dialog and its
// children sees every message; the owner is disabled meanwhile. A WM_QUIT during DoModal ends the dialog
// with IDCANCEL and is posted again for the outer loop.
#pragma once

#include "mfc/CWnd.h"

class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCWSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // A template in memory for the next DoModal (the caller keeps it alive).
    BOOL InitModalIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd = nullptr);
    virtual INT_PTR DoModal();
    // Modeless creation.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd = nullptr);

    // Ends a modal dialog with nResult (the window goes when DoModal returns); hides a modeless one.
    void EndDialog(int nResult);
    void NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void GotoDlgCtrl(CWnd* pWndCtrl)
    {
        if (pWndCtrl)
            ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, WPARAM(pWndCtrl->m_hWnd), 1);
    }
    BOOL SetDlgItemText(int nID, LPCWSTR psz) { return ::SetDlgItemTextW(m_hWnd, nID, psz); }
    UINT IsDlgButtonChecked(int nID) const { return ::IsDlgButtonChecked(m_hWnd, nID); }
    BOOL CheckDlgButton(int nID, UINT nCheck) { return ::CheckDlgButton(m_hWnd, nID, nCheck); }
    BOOL CheckRadioButton(int nFirst, int nLast, int nCheck)
    {
        return ::CheckRadioButton(m_hWnd, nFirst, nLast, nCheck);
    }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CWnd* m_pParentWnd;
    UINT m_nIDHelp;

    // The dialog procedure of every dialog of the layer (also the pages of a property sheet).
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The modal loop shared with CPropertySheet: runs until EndDialog or until the window is gone.
    INT_PTR RunModalLoop();
    BOOL CreateFromTemplate(LPCDLGTEMPLATEW pTemplate, HWND hWndParent);
    LPCDLGTEMPLATEW LoadTemplate() const;

    LPCWSTR m_lpszTemplateName;
    LPCDLGTEMPLATEW m_lpDialogTemplate;
    int m_nModalResult;
    bool m_bModalLoop;
    bool m_bEnded;
    bool m_bShowModal;

    DECLARE_MESSAGE_MAP()

private:
    void OnCmdOK() { OnOK(); }
    void OnCmdCancel() { OnCancel(); }
};
