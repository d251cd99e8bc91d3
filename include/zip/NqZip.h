// NqZip.dll: the zip library that Solvane loads by name. Exports, undecorated and by name (stdcall):
//
//   int Unzip(const char* archive, const char* target)       paths in the ANSI code page
//   int Zip(const char* source, const char* archive)
//   int UnzipW(const wchar_t* archive, const wchar_t* target)
//   int UnzipBoundedW(const wchar_t* archive, const wchar_t* target, unsigned long long maxBytes)
//                                                             UnzipW, refusing (NQZIP_E_EXPANDS_TOO_FAR,
//                                                             before anything is written) an archive
//                                                             whose files declare more than maxBytes
//                                                             together
//   int ZipW(const wchar_t* source, const wchar_t* archive)
//   int NqZipGetLastError(void)                               detail of the calling thread's last failure
//
// Every call answers 1 on success and 0 on any failure (callers test for non-zero, so no failure may
// look like success); NqZipGetLastError then tells why (NQZIP_E_*).
//
// Unzip (archive, target):
//   - target names a folder (it ends in '\' or '/', or is an existing folder): every entry is written
//     below it, keeping the entries' relative paths; missing folders are created.
//   - otherwise target names a file: the archive must hold exactly one file (folder entries aside),
//     which is written to that path. This is how the update client unpacks a package's program.
//   Entry names that could land outside the target are refused, and with them the whole archive,
//   before anything is written: absolute names ("/x", "\x", "\\server\x"), drive letters and any
//   ':' ("C:x", "a:stream"), ".." components, device names (CON, NUL, COM1, ..., and COM/LPT with a
//   superscript digit one to three), control and other characters Windows does not allow in
//   names, and two entries with the same name.
//   Each entry is inflated into a temporary file beside its final place and checked (declared sizes,
//   CRC-32, a complete deflate stream); only when every entry checked out are the temporary files moved
//   into place, replacing older files (which are kept aside until every new file stands, and put back
//   when one cannot be placed). A damaged or refused archive leaves no file and no new folder. Name
//   parts longer than 255 characters and full paths longer than 32000 are refused.
//   Stored (0) and deflated (8) entries are read; encrypted, ZIP64, multi-disk archives and other
//   methods are refused.
//
// Zip (source, archive): source is a file (one entry named after it) or a folder (every file and empty
// folder below it, with relative names). Names are stored in UTF-8; entries are deflated unless that
// would make them larger. The archive is written to a temporary file and moved over the target at the
// end. Files of 4 GB or more and more than 65535 entries are refused.
#pragma once

#include <windows.h>

#define NQZIP_E_NONE 0
#define NQZIP_E_ARGUMENT 1        // null or empty path
#define NQZIP_E_OPEN 2            // the archive or source cannot be opened
#define NQZIP_E_FORMAT 3          // not a zip archive, or its directory is damaged
#define NQZIP_E_UNSUPPORTED 4     // encrypted, ZIP64, multi-disk, or an unknown method
#define NQZIP_E_UNSAFE_NAME 5     // an entry would land outside the target
#define NQZIP_E_DATA 6            // entry data damaged: sizes, CRC or deflate stream
#define NQZIP_E_WRITE 7           // a file or folder could not be written
#define NQZIP_E_NOT_SINGLE_FILE 8 // a file target, but the archive does not hold exactly one file
#define NQZIP_E_DUPLICATE 9       // two entries with the same name
#define NQZIP_E_MEMORY 10
#define NQZIP_E_TOO_LARGE 11 // a file of 4 GB or more, or too many entries
#define NQZIP_E_NAME_TOO_LONG 12 // an entry's name part or full path is longer than Unzip supports
#define NQZIP_E_EXPANDS_TOO_FAR 13 // the files declare more bytes than UnzipBoundedW allows

// What a code of NqZipGetLastError means, in a few words (for log lines); "unknown error" for a code
// this header does not know.
inline const wchar_t* NqZipErrorText(int code)
{
    switch (code)
    {
    case NQZIP_E_NONE: return L"no error";
    case NQZIP_E_ARGUMENT: return L"a null or empty path";
    case NQZIP_E_OPEN: return L"the archive or source cannot be opened";
    case NQZIP_E_FORMAT: return L"not a zip archive, or its directory is damaged";
    case NQZIP_E_UNSUPPORTED: return L"encrypted, ZIP64, multi-disk or an unknown method";
    case NQZIP_E_UNSAFE_NAME: return L"an entry would land outside the target";
    case NQZIP_E_DATA: return L"entry data damaged (sizes, CRC or deflate stream)";
    case NQZIP_E_WRITE: return L"a file or folder could not be written";
    case NQZIP_E_NOT_SINGLE_FILE: return L"the target is a file but the archive does not hold exactly one file";
    case NQZIP_E_DUPLICATE: return L"two entries with the same name";
    case NQZIP_E_MEMORY: return L"out of memory";
    case NQZIP_E_TOO_LARGE: return L"a file of 4 GB or more, or too many entries";
    case NQZIP_E_NAME_TOO_LONG: return L"an entry's name or full path is too long";
    case NQZIP_E_EXPANDS_TOO_FAR: return L"the files declare more bytes than the bound allows";
    default: return L"unknown error";
    }
}

typedef int(WINAPI* PFN_NQZIP_UNZIP)(const char* archive, const char* target);
typedef int(WINAPI* PFN_NQZIP_ZIP)(const char* source, const char* archive);
typedef int(WINAPI* PFN_NQZIP_UNZIPW)(const wchar_t* archive, const wchar_t* target);
typedef int(WINAPI* PFN_NQZIP_UNZIPBOUNDEDW)(const wchar_t* archive, const wchar_t* target,
                                             unsigned long long maxBytes);
typedef int(WINAPI* PFN_NQZIP_ZIPW)(const wchar_t* source, const wchar_t* archive);
typedef int(WINAPI* PFN_NQZIP_GETLASTERROR)(void);

#ifdef NQZIP_BUILD
extern "C"
{
    int WINAPI Unzip(const char* archive, const char* target);
    int WINAPI Zip(const char* source, const char* archive);
    int WINAPI UnzipW(const wchar_t* archive, const wchar_t* target);
    int WINAPI UnzipBoundedW(const wchar_t* archive, const wchar_t* target, unsigned long long maxBytes);
    int WINAPI ZipW(const wchar_t* source, const wchar_t* archive);
    int WINAPI NqZipGetLastError(void);
}
#endif
