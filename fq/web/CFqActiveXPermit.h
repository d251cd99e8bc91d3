// The process-wide ActiveX permission state behind Util::IEActiveX: the switch, the permitted CLSIDs
// with their version bounds and the permitted server file names, under one lock.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "atl/ComCriticalSection.h"
#include "atl/ComPtr.h"
#include "jv/JvData.h"

class CFqActiveXPermit {
public:
    struct ClsidRecord {
        CLSID clsid;
        DWORD versionMS;
        DWORD versionLS;
    };

    static CFqActiveXPermit &Instance();

    void SetEnable(int enable);
    bool IsEnabled();
    BOOL SetFileList(IJvArrayRead *list);
    BOOL SetClsidList(IJvArrayRead *list);
    BOOL Check(REFCLSID clsid);
    // A page's request to run a control: a named one is checked; one that names no control (null)
    // cannot be judged, so it passes only while the check is off.
    BOOL CheckRequest(const CLSID *clsid);

    // The folders a file-list match must lie under (canonical, lower case, ending in '\').
    static std::vector<std::wstring> TrustedFolders();
    // The full, long, lower-case form of a path; empty for device and UNC forms or when it cannot be had.
    static std::wstring CanonicalPath(const std::wstring &path);

private:
    CFqActiveXPermit() = default;
    bool FileListPermits(const std::wstring &serverPath) const;
    static bool ReadNodes(IJvArrayRead *list, std::vector<atl::CComPtr<IJvData>> &nodes);

    atl::CComCriticalSection m_lock;
    int m_enabled = FALSE;
    std::vector<ClsidRecord> m_clsids;
    std::vector<std::wstring> m_files;
};
