/*
 * Shows the agreements queued by AddEura in an HTML view and ends with IDOK or IDCANCEL. AddEura
 * has to run before the dialog opens, because OnInitDialog counts the entries and starts loading
 * the page. The view later sends WM_EURAPAGE_READY, and OnEuraPageReady then walks the two
 * parallel arrays, reads the files and passes titles and texts to the view. Cancelling goes
 * through ConfirmDecline, which can keep the dialog open.
 */
#include "CDlgEuraPrompt.h"

#include "CDlgPrompt.h"
#include "LoadResString.h"
#include "WizardConstants.h"
#include "WizardResource.h"

#include "jv/JvFmtString.h"
#include "mfc/CWinApp.h"
#include "mfc/MfcConvert.h"

#include <vector>

BEGIN_MESSAGE_MAP(CDlgEuraPrompt, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_EURAPAGE_READY, &CDlgEuraPrompt::OnEuraPageReady)
END_MESSAGE_MAP()

namespace {
// The dialog stands this far right and down of where it was created.
const int EURA_DIALOG_OFFSET = 20;
} // namespace

CDlgEuraPrompt::CDlgEuraPrompt(CWnd* parent)
    : CDialog(IDD_EURAPROMPT, parent),
      m_appIcon(::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_WIZARD_ICON)))
{
    m_backgroundBrush.CreateSolidBrush(WIZARD_BACKGROUND_COLOR);
}

CDlgEuraPrompt::~CDlgEuraPrompt() = default;

void CDlgEuraPrompt::AddEura(LPCWSTR title, LPCWSTR filePath)
{
    // Titles and paths share an index, so an entry missing either one is dropped whole; adding
    // only one would shift all later pairs.
    if (!title || !*title || !filePath || !*filePath)
        return;
    m_titles.Add(CString(title));
    m_files.Add(CString(filePath));
}

std::unique_ptr<CEuraHtmlCtrl> CDlgEuraPrompt::CreateView()
{
    return std::unique_ptr<CEuraHtmlCtrl>(new CEuraHtmlCtrl);
}

BOOL CDlgEuraPrompt::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_ok.SubclassDlgItem(IDOK, this);
    m_cancel.SubclassDlgItem(IDCANCEL, this);
    m_infoStatic.SubclassDlgItem(IDC_EURA_INFO, this);
    m_text2Static.SubclassDlgItem(IDC_EURA_TEXT2, this);
    m_text3Static.SubclassDlgItem(IDC_EURA_TEXT3, this);
    m_ok.SetWindowText(LoadResString(L"IDS_PPEura_btnOK").GetString());
    m_cancel.SetWindowText(LoadResString(L"IDS_PPEura_btnCancel").GetString());
    m_infoStatic.SetWindowText(LoadResString(L"IDS_PPEura_staEuraInfo").GetString());
    m_text2Static.SetWindowText(LoadResString(L"IDS_PPEura_staText2").GetString());
    m_text3Static.SetWindowText(LoadResString(L"IDS_PPEura_staText3").GetString());
    SetWindowText(LoadResString(L"IDS_PPEura_WndTitle").GetString());
    SendMessage(WM_SETICON, ICON_SMALL, LPARAM(m_appIcon));

    m_view = CreateView();
    if (m_view && m_view->CreateFromStatic(IDC_EURA_VIEW, this))
        m_view->LoadPage();

    CFmtString fmt;
    fmt.SetParamNumber(L"NUM", GetEuraCount(), L"%d");
    m_infoStatic.SetWindowText(fmt.DoFormat(LoadResString(L"IDS_EURADLG_EURACOUNT").GetString()));

    RECT rc;
    GetWindowRect(&rc);
    // The zero width and height are ignored because of SWP_NOSIZE; only the position changes.
    SetWindowPos(nullptr, rc.left + EURA_DIALOG_OFFSET, rc.top + EURA_DIALOG_OFFSET, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

INT_PTR CDlgEuraPrompt::ConfirmDecline()
{
    CDlgPrompt prompt(this);
    prompt.SetIcon(::LoadIconW(nullptr, IDI_INFORMATION));
    CString upper = LoadResString(L"IDS_INSTALLPAGE_EURATIP1");
    CString lower = LoadResString(L"IDS_INSTALLPAGE_EURATIP2");
    prompt.SetTexts(upper.GetString(), lower.GetString());
    return prompt.DoModal();
}

// Only IDOK, the prompt's "continue" answer, keeps this dialog open. Any other result, including a
// prompt that could not be shown, ends it with IDCANCEL.
void CDlgEuraPrompt::OnCancel()
{
    if (ConfirmDecline() != IDOK)
        EndDialog(IDCANCEL);
}

bool CDlgEuraPrompt::ReadEuraText(LPCWSTR path, CString& text)
{
    text.Empty();
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size = {};
    // Accepts 1 to MAX_EURA_FILE_BYTES - 1 bytes: 511999 passes, 512000 does not. The limit also
    // keeps the casts to DWORD and int below from losing bits.
    bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart >= 1 && size.QuadPart < MAX_EURA_FILE_BYTES;
    if (ok)
    {
        std::vector<char> bytes(size_t(size.QuadPart) + 1, '\0');
        DWORD read = 0;
        // A short read counts as failure, so a partly read agreement never reaches the view.
        ok = ::ReadFile(file, bytes.data(), DWORD(size.QuadPart), &read, nullptr) && read == DWORD(size.QuadPart);
        if (ok)
            text = MfcNarrowToWide(bytes.data(), int(read), CP_UTF8);
    }
    ::CloseHandle(file);
    return ok;
}

// An agreement whose file cannot be read still gets its title; only its text is left out.
LRESULT CDlgEuraPrompt::OnEuraPageReady(WPARAM, LPARAM)
{
    if (!HasEura() || !m_view)
        return 1;
    for (INT_PTR i = 0; i < m_titles.GetSize(); ++i)
    {
        m_view->InsertTitle(m_titles[i].GetString());
        CString text;
        if (ReadEuraText(m_files[i].GetString(), text))
            m_view->InsertText(text.GetString());
    }
    return 1;
}

BOOL CDlgEuraPrompt::OnEraseBkgnd(CDC* pDC)
{
    RECT rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, &m_backgroundBrush);
    return TRUE;
}

HBRUSH CDlgEuraPrompt::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_STATIC)
    {
        pDC->SetBkMode(TRANSPARENT);
        // The brush is a member because the control goes on painting with it after this handler
        // returns.
        return m_backgroundBrush;
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
