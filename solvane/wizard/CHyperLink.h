// A static text that looks and acts like a web link: underlined, blue, the link cursor, and a click
// that opens its address in the maker's browser when installed, else through the shell.
#pragma once

#include "mfc/CControls.h"
#include "mfc/CGdi.h"

#include <shellapi.h>

class CHyperLink : public CStatic
{
public:
    typedef HINSTANCE(WINAPI* PFNSHELLEXECUTE)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

    CHyperLink();
    explicit CHyperLink(LPCWSTR url);
    ~CHyperLink() override;

    // Where the shell calls go; ShellExecuteW unless a test records them.
    void SetShellExecute(PFNSHELLEXECUTE fn) { m_pfnShellExecute = fn ? fn : ::ShellExecuteW; }

    void OpenURL(HWND parent, LPCWSTR url, int showCommand);
    // The maker's browser: the "EXE" value of its key, else "Wendrik.exe" beside this program.
    BOOL GetBrowserPath(CString& out) const;

    CString m_strURL;
    BOOL m_disabled;
    COLORREF m_linkColor;

    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

protected:
    void PreSubclassWindow() override;
    void OnMouseMove(UINT flags, CPoint pt);
    void OnLButtonDown(UINT flags, CPoint pt);

    DECLARE_MESSAGE_MAP()

private:
    CFont m_font;
    HCURSOR m_cursor;
    PFNSHELLEXECUTE m_pfnShellExecute;
};
