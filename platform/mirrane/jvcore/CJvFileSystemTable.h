// The mounted roots of the file system, and the resolution of paths through them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "CJvLock.h"
#include "mirrane/JvFileSystem.h"

class CJvFileSystemTable {
public:
    // The process-wide table; its first use mounts "OSRoot:" and "GlobalSysRoot:".
    static CJvFileSystemTable& Instance();

    HRESULT Add(FILESYSTEM_TYPE type, LPCWSTR folder, LPCWSTR root, bool readOnly, bool replace);
    HRESULT Remove(LPCWSTR root);
    bool IsRootPath(LPCWSTR path);
    std::wstring Directory(LPCWSTR root);

    // A root path through its root, a plain path as an operating-system path. *pReadOnly (may be null)
    // tells whether the root refuses writes.
    HRESULT Resolve(LPCWSTR path, std::wstring& real, bool* pReadOnly);

private:
    struct Mount {
        std::wstring name;     // "RootUpdate:", as given
        std::wstring folder;   // absolute, ending in '\'; empty for an operating-system root
        FILESYSTEM_TYPE type;
        bool readOnly;
    };

    CJvFileSystemTable();
    Mount* Find(const std::wstring& name);
    static std::wstring ModuleFolder();

    CJvLock m_lock;
    std::vector<Mount> m_mounts;
};
