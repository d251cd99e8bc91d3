// The end-user agreement dialog: lists the agreements of the packages to install (titles and texts,
// the texts read from their UTF-8 files) in an HTML view and answers IDOK when the user accepts,
// IDCANCEL when the user declines and confirms quitting.
#pragma once

#include "CEuraHtmlCtrl.h"
#include "CSkinButtonLite.h"

#include "mfc/CArray.h"
#include "mfc/CControls.h"
#include "mfc/CDialog.h"

#include <memory>

class CDlgEuraPrompt : public CDialog
{
public:
    // Agreement files from this size up are left out of the view.
    static const DWORD MAX_EURA_FILE_BYTES = 512000;

    explicit CDlgEuraPrompt(CWnd* parent = nullptr);
    ~CDlgEuraPrompt() override;

    // Appends one agreement when both the title and the path are given.
    void AddEura(LPCWSTR title, LPCWSTR filePath);
    bool HasEura() const { return m_titles.GetSize() > 0; }
    int GetEuraCount() const { return int(m_titles.GetSize()); }

    BOOL OnInitDialog() override;
    void OnOK() override { EndDialog(IDOK); }
    void OnCancel() override;

    // The agreement text of a file: empty when it cannot be opened, is empty, too large or short-read.
    static bool ReadEuraText(LPCWSTR path, CString& text);

protected:
    // Borrowed: the view, once the dialog is initialised.
    CEuraHtmlCtrl* GetView() const { return m_view.get(); }
    // The view object the dialog places over its placeholder.
    virtual std::unique_ptr<CEuraHtmlCtrl> CreateView();
    // Asks whether a decline is meant: IDOK keeps the dialog open.
    virtual INT_PTR ConfirmDecline();

    LRESULT OnEuraPageReady(WPARAM wParam, LPARAM lParam);
    BOOL OnEraseBkgnd(CDC* pDC);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    DECLARE_MESSAGE_MAP()

private:
    CSkinButtonLite m_ok;
    CSkinButtonLite m_cancel;
    CStatic m_infoStatic;
    CStatic m_text2Static;
    CStatic m_text3Static;
    CStringArray m_titles;
    CStringArray m_files;
    std::unique_ptr<CEuraHtmlCtrl> m_view;
    HICON m_appIcon;
    CBrush m_backgroundBrush;
};
