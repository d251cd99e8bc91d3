#include "mfc/CDialog.h"
#include "mfc/CWinApp.h"

#include "MfcThreadState.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnCmdOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCmdCancel)
END_MESSAGE_MAP()

CDialog::CDialog()
    : m_pParentWnd(nullptr), m_nIDHelp(0), m_lpszTemplateName(nullptr), m_lpDialogTemplate(nullptr),
      m_nModalResult(-1), m_bModalLoop(false), m_bEnded(false), m_bShowModal(true)
{
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog()
{
    m_lpszTemplateName = MAKEINTRESOURCEW(nIDTemplate);
    m_nIDHelp = nIDTemplate;
    m_pParentWnd = pParentWnd;
}

CDialog::CDialog(LPCWSTR lpszTemplateName, CWnd* pParentWnd) : CDialog()
{
    m_lpszTemplateName = lpszTemplateName;
    m_pParentWnd = pParentWnd;
}

CDialog::~CDialog()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd)
{
    m_lpDialogTemplate = lpDialogTemplate;
    m_lpszTemplateName = nullptr;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return lpDialogTemplate != nullptr;
}

LPCDLGTEMPLATEW CDialog::LoadTemplate() const
{
    if (m_lpDialogTemplate)
        return m_lpDialogTemplate;
    if (!m_lpszTemplateName)
        return nullptr;
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC res = ::FindResourceW(hInst, m_lpszTemplateName, MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    if (!res)
        return nullptr;
    HGLOBAL mem = ::LoadResource(hInst, res);
    return mem ? static_cast<LPCDLGTEMPLATEW>(::LockResource(mem)) : nullptr;
}

BOOL CDialog::CreateFromTemplate(LPCDLGTEMPLATEW pTemplate, HWND hWndParent)
{
    if (!pTemplate || m_hWnd)
        return FALSE;
    MfcThreadState& st = MfcThreadState::Get();
    st.HookWindowCreate(this);
    HWND h = ::CreateDialogIndirectParamW(AfxGetResourceHandle(), pTemplate, hWndParent, DialogProc,
                                          reinterpret_cast<LPARAM>(this));
    st.UnhookWindowCreate();
    if (!h)
        return FALSE;
    return m_hWnd == h;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCEW(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    m_lpDialogTemplate = nullptr;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return CreateFromTemplate(LoadTemplate(), m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd)
{
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return CreateFromTemplate(lpDialogTemplate, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
}

INT_PTR CDialog::DoModal()
{
    LPCDLGTEMPLATEW t = LoadTemplate();
    if (!t)
        return -1;
    HWND hParent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!hParent)
    {
        CWnd* pMain = AfxGetMainWnd();
        if (pMain && pMain != this && pMain->m_hWnd && ::IsWindowVisible(pMain->m_hWnd))
            hParent = pMain->m_hWnd;
    }
    m_bEnded = false;
    m_nModalResult = -1;
    bool reenable = hParent && ::IsWindowEnabled(hParent);
    m_bModalLoop = true;
    if (!CreateFromTemplate(t, hParent))
    {
        m_bModalLoop = false;
        return -1;
    }
    if (reenable)
        ::EnableWindow(hParent, FALSE);
    if (m_bShowModal && !m_bEnded && m_hWnd && !(GetStyle() & (WS_VISIBLE | WS_CHILD)))
        ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    INT_PTR result = RunModalLoop();
    if (reenable)
        ::EnableWindow(hParent, TRUE);
    if (hParent && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hParent);
    if (m_hWnd)
        DestroyWindow();
    m_bModalLoop = false;
    return result;
}

INT_PTR CDialog::RunModalLoop()
{
    MSG msg;
    while (!m_bEnded && m_hWnd && ::IsWindow(m_hWnd))
    {
        BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
        if (r == 0 || r == -1)
        {
            ::PostQuitMessage(int(msg.wParam));
            if (!m_bEnded)
                m_nModalResult = IDCANCEL;
            break;
        }
        BOOL handled = AfxPreTranslateMessage(&msg);
        if (!handled)
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_bEnded = true;
    if (m_bModalLoop)
    {
        // Wake the loop in case nothing else is queued.
        if (m_hWnd)
            ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    }
    else if (m_hWnd)
    {
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}
void CDialog::OnOK()
{
    EndDialog(IDOK);
}
void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        return ::IsDialogMessageW(m_hWnd, pMsg);
    return FALSE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        // Default processing (the dialog manager, then our dialog procedure) calls OnInitDialog.
        return DefWindowProc(message, wParam, lParam);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT nMsg, WPARAM, LPARAM lParam)
{
    if (nMsg != WM_INITDIALOG)
        return FALSE;
    CDialog* p = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
    if (!p)
    {
        // A dialog created elsewhere (a property page): the object comes with the creation data.
        p = reinterpret_cast<CDialog*>(lParam);
        if (p && !p->m_hWnd)
            p->SubclassWindow(hWnd);
    }
    return p ? p->OnInitDialog() : TRUE;
}
