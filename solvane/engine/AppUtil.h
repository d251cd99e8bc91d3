// Small helpers shared by the engine: version comparison, strategy groups, list texts, disk space.
#pragma once

#include "EngineMfc.h"

// 1 when the first is newer, -1 when older, 0 when equal.
int VersionCompare(DWORD version1, WORD sp1, DWORD kb1, DWORD version2, WORD sp2, DWORD kb2);
// A package strategy code to its group; -1 for codes of 6 and above.
int StrategyGroup(int code);
// Trims the text in place and appends its semicolon-separated pieces.
void SplitList(CString& text, CStringList& list);
BOOL CopyStringList(const CStringList& from, CStringList& to);
// TRUE when the update root's volume has at least the requested bytes free; FALSE when that cannot
// be found out (a failed query is not room to write).
BOOL HasFreeDiskSpace(DWORD bytesLow, DWORD bytesHigh);
BOOL HasFreeDiskSpaceAt(LPCWSTR folder, DWORD bytesLow, DWORD bytesHigh);
// Every UI text comes by its "IDS_" key from the "platform" string bundle: the text of key, "" when
// the bundle has none. The engine's package groups and the wizard share it.
CString LoadResString(LPCWSTR key);
// TRUE when a package record belongs to the main module (module type GUID, case ignored).
struct tagUPDATEPKGINFO;
BOOL IsMainModulePackage(const tagUPDATEPKGINFO& pkg, const CString& mainModuleGuid);
