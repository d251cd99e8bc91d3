// One installed module other than the main module (a plug-in), kept in the data centre's module map.
#pragma once

#include "EngineMfc.h"

struct tagUPDATESUBMODULEINFO
{
    tagUPDATESUBMODULEINFO() : nBitID(0), dwVersion(0), nSource(0) {}

    CString strGUID;         // the map key
    CString strVerFilePath;  // from the registry (LoadModulesFromRegistry) only
    CString strAliasName;    // from the registry only
    int nBitID;              // bit in the module bitmap of the update query (1-2047)
    DWORD dwVersion;         // sent as SUB_MODULE<n>_VERSION
    int nSource;             // origin marker given to LoadModulesFromRegistry
    CString strPluginName;
};
