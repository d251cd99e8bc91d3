/*
 * Registers a window class on first use and keeps its atom, so later calls return at once. With
 * m_lpszOrigName set, the new class is a copy of an existing one, and that class's procedure is
 * handed out through superProc for unhandled messages. A lock shared by all class infos guards the
 * check and the registration.
 */
#include "atl/WndClassInfo.h"

#include "atl/ComCriticalSection.h"
#include "atl/ComModule.h"

namespace atl {

namespace {

CComCriticalSection& RegisterLock()
{
    static CComCriticalSection lock;
    return lock;
}

}  // namespace

ATOM CWndClassInfo::Register(WNDPROC* superProc)
{
    CComCriticalSection::ScopedLock lock(RegisterLock());
    if (m_atom) {
        if (m_lpszOrigName && superProc)
            *superProc = pWndProc;
        return m_atom;
    }
    HINSTANCE instance = GetThisModuleInstance();
    WNDCLASSEXW wc = m_wc;
    wc.cbSize = sizeof(wc);
    wc.hInstance = instance;
    if (m_lpszOrigName) {
        WNDCLASSEXW original = {};
        original.cbSize = sizeof(original);
        // System classes are searched first, then the classes of this module.
        if (!::GetClassInfoExW(nullptr, m_lpszOrigName, &original) &&
            !::GetClassInfoExW(instance, m_lpszOrigName, &original))
            return 0;
        pWndProc = original.lpfnWndProc;
        // A copy of the original class (its extra bytes matter to system controls) with our
        // procedure and name.
        LPCWSTR name = m_wc.lpszClassName;
        WNDPROC start = m_wc.lpfnWndProc;
        wc = original;
        wc.cbSize = sizeof(wc);
        wc.lpszClassName = name;
        wc.lpfnWndProc = start;
        wc.hInstance = instance;
        wc.style &= ~CS_GLOBALCLASS;
    } else {
        // A null instance makes LoadCursorW look among the predefined system cursors.
        if (!wc.hCursor && m_lpszCursorID)
            wc.hCursor = ::LoadCursorW(m_bSystemCursor ? nullptr : instance, m_lpszCursorID);
    }
    // Without a given name, one is built from this object's address, which differs between live
    // objects.
    if (!wc.lpszClassName) {
        ::wsprintfW(m_szAutoName, L"FqAtl:%08lX", static_cast<DWORD>(reinterpret_cast<DWORD_PTR>(this)));
        wc.lpszClassName = m_szAutoName;
    }
    ATOM atom = ::RegisterClassExW(&wc);
    if (!atom && ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
        // Registered by another window object of this module under the same name.
        WNDCLASSEXW existing = {};
        existing.cbSize = sizeof(existing);
        // The return value of GetClassInfoExW is taken as the atom of the existing class.
        atom = static_cast<ATOM>(::GetClassInfoExW(instance, wc.lpszClassName, &existing));
    }
    if (!atom)
        return 0;
    m_atom = atom;
    if (m_lpszOrigName && superProc)
        *superProc = pWndProc;
    return m_atom;
}

}  // namespace atl
