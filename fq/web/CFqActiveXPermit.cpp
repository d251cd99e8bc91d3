/*
 * Decides whether an ActiveX control may run. The setters replace the switch and the two lists,
 * and Check reads all three under the same lock. A CLSID on the list is judged by its server's
 * file version alone; any other one must have a server whose file name is listed and whose path
 * lies under a trusted folder. Paths and listed names are brought to lower case before they are
 * compared. The functions in Util::IEActiveX pass their calls to the single shared instance.
 */
#include "CFqActiveXPermit.h"

#include <cwctype>

#include "atl/ComBSTR.h"
#include "fq/FqFileApi.h"
#include "fq/FqWebApi.h"
#include "runtime/FqLog.h"

namespace {

std::wstring Lower(std::wstring text)
{
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// The folder part of a canonical path, with its final '\'.
std::wstring FolderOf(const std::wstring &path)
{
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring ModuleFolder(HMODULE module)
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    // A return of MAX_PATH means the path was cut short, so it counts as a failure. The empty
    // result may still enter the folder list, because Below matches nothing against an empty
    // folder.
    if (n == 0 || n >= MAX_PATH)
        return std::wstring();
    return FolderOf(CFqActiveXPermit::CanonicalPath(path));
}

// Both arguments must be canonical, and the folder must keep its final '\': "c:\app\" then matches
// "c:\app\sub\a.ocx" but not "c:\application\a.ocx". The folder itself is not below itself.
bool Below(const std::wstring &path, const std::wstring &folder)
{
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

} // namespace

CFqActiveXPermit &CFqActiveXPermit::Instance()
{
    static CFqActiveXPermit state;
    return state;
}

// GetFullPathNameW resolves "..", "/" and relative parts first, so that the later prefix test sees
// the real folder: "C:\App\..\Other\A.ocx" becomes "c:\other\a.ocx".
std::wstring CFqActiveXPermit::CanonicalPath(const std::wstring &path)
{
    // Device namespaces and shares are never trusted places.
    if (path.empty() || path.compare(0, 2, L"\\\\") == 0 || path.compare(0, 2, L"//") == 0)
        return std::wstring();
    wchar_t full[MAX_PATH + 1] = {};
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH)
        return std::wstring();
    wchar_t longer[MAX_PATH + 1] = {};
    n = GetLongPathNameW(full, longer, MAX_PATH);
    // The long form needs an existing file; without one the full path is used as it is.
    std::wstring result = (n > 0 && n < MAX_PATH) ? longer : full;
    if (result.size() < 3 || result[1] != L':' || result[2] != L'\\')
        return std::wstring();
    return Lower(result);
}

std::vector<std::wstring> CFqActiveXPermit::TrustedFolders()
{
    std::vector<std::wstring> folders;
    folders.push_back(ModuleFolder(nullptr));
    // Finds the module that holds this code, which may be a DLL rather than the program. The
    // reference count stays unchanged, so there is no handle to free.
    HMODULE self = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&CFqActiveXPermit::Instance), &self))
        folders.push_back(ModuleFolder(self));
    wchar_t system[MAX_PATH + 1] = {};
    UINT n = GetSystemDirectoryW(system, MAX_PATH);
    // The added "\x" gives FolderOf a last part to cut off, which leaves the system folder with
    // its final '\'.
    if (n > 0 && n < MAX_PATH)
        folders.push_back(FolderOf(CanonicalPath(std::wstring(system) + L"\\x")));
    return folders;
}

void CFqActiveXPermit::SetEnable(int enable)
{
    atl::CComCriticalSection::ScopedLock hold(m_lock);
    m_enabled = enable;
}

bool CFqActiveXPermit::IsEnabled()
{
    atl::CComCriticalSection::ScopedLock hold(m_lock);
    return m_enabled != 0;
}

// IsEnabled and Check each take the lock themselves, so it is not held here.
BOOL CFqActiveXPermit::CheckRequest(const CLSID *clsid)
{
    return clsid ? Check(*clsid) : BOOL(!IsEnabled());
}

// Gives true only with at least one node read; a null or empty list gives false, as does a failed
// read.
bool CFqActiveXPermit::ReadNodes(IJvArrayRead *list, std::vector<atl::CComPtr<IJvData>> &nodes)
{
    if (!list)
        return false;
    const int count = list->GetCount();
    if (count <= 0)
        return false;
    nodes.reserve(count);
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IJvData> node;
        if (FAILED(node.KeepIfSucceeded(list->GetData(i, &node.p))) || !node) {
            // A list that cannot be read whole is not taken in part.
            LogPrintf(JV_LOG_HERE, 2, L"Web", L"ActiveX permission list: element %d is not a node; the list is refused", i);
            nodes.clear();
            return false;
        }
        nodes.push_back(node);
    }
    return true;
}

BOOL CFqActiveXPermit::SetFileList(IJvArrayRead *list)
{
    atl::CComCriticalSection::ScopedLock hold(m_lock);
    // Cleared before the new list is read, so a null, empty or refused list leaves no names
    // permitted and answers FALSE.
    m_files.clear();
    std::vector<atl::CComPtr<IJvData>> nodes;
    if (!ReadNodes(list, nodes))
        return FALSE;
    m_files.reserve(nodes.size());
    for (IJvData *node : nodes) { // borrowed from nodes
        atl::CComBSTR name;
        // Stored in lower case because FileListPermits compares with the name from a lower-case
        // path. Nodes without a name are skipped, and the result is still TRUE.
        if (SUCCEEDED(node->GetString(L"activeFile", &name.m_str)) && name.Length() > 0)
            m_files.push_back(Lower(std::wstring(name.m_str, name.Length())));
    }
    return TRUE;
}

BOOL CFqActiveXPermit::SetClsidList(IJvArrayRead *list)
{
    atl::CComCriticalSection::ScopedLock hold(m_lock);
    m_clsids.clear();
    std::vector<atl::CComPtr<IJvData>> nodes;
    if (!ReadNodes(list, nodes))
        return FALSE;
    for (IJvData *node : nodes) { // borrowed from nodes
        ClsidRecord record = {};
        // A node without a usable CLSID is passed over; the other nodes still count.
        if (FAILED(node->GetGUID(L"activeClsID", &record.clsid)) || IsEqualGUID(record.clsid, GUID_NULL))
            continue;
        node->GetDWORD(L"activeMS", &record.versionMS);
        node->GetDWORD(L"activeLS", &record.versionLS);
        m_clsids.push_back(record);
    }
    return TRUE;
}

bool CFqActiveXPermit::FileListPermits(const std::wstring &serverPath) const
{
    const std::wstring canonical = CanonicalPath(serverPath);
    if (canonical.empty())
        return false;
    // The whole name with its extension must match. A canonical path has at least one '\', so the
    // search finds one.
    const std::wstring name = canonical.substr(canonical.find_last_of(L'\\') + 1);
    bool listed = false;
    for (const std::wstring &entry : m_files)
        listed = listed || entry == name;
    if (!listed)
        return false;
    for (const std::wstring &folder : TrustedFolders())
        if (Below(canonical, folder))
            return true;
    LogPrintf(JV_LOG_HERE, 2, L"Web", L"ActiveX server %s is listed by name but lies outside the trusted folders",
              canonical.c_str());
    return false;
}

BOOL CFqActiveXPermit::Check(REFCLSID clsid)
{
    atl::CComCriticalSection::ScopedLock hold(m_lock);
    // With the check off everything passes, and the null CLSID passes even while it is on.
    if (!m_enabled || IsEqualGUID(clsid, GUID_NULL))
        return TRUE;
    const CJvStringW found = Util::Fq::GetInprocServerPath(clsid);
    const std::wstring path(static_cast<LPCWSTR>(found), found.GetLength());
    const ClsidRecord *record = nullptr;
    // When a CLSID is listed twice, the first record counts.
    for (const ClsidRecord &r : m_clsids)
        if (!record && IsEqualGUID(r.clsid, clsid))
            record = &r;
    if (!record)
        return path.empty() ? FALSE : FileListPermits(path);
    // A listed control is judged by the version of its server: no server, or no version, is no proof.
    DWORD ms = 0, ls = 0;
    if (path.empty() || !Util::Fq::GetFileVersion(path.c_str(), &ms, &ls))
        return FALSE;
    // The bound itself is refused and only a newer version passes: with a bound of MS 0x000A0000
    // and LS 5, a server with the same MS fails at LS 5 and passes at LS 6. A higher MS passes
    // whatever its LS.
    return ms > record->versionMS || (ms == record->versionMS && ls > record->versionLS);
}

namespace Util {
namespace IEActiveX {

FQ_API BOOL SetPermitEnable(int enable)
{
    CFqActiveXPermit::Instance().SetEnable(enable);
    return TRUE;
}

FQ_API BOOL SetPermitActiveFileList(IJvArrayRead *list) { return CFqActiveXPermit::Instance().SetFileList(list); }

FQ_API BOOL SetPermitActiveXClsidList(IJvArrayRead *list) { return CFqActiveXPermit::Instance().SetClsidList(list); }

FQ_API BOOL CheckPermitActiveX(const GUID &clsid) { return CFqActiveXPermit::Instance().Check(clsid); }

} // namespace IEActiveX
} // namespace Util
