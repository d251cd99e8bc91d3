// pkginfo.db: the packages of the last automatic query answer.
#pragma once

#include "DBOperation.h"
#include "UpdatePkgInfo.h"

// The values of a package that the automatic query compares without reading the whole record.
struct tagPKGSUMMARY
{
    tagPKGSUMMARY() : assistFlag(0), type(0), version(0), patchNum(0), kbNum(0) {}

    BYTE assistFlag;
    BYTE type;
    CString guid;
    DWORD version;
    WORD patchNum;
    DWORD kbNum;
    CString moduleTypeGuid;
    CString realDependencyList;
};

class CPkgInfoIO
{
public:
    CPkgInfoIO();
    virtual ~CPkgInfoIO();

    BOOL OpenForWrite(const CString& path, BOOL deleteFirst);
    BOOL OpenForRead(const CString& path);

    BOOL WritePkgInfo(const tagUPDATEPKGINFO* record);
    BOOL SetUpdateFirst(BYTE flag);
    BOOL GetUpdateFirst(BYTE& flag) const;
    BOOL Save();

    BOOL ReadPkgInfo(const CString& guid, tagUPDATEPKGINFO* record) const;
    BOOL GetPkgSummary(const CString& guid, tagPKGSUMMARY& summary) const;
    void ResetPkgIteration();
    BOOL GetNextPkgSummary(tagPKGSUMMARY& summary);

private:
    CPkgInfoIO(const CPkgInfoIO&) = delete;
    CPkgInfoIO& operator=(const CPkgInfoIO&) = delete;

    void ClearIndex();
    static void ReadSummary(IJvDataRead* node, tagPKGSUMMARY& summary);

    BOOL m_writeMode;
    CDBOperation m_db;
    CString m_path;
    atl::CComPtr<IJvArray> m_array;
    CMap<CString, LPCWSTR, IJvData*, IJvData*> m_index; // one reference each, dropped by ClearIndex
    POSITION m_iteration;
    tagUPDATEPKGINFO* m_spare;
};
