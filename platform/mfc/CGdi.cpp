#include "mfc/CGdi.h"
#include "mfc/CWnd.h"

#include "MfcThreadState.h"

CDC* PASCAL CDC::FromHandle(HDC h)
{
    if (!h)
        return nullptr;
    MfcThreadState& st = MfcThreadState::Get();
    auto it = st.tempDCs.find(h);
    if (it != st.tempDCs.end())
        return it->second;
    CDC* p = new CDC;
    p->m_hDC = p->m_hAttribDC = h;
    st.tempDCs[h] = p;
    return p;
}

CGdiObject* CDC::SelectObject(CGdiObject* p)
{
    if (!p || !p->m_hObject)
        return nullptr;
    HGDIOBJ old = ::SelectObject(m_hDC, p->m_hObject);
    if (!old)
        return nullptr;
    MfcThreadState& st = MfcThreadState::Get();
    auto it = st.tempGdi.find(old);
    if (it != st.tempGdi.end())
        return it->second;
    CGdiObject* t = new CGdiObject;
    t->m_hObject = old;
    st.tempGdi[old] = t;
    return t;
}

BOOL CFont::CreatePointFont(int nPointSize10, LPCWSTR face, HDC hdc)
{
    HDC h = hdc ? hdc : ::GetDC(nullptr);
    LOGFONTW lf = {};
    lf.lfHeight = -MulDiv(nPointSize10, ::GetDeviceCaps(h, LOGPIXELSY), 720);
    lf.lfCharSet = DEFAULT_CHARSET;
    if (face)
        lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    if (!hdc)
        ::ReleaseDC(nullptr, h);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT nID)
{
    return Attach(::LoadBitmapW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(nID)));
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps(), m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    m_hDC = m_hAttribDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    m_hDC = m_hAttribDC = ::GetDC(m_hWnd);
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, m_hDC);
    Detach();
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    m_hDC = m_hAttribDC = ::GetWindowDC(m_hWnd);
}

CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, m_hDC);
    Detach();
}
