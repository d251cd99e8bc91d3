// updatetask.db: an interrupted update that the next run resumes.
#pragma once

#include "DBOperation.h"
#include "UpdatePkgInfo.h"

class CUpdateTaskIO
{
public:
    CUpdateTaskIO();
    virtual ~CUpdateTaskIO();

    BOOL Open(const CString& path);
    BOOL Save(const CString& path = CString());

    BOOL SetCurrentActivity(BYTE activity);
    BOOL GetCurrentActivity(BYTE& activity) const;
    BOOL SetHaveSelectList(BOOL have);
    BOOL GetHaveSelectList(BOOL& have) const;
    BOOL SetUpdateStrategy(BYTE strategy);
    BOOL GetUpdateStrategy(BYTE& strategy) const;
    BOOL SetUpdateSwitch(BYTE updateSwitch);
    BOOL GetUpdateSwitch(BYTE& updateSwitch) const;
    BOOL SetVersionUpdate(BOOL versionUpdate);
    BOOL GetVersionUpdate(BOOL& versionUpdate) const;

    // Every record of the map; FALSE for an empty map.
    BOOL WritePkgInfos(const CUpdatePkgInfoMap& map);
    // Fills the map; on any failure every record is deleted and the map left empty.
    BOOL ReadPkgInfos(CUpdatePkgInfoMap& map) const;
    BOOL WriteGuidList(const CStringList& guids);
    BOOL ReadGuidList(CStringList& guids) const;

    const CString& GetPath() const { return m_path; }

private:
    CUpdateTaskIO(const CUpdateTaskIO&) = delete;
    CUpdateTaskIO& operator=(const CUpdateTaskIO&) = delete;

    CDBOperation m_db;
    CString m_path;
};
