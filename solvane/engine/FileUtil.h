// Free helpers of the engine: programs, folders, file checks, MD5 names and text encodings.
// None of them throws; failures are FALSE, 0, an empty text or the documented fallbacks.
#pragma once

#include "EngineMfc.h"

// The running Windows version; the version numbers are zero when it cannot be read.
OSVERSIONINFOW GetWindowsVersion();

// Programs. 33 on success; 0, 2, 3 or 11 on failure (callers treat > 31 as success).
// processId: the started process's id (0 when unknown), or null.
int RunCommandLine(wchar_t* commandLine, int showCmd, DWORD* processId = nullptr);
// One argument in double quotes, written so that the started program's CommandLineToArgvW gives
// back exactly this text: quotes are escaped, and backslashes before a quote or at the end doubled.
CString QuoteArgument(const wchar_t* value);

// The raw argument vector the path functions read; argv[0] is the program.
struct tagRawArgs
{
    int argc;
    const wchar_t* const* argv;
};
// This process's arguments (parsed once from the command line).
tagRawArgs GetProcessArgs();

// Folders; every result ends in a backslash unless stated.
CString GetModulePath();  // "" when unreadable; no trailing backslash
CString GetModuleFolder();
CString GetParentFolder(const CString& path);
CString GetClientFolder();
CString GetAppDataFolder();
CString GetTempFolder();
// The system folder (with a trailing backslash); "" when it cannot be read.
CString GetSystemFolder();
// A system library by its full path in the system folder, never by a search of the program's or the
// current folder; null when it cannot be loaded.
HMODULE LoadSystemLibrary(LPCWSTR name);
// A library shipped beside this program (the zip library "NqZip.dll"), by its full path in the
// program's folder; null when it cannot be loaded.
HMODULE LoadProgramLibrary(LPCWSTR name);
BOOL CreateDirectoriesForPath(const CString& path);
// Same as CreateDirectoriesForPath: the folders of a file path.
BOOL EnsureFolders(const CString& path);

CString GetPathFlag(const tagRawArgs& args);
CString GetPathFlag();
// TRUE when "/PathHash" (or "-PathHash") is among the arguments.
BOOL HasPathHash(const tagRawArgs& args);
BOOL HasPathHash();
CString DetectProductName(const tagRawArgs& args);
CString DetectProductName();
CString GetPathHashText();
CString GetUpdateRootDirectory(const tagRawArgs& args);
CString GetUpdateRootDirectory();
CString GetUpdateBaseDirectory(const tagRawArgs& args);
CString GetUpdateBaseDirectory();
CString GetReportDirectory(const tagRawArgs& args);
CString GetReportDirectory();

// Path safety for names that come from outside (command line, server answers, stored files).
// A GUID is accepted only in its braced 8-4-4-4-12 hex form.
BOOL IsBracedGuid(const CString& text);
// A bare file name: not empty, not "." or "..", no separators, drive colon or control characters.
BOOL IsBareFileName(const CString& name);
// TRUE when path, made absolute and normalised, lies inside folder (folder itself excluded).
BOOL IsPathInsideFolder(const CString& path, const CString& folder);

// Files.
BOOL IsFileReadable(const CString& path);
DWORD GetFileSize32(const CString& path, DWORD* high);
BOOL CopyFileForce(const CString& source, const CString& target);
BOOL ReplaceOnReboot(const wchar_t* existing, const wchar_t* newName);
BOOL DeleteOnReboot(const wchar_t* path);
BOOL ComputeFileMD5(const CString& path, BYTE out[16]);
BOOL FileMatchesMD5(const CString& path, const BYTE digest[16]);
// 0 cannot be opened, 1 another digest, 2 equal.
int CheckFileHash(const CString& path, const BYTE digest[16]);
CString MakeHashedName(const CString& prefix, const CString& text);

// Text.
BOOL BytesToHex(const BYTE* data, unsigned len, wchar_t* out);
BOOL Md5ToHex(const BYTE digest[16], wchar_t* out);
BOOL BytesToHexString(const BYTE* data, int len, CString& out);
BOOL HexToBytes(const wchar_t* text, unsigned count, BYTE* out);
int Base64Decode(const CString& text, BYTE* out, int outSize);
int ToWide(wchar_t* out, const char* text, int outChars);
CString EncodeBase48(const BYTE* data, unsigned len);
