/*
 * Keeps a list of named roots, each mapped to a real folder, and turns paths such as "Name:rest"
 * into real ones. CJvPathRules parses the names, which are then looked up in m_mounts under
 * m_lock. Resolve copies what it needs from the mount and builds the path after the lock is
 * released. Add sends its folder through Resolve first, so one root can be defined under another.
 */
#include "CJvFileSystemTable.h"

#include "CJvPathRules.h"

namespace {

// An ordinal comparison does not depend on the user's locale. Case is ignored, so "osroot:" finds
// "OSRoot:".
bool SameName(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), (int)a.size(), b.c_str(), (int)b.size(), TRUE) == CSTR_EQUAL;
}

} // namespace

CJvFileSystemTable& CJvFileSystemTable::Instance()
{
    static CJvFileSystemTable table;
    return table;
}

CJvFileSystemTable::CJvFileSystemTable()
{
    // The empty folder makes the rest an operating-system path: "OSRoot:C:\x" resolves as "C:\x".
    m_mounts.push_back(Mount{L"OSRoot:", L"", FILESYSTEM_NATIVE, false});
    std::wstring folder = ModuleFolder();
    // With no module folder the root is left out, since an empty folder would turn it into a
    // second operating-system root.
    if (!folder.empty()) m_mounts.push_back(Mount{L"GlobalSysRoot:", folder, FILESYSTEM_NATIVE, false});
}

std::wstring CJvFileSystemTable::ModuleFolder()
{
    HMODULE module = nullptr;
    // The address of a function in this code selects the module that contains it, which need not
    // be the program's own file. The reference count stays unchanged, so no FreeLibrary is due.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&CJvFileSystemTable::Instance), &module))
        return std::wstring();
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::wstring();
    std::wstring text(path, n);
    size_t slash = text.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return std::wstring();
    // The slash is kept because JoinUnder appends the first component directly.
    return text.substr(0, slash + 1);
}

// The caller must hold m_lock. The pointer leads into the vector, so it is good only until the
// list changes.
CJvFileSystemTable::Mount* CJvFileSystemTable::Find(const std::wstring& name)
{
    for (Mount& m : m_mounts)
        if (SameName(m.name, name)) return &m;
    return nullptr;
}

HRESULT CJvFileSystemTable::Add(FILESYSTEM_TYPE type, LPCWSTR folder, LPCWSTR root, bool readOnly, bool replace)
{
    if (type != FILESYSTEM_AUTO && type != FILESYSTEM_NATIVE) return E_INVALIDARG;
    std::wstring name;
    if (!CJvPathRules::NormalizeRootName(root, name)) return E_INVALIDARG;

    std::wstring real;
    if (folder && *folder) {
        // The folder may itself be given under another root.
        HRESULT hr = Resolve(folder, real, nullptr);
        if (FAILED(hr)) return hr;
        // A folder that does not exist yet is accepted; only an existing path that is not a
        // directory is refused.
        DWORD attr = GetFileAttributesW(real.c_str());
        if (attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY))
            return type == FILESYSTEM_AUTO ? E_NOTIMPL : HRESULT_FROM_WIN32(ERROR_DIRECTORY);
        if (!real.empty() && real.back() != L'\\') real += L'\\';
    }

    CJvLock::Holder hold(m_lock);
    Mount* existing = Find(name);
    if (existing) {
        if (!replace) return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
        existing->name = name;
        existing->folder = real;
        existing->type = type;
        existing->readOnly = readOnly;
        return S_OK;
    }
    m_mounts.push_back(Mount{name, real, type, readOnly});
    return S_OK;
}

HRESULT CJvFileSystemTable::Remove(LPCWSTR root)
{
    std::wstring name;
    if (!CJvPathRules::NormalizeRootName(root, name)) return E_INVALIDARG;
    CJvLock::Holder hold(m_lock);
    for (auto it = m_mounts.begin(); it != m_mounts.end(); ++it) {
        if (SameName(it->name, name)) {
            m_mounts.erase(it);
            return S_OK;
        }
    }
    // Removing a root that is not mounted still passes a SUCCEEDED test.
    return S_FALSE;
}

bool CJvFileSystemTable::IsRootPath(LPCWSTR path)
{
    std::wstring name;
    if (!CJvPathRules::SplitRoot(path, name, nullptr)) return false;
    CJvLock::Holder hold(m_lock);
    return Find(name) != nullptr;
}

// An empty result means an invalid name, an unknown root or an operating-system root alike.
std::wstring CJvFileSystemTable::Directory(LPCWSTR root)
{
    std::wstring name;
    if (!CJvPathRules::NormalizeRootName(root, name)) return std::wstring();
    CJvLock::Holder hold(m_lock);
    Mount* m = Find(name);
    return m ? m->folder : std::wstring();
}

HRESULT CJvFileSystemTable::Resolve(LPCWSTR path, std::wstring& real, bool* pReadOnly)
{
    if (pReadOnly) *pReadOnly = false;
    if (!path || !*path) return E_INVALIDARG;

    std::wstring name;
    LPCWSTR rest = nullptr;
    // A drive letter is too short for a root name, so "C:\x" takes this branch.
    if (!CJvPathRules::SplitRoot(path, name, &rest)) return CJvPathRules::CheckOsPath(path, real);

    std::wstring folder;
    {
        CJvLock::Holder hold(m_lock);
        Mount* m = Find(name);
        if (!m) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        // Copied under the lock, as another thread may erase or replace the mount once it is
        // released.
        folder = m->folder;
        if (pReadOnly) *pReadOnly = m->readOnly;
    }
    if (folder.empty()) return CJvPathRules::CheckOsPath(rest, real);
    return CJvPathRules::JoinUnder(folder, rest, real);
}
