// Text conversions between wide and narrow strings, with the code page named at the call
// (CP_ACP unless given; 936 for GBK, CP_UTF8 for UTF-8). Each object owns its converted text for
// as long as it lives: use it within the expression or keep the object.
#pragma once

#include "mfc/CString.h"

class CW2A
{
public:
    explicit CW2A(LPCWSTR psz, UINT codePage = CP_ACP);
    operator LPCSTR() const { return m_null ? nullptr : m_s.GetString(); }
    operator LPSTR() { return m_null ? nullptr : m_s.GetBuffer(); }

private:
    CStringA m_s;
    bool m_null;
};

class CA2W
{
public:
    explicit CA2W(LPCSTR psz, UINT codePage = CP_ACP);
    operator LPCWSTR() const { return m_null ? nullptr : m_s.GetString(); }
    operator LPWSTR() { return m_null ? nullptr : m_s.GetBuffer(); }

private:
    CStringW m_s;
    bool m_null;
};

// The layer is built wide, so the T forms map onto the W forms.
typedef CW2A CT2A;
typedef CA2W CA2T;

class CW2W
{
public:
    explicit CW2W(LPCWSTR psz, UINT = CP_ACP) : m_p(psz) {}
    operator LPCWSTR() const { return m_p; }

private:
    LPCWSTR m_p;
};
typedef CW2W CT2W;
typedef CW2W CW2T;

// Whole-string helpers returning CString objects.
CStringA AFXAPI MfcWideToNarrow(LPCWSTR psz, int n = -1, UINT codePage = CP_ACP);
CStringW AFXAPI MfcNarrowToWide(LPCSTR psz, int n = -1, UINT codePage = CP_ACP);
