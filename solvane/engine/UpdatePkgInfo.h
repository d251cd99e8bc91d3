// The record of one update package. Each field is named by the key it is stored under.
#pragma once

#include "EngineMfc.h"

struct tagUPDATEPKGINFO
{
    tagUPDATEPKGINFO();

    BYTE cPACKAGE_ASSISTFLAG;       // 0: offered in its own right; else only as a dependency
    CString strPACKAGE_GUID;        // key of every package map
    CString strPACKAGE_NAME;
    DWORD dwPACKAGE_VERSION;        // main module: major * 100 + minor
    WORD wPACKAGE_WPATCHNUM;        // compared with the installed SP number
    DWORD dwPACKAGE_KBNUM;
    CString strPACKAGE_DESCRIPTION;
    BYTE cPACKAGE_TYPE;             // 0: version package of the main module
    DWORD dwPACKAGE_FILESIZE;
    CString strPACKAGE_FILENAME;
    BYTE bufPACKAGE_FILEHASH[16];   // MD5 of the package file
    CString strPACKAGE_EURAURL;     // licence text URL; empty when none
    BYTE bufPACKAGE_EURAHASH[16];   // MD5 of the licence text
    CString strPACKAGE_MODULETYPEGUID;
    DWORD dwPACKAGE_MODULEBITMAPID;
    BYTE cPACKAGE_SELECTFLAG;
    BYTE cPACKAGE_UPDATESTRATEGY;
    BYTE cPACKAGE_MECHANISM;        // 1: the P2P fields are optional
    CString strPACKAGE_URL;
    CString strPACKAGE_PEERUDPIP;
    WORD wPACKAGE_PEERUDPPORT;
    CString strPACKAGE_PEERTCPIP;
    WORD wPACKAGE_PEERTCPPORT;
    CString strPACKAGE_STUNIP;
    WORD wPACKAGE_STUNPORT;
    CString strPACKAGE_TORRENTURL;
    DWORD dwPACKAGE_HTTPSPEEDLIMIT;
    DWORD dwPACKAGE_HTTPCONNECTIONLIMIT;
    DWORD dwPACKAGE_TARGETSHARERATE;  // ten-thousandths
    CString strPACKAGE_DEPENDENCYLIST;       // GUIDs separated by semicolons
    CString strPACKAGE_REAL_DEPENDENCYLIST;  // same form
    CString strPACKAGE_SIGNATURE;   // detached signature of the package file (PackageSignature.h); may be empty
};

// Package GUID text -> record; the holder owns and deletes the records.
typedef CMap<CString, LPCWSTR, tagUPDATEPKGINFO*, tagUPDATEPKGINFO*> CUpdatePkgInfoMap;

// Deletes every record of the map and empties it.
void DeletePkgInfos(CUpdatePkgInfoMap& map);
