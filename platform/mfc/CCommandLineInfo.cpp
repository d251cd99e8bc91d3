#include "mfc/CCommandLineInfo.h"

#include <wchar.h>

namespace
{
BOOL g_bOleUserCtrl = TRUE;
}

void AFXAPI AfxOleSetUserCtrl(BOOL bUserCtrl)
{
    g_bOleUserCtrl = bUserCtrl;
}
BOOL AFXAPI AfxOleGetUserCtrl()
{
    return g_bOleUserCtrl;
}

CCommandLineInfo::CCommandLineInfo()
    : m_bShowSplash(TRUE), m_bRunEmbedded(FALSE), m_bRunAutomated(FALSE), m_bRegisterPerUser(FALSE),
      m_nShellCommand(FileNew)
{
}

CCommandLineInfo::~CCommandLineInfo() = default;

void CCommandLineInfo::ParseParam(const wchar_t* pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag)
        ParseParamFlag(pszParam);
    else
        ParseParamNotFlag(pszParam);
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const wchar_t* p)
{
    if (!p)
        return;
    if (_wcsicmp(p, L"pt") == 0)
    {
        m_nShellCommand = FilePrintTo;
    }
    else if (_wcsicmp(p, L"p") == 0)
    {
        m_nShellCommand = FilePrint;
    }
    else if (_wcsicmp(p, L"Register") == 0 || _wcsicmp(p, L"Regserver") == 0)
    {
        m_nShellCommand = AppRegister;
    }
    else if (_wcsicmp(p, L"Unregister") == 0 || _wcsicmp(p, L"Unregserver") == 0)
    {
        m_nShellCommand = AppUnregister;
    }
    else if (_wcsicmp(p, L"dde") == 0)
    {
        AfxOleSetUserCtrl(FALSE);
        m_nShellCommand = FileDDE;
    }
    else if (_wcsicmp(p, L"Embedding") == 0)
    {
        AfxOleSetUserCtrl(FALSE);
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    }
    else if (_wcsicmp(p, L"Automation") == 0)
    {
        AfxOleSetUserCtrl(FALSE);
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const wchar_t* p)
{
    if (!p)
        return;
    if (m_strFileName.IsEmpty())
        m_strFileName = p;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = p;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = p;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = p;
}

void CCommandLineInfo::ParseLast(BOOL bLast)
{
    if (!bLast)
        return;
    if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}
