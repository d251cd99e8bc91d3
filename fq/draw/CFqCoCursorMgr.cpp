/*
 * Resolves cursor names to handles and remembers the ones that loaded. LookupCursor does the work,
 * trying the stored names, then the system table, then a cursor file; GetCursor wraps it with an
 * HRESULT. ClearCursors, which the destructor also runs, destroys the handles that came from
 * files.
 */
#include "CFqCoCursorMgr.h"

#include <set>

#include "runtime/FqComClass.h"
#include "runtime/FqRegistry.h"

FQ_COM_CLASS(CFqCoCursorMgr, IFqCursorMgr);

namespace {

struct SystemCursorName {
    LPCWSTR name;
    UINT id;
};

const SystemCursorName kSystemCursors[] = {
    {L"appStarting", 32650}, {L"arrow", 32512},    {L"cross", 32515},    {L"hand", 32649},  {L"help", 32651},
    {L"iBeam", 32513},       {L"no", 32648},       {L"sizeAll", 32646},  {L"sizeNESW", 32643},
    {L"sizeNS", 32645},      {L"sizeNWSE", 32642}, {L"sizeWE", 32644},   {L"upArrow", 32516},
    {L"wait", 32514},
};

} // namespace

CFqCoCursorMgr::CFqCoCursorMgr() = default;

CFqCoCursorMgr::~CFqCoCursorMgr() { ClearCursors(); }

// A failed lookup still writes null to the output, and a null output pointer is accepted.
STDMETHODIMP CFqCoCursorMgr::GetCursor(LPCWSTR name, HCURSOR *cursor)
{
    HCURSOR found = LookupCursor(name);
    if (cursor)
        *cursor = found;
    return found ? S_OK : E_FAIL;
}

STDMETHODIMP CFqCoCursorMgr::ClearCursors()
{
    // One file may be stored under several names with one handle: destroy each handle once.
    std::set<HCURSOR> owned;
    for (auto &item : m_cursors) {
        if (item.second.fromFile && item.second.cursor)
            owned.insert(item.second.cursor);
    }
    // The map is emptied before the handles are destroyed, so no stored name refers to a dead
    // cursor.
    m_cursors.clear();
    for (HCURSOR cursor : owned)
        DestroyCursor(cursor);
    return S_OK;
}

STDMETHODIMP_(UINT) CFqCoCursorMgr::SystemCursorId(LPCWSTR name)
{
    if (!name)
        return 0;
    for (const SystemCursorName &entry : kSystemCursors) {
        // Letter case is ignored here but not forced in the map: "arrow" and "ARROW" both give
        // 32512, yet may be stored as two names with the same shared handle.
        if (_wcsicmp(entry.name, name) == 0)
            return entry.id;
    }
    return 0;
}

STDMETHODIMP_(HCURSOR) CFqCoCursorMgr::LookupCursor(LPCWSTR name)
{
    if (!name || !*name)
        return nullptr;
    CJvStringW key(name);
    auto found = m_cursors.find(key);
    if (found != m_cursors.end())
        return found->second.cursor;
    UINT id = SystemCursorId(name);
    HCURSOR cursor = id ? LoadCursorW(nullptr, MAKEINTRESOURCEW(id)) : LoadCursorFromFileW(name);
    // An id of 0 means the name was taken as a file path, which marks the handle for destruction
    // later. A failed load is not stored, so the next lookup tries again.
    if (cursor)
        m_cursors[key] = Stored{cursor, id == 0};
    return cursor;
}

namespace Util {
namespace Fq {

BOOL GetCursorMgr(IFqCursorMgr **out)
{
    if (!out)
        return FALSE;
    return GetServiceForGetter(IID_IFqCursorMgr, reinterpret_cast<void **>(out));
}

} // namespace Fq
} // namespace Util
