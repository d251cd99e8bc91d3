/*
 * Starts programs, works out folders, checks paths, copies and hashes files and converts binary
 * data to and from text. The program's own path leads to its folder and the client folder; the
 * application data folder and the command-line switches lead to the update root, from which the
 * base and report folders follow. Where a function has two forms, the one taking tagRawArgs does
 * the work and the other passes it the process's arguments. Folder results end in a backslash so
 * that names can be appended directly, and are empty where no folder can be given.
 */
#include "FileUtil.h"

#include "common/Md5.h"

#include <shellapi.h>
#include <shlobj.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

const int kMaxPathChars = 260;

// Gives the argument after the first matching switch, compared with case and led by a dash or a
// slash. An absent switch and one without a value both give empty text; only found tells them
// apart. The next argument is taken as it stands, even if it looks like a switch.
CString ArgAfterSwitch(const tagRawArgs& args, const wchar_t* name, bool* found)
{
    if (found)
        *found = false;
    for (int i = 1; i < args.argc; ++i)
    {
        const wchar_t* a = args.argv[i];
        if (!a || (a[0] != L'-' && a[0] != L'/') || wcscmp(a + 1, name) != 0)
            continue;
        if (found)
            *found = true;
        return i + 1 < args.argc && args.argv[i + 1] ? CString(args.argv[i + 1]) : CString();
    }
    return CString();
}

bool FolderExists(const wchar_t* path)
{
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsHex(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// Expects a character IsHex has accepted; what is neither a digit nor a to f is taken as a
// capital.
int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return c - L'A' + 10;
}

// Padding and unknown characters count as 0; Base64Decode counts the padding itself.
int Base64Value(wchar_t c)
{
    if (c >= L'A' && c <= L'Z')
        return c - L'A';
    if (c >= L'a' && c <= L'z')
        return c - L'a' + 26;
    if (c >= L'0' && c <= L'9')
        return c - L'0' + 52;
    if (c == L'+')
        return 62;
    if (c == L'/')
        return 63;
    return 0;
}

// Empty text stays empty, so a failed lookup does not turn into a lone backslash, which would mean
// the root of the drive.
CString AppendBackslash(const CString& path)
{
    CString result = path;
    int n = result.GetLength();
    if (n > 0 && result[n - 1] != L'\\')
        result += L'\\';
    return result;
}

CString FullPath(const CString& path)
{
    wchar_t buffer[MAX_PATH * 4];
    DWORD n = GetFullPathNameW(path, MAX_PATH * 4, buffer, nullptr);
    // For a buffer that is too small the call returns the size it needs, so a large n is a failure
    // too.
    if (n == 0 || n >= MAX_PATH * 4)
        return CString();
    return CString(buffer);
}

// Adds "%s=%s\r\n" to the [Rename] section of wininit.ini (UTF-16 text).
BOOL AddWininitRename(const wchar_t* target, const wchar_t* existing)
{
    wchar_t windows[MAX_PATH];
    UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return FALSE;
    std::wstring path = windows;
    if (path.empty() || path.back() != L'\\')
        path += L'\\';
    path += L"wininit.ini";

    // Share mode 0 keeps other programs out between the read and the rewrite.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD size = GetFileSize(file, nullptr);
    std::wstring text;
    if (size != INVALID_FILE_SIZE && size >= sizeof(wchar_t))
    {
        text.resize(size / sizeof(wchar_t));
        DWORD read = 0;
        if (!ReadFile(file, &text[0], DWORD(text.size() * sizeof(wchar_t)), &read, nullptr) ||
            read != text.size() * sizeof(wchar_t))
        {
            CloseHandle(file);
            return FALSE;
        }
    }

    // The new name stands before the equals sign and the existing file after it, the reverse of
    // the order MoveFileExW takes.
    std::wstring line = std::wstring(target) + L"=" + existing + L"\r\n";
    const std::wstring header = L"[Rename]\r\n";
    size_t section = text.find(header);
    if (section == std::wstring::npos)
    {
        text += header;
        text += line;
    }
    else
    {
        size_t next = std::wstring::npos;
        // Goes line by line after the header. A bracket at the start of a line opens the next
        // section, and the entry must go in before it; if there is none, the entry goes at the end
        // of the text.
        for (size_t pos = section + header.size(); pos < text.size();)
        {
            if (text[pos] == L'[')
            {
                next = pos;
                break;
            }
            size_t eol = text.find(L'\n', pos);
            if (eol == std::wstring::npos)
                break;
            pos = eol + 1;
        }
        if (next == std::wstring::npos)
            text += line;
        else
            text.insert(next, line);
    }

    DWORD written = 0;
    // Reading has moved the file pointer to the end, so it is set back before the whole text is
    // written over the old one.
    BOOL ok = SetFilePointer(file, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
              WriteFile(file, text.data(), DWORD(text.size() * sizeof(wchar_t)), &written, nullptr) &&
              written == text.size() * sizeof(wchar_t) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
}

CString ShortPath(const wchar_t* path)
{
    wchar_t buffer[1025];
    DWORD n = GetShortPathNameW(path, buffer, 1025);
    if (n == 0 || n > 1024)
        return CString();
    return CString(buffer);
}

}  // namespace

// Programs

OSVERSIONINFOW GetWindowsVersion()
{
    // Newer systems report 6.2 to programs whose manifest does not name them; the test for a major
    // version below 6 in RunCommandLine still holds.
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(&version);
#pragma GCC diagnostic pop
    return version;
}

CString QuoteArgument(const wchar_t* value)
{
    CString out = L"\"";
    int backslashes = 0;
    for (const wchar_t* p = value ? value : L""; *p; ++p)
    {
        if (*p == L'\\')
        {
            // Held back, because the number to write depends on whether a quote follows.
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each one is doubled and the quote escaped.
        const int repeat = *p == L'"' ? backslashes * 2 + 1 : backslashes;
        for (int i = 0; i < repeat; ++i)
            out += L'\\';
        out += *p;
        backslashes = 0;
    }
    for (int i = 0; i < backslashes * 2; ++i) // before the closing quote
        out += L'\\';
    out += L'"';
    return out;
}

// Follows the ShellExecute convention: a result above 32 is success, here 33, and smaller ones are
// failures. The line must be writable, as CreateProcessW may change it in place. The process id
// can be 0 even on success, when the shell hands back no process.
int RunCommandLine(wchar_t* commandLine, int showCmd, DWORD* processId)
{
    if (processId)
        *processId = 0;
    if (!commandLine)
        return 0;

    const OSVERSIONINFOW version = GetWindowsVersion();

    // From major version 6 on the shell starts the program, because it can ask the user for
    // elevation, where CreateProcessW just fails for a program that demands it.
    if (version.dwMajorVersion < 6)
    {
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = WORD(showCmd);
        PROCESS_INFORMATION process = {};
        if (CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        {
            if (processId)
                *processId = process.dwProcessId;
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            return 33;
        }
        switch (GetLastError())
        {
        case ERROR_FILE_NOT_FOUND:
            return 2;
        case ERROR_PATH_NOT_FOUND:
            return 3;
        case ERROR_BAD_EXE_FORMAT:
            return 11;
        default:
            return 0;
        }
    }

    // The shell wants program and parameters apart. "C:\a b\x.exe" /s splits at the closing quote,
    // and the parameters keep their leading blank. An unquoted line is taken whole as the program,
    // so a line with arguments needs its program in quotes.
    const wchar_t* p = commandLine;
    while (*p == L' ' || *p == L'\t')
        ++p;
    std::wstring program, parameters;
    if (*p == L'"')
    {
        const wchar_t* end = wcschr(p + 1, L'"');
        if (!end)
            return 0;
        program.assign(p + 1, end);
        parameters = end + 1;
    }
    else
        program = p;

    SHELLEXECUTEINFOW execute = {};
    execute.cbSize = sizeof(execute);
    // The process handle is requested for the id and therefore has to be closed below, which does
    // not end the process. Error boxes are suppressed; the caller learns of a failure from the
    // result.
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    execute.lpVerb = L"open";
    execute.lpFile = program.c_str();
    execute.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    execute.nShow = showCmd;
    if (!ShellExecuteExW(&execute) || reinterpret_cast<INT_PTR>(execute.hInstApp) <= 32)
        return 0;
    if (execute.hProcess)
    {
        if (processId)
            *processId = GetProcessId(execute.hProcess);
        CloseHandle(execute.hProcess);
    }
    return 33;
}

tagRawArgs GetProcessArgs()
{
    // Parsed once and kept for the life of the process, so the pointers handed out stay valid.
    // s_argc must come first, as initialising s_argv fills it. If parsing fails, argc is 0 and
    // loops over the arguments do not run.
    static int s_argc = 0;
    static wchar_t** s_argv = CommandLineToArgvW(GetCommandLineW(), &s_argc);
    tagRawArgs args = {s_argv ? s_argc : 0, s_argv};
    return args;
}

// Folders

CString GetModulePath()
{
    wchar_t buffer[kMaxPathChars + 1];
    DWORD n = GetModuleFileNameW(nullptr, buffer, kMaxPathChars + 1);
    // A path too long for the buffer is cut and reported with the full buffer size, 261; it is
    // refused rather than used cut.
    if (n == 0 || n > kMaxPathChars)
        return CString();
    buffer[n] = 0;
    return CString(buffer);
}

CString GetModuleFolder()
{
    CString path = GetModulePath();
    int slash = path.ReverseFind(L'\\');
    if (path.IsEmpty() || slash < 0)
        return CString(L".\\");
    return path.Left(slash + 1);
}

CString GetParentFolder(const CString& path)
{
    CString text = path;
    int n = text.GetLength();
    while (n > 0 && text[n - 1] == L'\\')
        --n;
    text = text.Left(n);
    int slash = text.ReverseFind(L'\\');
    if (slash < 0)
        return CString();
    return text.Left(slash + 1);
}

CString GetClientFolder()
{
    // The inner call drops the file name and the outer one the folder: C:\App\Bin\x.exe gives
    // C:\App\.
    return GetParentFolder(GetParentFolder(GetModulePath()));
}

CString GetAppDataFolder()
{
    wchar_t buffer[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return CString(L".\\");
    return AppendBackslash(CString(buffer));
}

CString GetSystemFolder()
{
    wchar_t buffer[kMaxPathChars + 1];
    const UINT n = GetSystemDirectoryW(buffer, kMaxPathChars + 1);
    if (n == 0 || n > kMaxPathChars)
        return CString();
    return AppendBackslash(CString(buffer, int(n)));
}

// A full path bypasses the library search order, so a file of the same name in the program's or
// the current folder is not picked up.
HMODULE LoadSystemLibrary(LPCWSTR name)
{
    const CString folder = GetSystemFolder();
    if (folder.IsEmpty() || !name || !*name)
        return nullptr;
    return LoadLibraryW(folder + name);
}

HMODULE LoadProgramLibrary(LPCWSTR name)
{
    // A bare name cannot lead out of the program's folder through separators or a drive.
    if (!name || !*name || !IsBareFileName(CString(name)))
        return nullptr;
    return LoadLibraryW(GetModuleFolder() + name);
}

CString GetTempFolder()
{
    wchar_t buffer[kMaxPathChars + 1];
    DWORD n = GetTempPathW(kMaxPathChars + 1, buffer);
    if (n > 0 && n <= kMaxPathChars)
    {
        CString temp = AppendBackslash(CString(buffer));
        // A temporary folder that is the program's own folder is passed over, and the fixed
        // folders below serve instead.
        if (temp.CompareNoCase(GetModuleFolder()) != 0)
            return temp;
    }
    // CreateDirectoryW also fails when the folder is already there, hence the second test.
    if (CreateDirectoryW(L"c:\\temp", nullptr) || FolderExists(L"c:\\temp"))
        return CString(L"c:\\temp\\");
    return CString(L"c:\\");
}

BOOL CreateDirectoriesForPath(const CString& path)
{
    const int n = path.GetLength();
    for (int i = 0; i < n; ++i)
    {
        if (path[i] != L'\\' || i == 0)
            continue;
        CString prefix = path.Left(i);
        if (prefix[prefix.GetLength() - 1] == L'\\' || FolderExists(prefix))
            continue;
        // The second test accepts a folder that someone else created since the first.
        if (!CreateDirectoryW(prefix, nullptr) && !FolderExists(prefix))
            return FALSE;
    }
    return TRUE;
}

// The path needs a closing backslash, or its last folder is not created.
BOOL EnsureFolders(const CString& path)
{
    return CreateDirectoriesForPath(path);
}

CString GetPathFlag(const tagRawArgs& args)
{
    return ArgAfterSwitch(args, L"PathFlag", nullptr);
}

CString GetPathFlag()
{
    return GetPathFlag(GetProcessArgs());
}

BOOL HasPathHash(const tagRawArgs& args)
{
    // The switch counts wherever it stands, also as the last argument: the command-line parser
    // treats it as a switch without a value, and both must agree on the folder.
    bool found = false;
    ArgAfterSwitch(args, L"PathHash", &found);
    return found ? TRUE : FALSE;
}

BOOL HasPathHash()
{
    return HasPathHash(GetProcessArgs());
}

// A product switch on the command line wins over what is on disk, and of several the first counts.
// Without one, the client program decides, and Gz is the answer when it is not found.
CString DetectProductName(const tagRawArgs& args)
{
    for (int i = 1; i < args.argc; ++i)
    {
        const wchar_t* a = args.argv[i];
        if (a && (a[0] == L'-' || a[0] == L'/') && (wcscmp(a + 1, L"Nq") == 0 || wcscmp(a + 1, L"Gz") == 0))
            return CString(a + 1);
    }
    CString client = GetClientFolder() + L"Bin\\Nq.exe";
    DWORD attributes = GetFileAttributesW(client);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return CString(L"Nq");
    return CString(L"Gz");
}

CString DetectProductName()
{
    return DetectProductName(GetProcessArgs());
}

// Hashes the folder's UTF-16 text exactly as spelled, so the name depends on case and on the
// closing backslash.
CString GetPathHashText()
{
    CString folder = GetModuleFolder();
    BYTE digest[16];
    MD5Digest(static_cast<LPCWSTR>(folder), unsigned(folder.GetLength() * sizeof(wchar_t)), digest);
    return EncodeBase48(digest, 16);
}

// Only a PathFlag of 1 lets the detected product choose the folder; any other value, or none,
// gives the Nq folder. PathHash adds one more level, so programs run from different folders get
// different roots.
CString GetUpdateRootDirectory(const tagRawArgs& args)
{
    CString root;
    if (GetPathFlag(args) != L"1")
        root = GetAppDataFolder() + L"Oskarn\\Nq\\" + L"AUTemp\\";
    else
        root = GetAppDataFolder() + L"Oskarn\\" + DetectProductName(args) + L"\\" + L"AUTemp\\";
    if (HasPathHash(args))
        root += GetPathHashText() + L"\\";
    return root;
}

CString GetUpdateRootDirectory()
{
    return GetUpdateRootDirectory(GetProcessArgs());
}

// Steps back over what GetUpdateRootDirectory added: one level for AUTemp and a second for the
// hash folder. The hash level is recognised in the path itself.
CString GetUpdateBaseDirectory(const tagRawArgs& args)
{
    CString root = GetUpdateRootDirectory(args);
    CString base = GetParentFolder(root);
    if (root.Find(GetPathHashText()) >= 0)
        base = GetParentFolder(base);
    return base;
}

CString GetUpdateBaseDirectory()
{
    return GetUpdateBaseDirectory(GetProcessArgs());
}

// In both cases DR lies beside AUTemp and above the hash level, so PathHash does not change the
// report folder.
CString GetReportDirectory(const tagRawArgs& args)
{
    if (GetPathFlag(args) != L"1")
        return GetAppDataFolder() + L"Oskarn\\Nq\\DR\\";
    return GetUpdateBaseDirectory(args) + L"DR\\";
}

CString GetReportDirectory()
{
    return GetReportDirectory(GetProcessArgs());
}

// Path safety

BOOL IsBracedGuid(const CString& text)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.GetLength() != 38 || text[0] != L'{' || text[37] != L'}')
        return FALSE;
    for (int i = 1; i < 37; ++i)
    {
        // The opening brace is at 0, so groups of 8, 4, 4 and 4 digits put the dashes at 9, 14, 19
        // and 24.
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != L'-' : !IsHex(text[i]))
            return FALSE;
    }
    return TRUE;
}

BOOL IsBareFileName(const CString& name)
{
    const int n = name.GetLength();
    if (n == 0 || n > 255 || name == L"." || name == L"..")
        return FALSE;
    for (int i = 0; i < n; ++i)
    {
        // The colon is refused because it marks a drive or a named stream; the others are
        // separators, wildcards or characters file names may not hold.
        wchar_t c = name[i];
        if (c < 32 || c == L'\\' || c == L'/' || c == L':' || c == L'*' || c == L'?' || c == L'"' || c == L'<' ||
            c == L'>' || c == L'|')
            return FALSE;
    }
    // Trailing dots and blanks are dropped by the file system and could name another file.
    wchar_t last = name[n - 1];
    return last != L'.' && last != L' ';
}

// Compares texts only, so neither path has to exist. Both are made absolute first, which resolves
// any ".." parts. The folder's closing backslash keeps C:\AB\x from counting as inside C:\A, and
// the folder itself does not count as inside.
BOOL IsPathInsideFolder(const CString& path, const CString& folder)
{
    if (path.IsEmpty() || folder.IsEmpty())
        return FALSE;
    CString fullPath = FullPath(path);
    CString fullFolder = AppendBackslash(FullPath(folder));
    // A failed FullPath leaves the folder empty, which would otherwise match as the start of any
    // path.
    if (fullPath.IsEmpty() || fullFolder.GetLength() < 2)
        return FALSE;
    int n = fullFolder.GetLength();
    if (fullPath.GetLength() <= n)
        return FALSE;
    return fullPath.Left(n).CompareNoCase(fullFolder) == 0 ? TRUE : FALSE;
}

// Files

BOOL IsFileReadable(const CString& path)
{
    // Opening the file tests access as well as existence. Sharing for writing lets a file pass
    // that another program is writing; a folder fails, as it cannot be opened with these flags.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(file);
    return TRUE;
}

// 0xFFFFFFFF reports a failure. When the file is missing or cannot be opened, high is not touched,
// so the result has to be looked at first.
DWORD GetFileSize32(const CString& path, DWORD* high)
{
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return 0xFFFFFFFF;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0xFFFFFFFF;
    DWORD size = GetFileSize(file, high);
    CloseHandle(file);
    return size;
}

BOOL CopyFileForce(const CString& source, const CString& target)
{
    if (CopyFileW(source, target, FALSE))
        return TRUE;
    // CopyFileW does not overwrite a read-only or hidden target. These attributes are removed and
    // the copy tried once more; if none of them is set, the failure has another cause and a retry
    // would not help.
    const DWORD sticky = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    DWORD attributes = GetFileAttributesW(target);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & sticky))
        return FALSE;
    SetFileAttributesW(target, attributes & ~sticky);
    return CopyFileW(source, target, FALSE);
}

// A null newName means deletion. When the system refuses the delayed move, as Windows versions
// without it do, the request goes into wininit.ini, which those versions process at startup.
BOOL ReplaceOnReboot(const wchar_t* existing, const wchar_t* newName)
{
    if (!existing)
        return FALSE;
    if (MoveFileExW(existing, newName, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING))
        return TRUE;

    CString target;
    // In wininit.ini a rename to NUL deletes the file.
    if (!newName)
        target = L"NUL";
    else
    {
        // Only an existing file has a short path, so an empty target is created first. CREATE_NEW
        // leaves a file that is already there untouched, and its failure is therefore ignored.
        HANDLE file = CreateFileW(newName, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        target = ShortPath(newName);
        if (target.IsEmpty())
            return FALSE;
    }
    CString source = ShortPath(existing);
    if (source.IsEmpty())
        return FALSE;
    return AddWininitRename(target, source);
}

BOOL DeleteOnReboot(const wchar_t* path)
{
    return ReplaceOnReboot(path, nullptr);
}

BOOL ComputeFileMD5(const CString& path, BYTE out[16])
{
    // After a failure the caller finds zeros and not an old digest.
    memset(out, 0, 16);
    // Sharing for reading only keeps the file from being changed while it is hashed.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    tagMD5Context context;
    MD5Init(&context);
    // Large reads: each is a call into the system.
    const DWORD kBlock = 1024 * 1024;
    // On the heap, as a block of this size could exhaust a thread's default stack.
    std::vector<BYTE> block(kBlock);
    DWORD read = 0;
    BOOL ok = TRUE;
    for (;;)
    {
        if (!ReadFile(file, block.data(), kBlock, &read, nullptr))
        {
            ok = FALSE;
            break;
        }
        // A successful read of no bytes marks the end of the file; an empty file thus gives the
        // MD5 of no data.
        if (read == 0)
            break;
        MD5Update(&context, block.data(), read);
    }
    CloseHandle(file);
    if (!ok)
        return FALSE;
    MD5Final(out, &context);
    return TRUE;
}

BOOL FileMatchesMD5(const CString& path, const BYTE digest[16])
{
    BYTE actual[16];
    return ComputeFileMD5(path, actual) && memcmp(actual, digest, 16) == 0;
}

// Gives 0 when the file cannot be read, 1 when the digest differs and 2 when it matches;
// FileMatchesMD5 returns FALSE for the first two alike.
int CheckFileHash(const CString& path, const BYTE digest[16])
{
    BYTE actual[16];
    if (!ComputeFileMD5(path, actual))
        return 0;
    return memcmp(actual, digest, 16) == 0 ? 2 : 1;
}

// The text is lowered before hashing, so spellings that differ only in case share one name: the
// prefix and 32 hex digits.
CString MakeHashedName(const CString& prefix, const CString& text)
{
    CString lower = text;
    lower.MakeLower();
    BYTE digest[16];
    MD5Digest(static_cast<LPCWSTR>(lower), unsigned(lower.GetLength() * sizeof(wchar_t)), digest);
    wchar_t hex[33];
    Md5ToHex(digest, hex);
    // Md5ToHex writes its 32 digits without a terminator.
    hex[32] = 0;
    return prefix + hex;
}

// Text

BOOL BytesToHex(const BYTE* data, unsigned len, wchar_t* out)
{
    // Empty input counts as a failure. The output takes two characters per byte and no terminator,
    // so the caller provides both the room and the ending.
    if (len == 0 || !data || !out)
        return FALSE;
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    for (unsigned i = 0; i < len; ++i)
    {
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 15];
    }
    return TRUE;
}

BOOL Md5ToHex(const BYTE digest[16], wchar_t* out)
{
    return BytesToHex(digest, 16, out);
}

BOOL BytesToHexString(const BYTE* data, int len, CString& out)
{
    if (len <= 0 || !data)
        return FALSE;
    // The extra zeroed element ends the text.
    std::vector<wchar_t> buffer(size_t(len) * 2 + 1, 0);
    if (!BytesToHex(data, unsigned(len), buffer.data()))
        return FALSE;
    out = buffer.data();
    return TRUE;
}

BOOL HexToBytes(const wchar_t* text, unsigned count, BYTE* out)
{
    if (!text || !out || count == 0 || count % 2 != 0)
        return FALSE;
    // Every character is checked before anything is written, so a failure leaves out unchanged.
    for (unsigned i = 0; i < count; ++i)
        if (!IsHex(text[i]))
            return FALSE;
    for (unsigned i = 0; i < count; i += 2)
        out[i / 2] = BYTE((HexValue(text[i]) << 4) | HexValue(text[i + 1]));
    return TRUE;
}

int Base64Decode(const CString& text, BYTE* out, int outSize)
{
    const int length = text.GetLength();
    // A size of 0 asks for the room needed and out is ignored. The answer is an upper bound: 8
    // characters give 9, though they hold 6 bytes at most.
    if (outSize == 0)
        return length / 4 * 3 + 3;
    if (!out || outSize < 0)
        return 0;
    int written = 0;
    int pads = 0;
    // Only whole groups of four are decoded; leftover characters at the end are ignored.
    for (int group = 0; group + 4 <= length; group += 4)
    {
        DWORD bits = 0;
        for (int i = 0; i < 4; ++i)
        {
            wchar_t c = text[group + i];
            if (c == L'=')
                ++pads;
            bits = (bits << 6) | DWORD(Base64Value(c));
        }
        // Each padding character takes one byte away: TQ== has two, so only the first byte, 77, is
        // kept.
        int bytes = 3 - pads;
        if (bytes < 0)
            bytes = 0;
        // Returns 0 if the result does not fit, though earlier groups may already be in out.
        if (written + bytes > outSize)
            return 0;
        const BYTE decoded[3] = {BYTE(bits >> 16), BYTE(bits >> 8), BYTE(bits)};
        for (int i = 0; i < bytes; ++i)
            out[written++] = decoded[i];
    }
    return written;
}

int ToWide(wchar_t* out, const char* text, int outChars)
{
    if (!text)
        return 0;
    // With a length of 0 the system call would report the size needed and not convert, which would
    // look like success. A null out asks for that size on purpose; it includes the terminator.
    if (out && outChars == 0)
        return 0;
    return MultiByteToWideChar(CP_ACP, 0, text, -1, out, out ? outChars : 0);
}

// Writes 16 bytes as a number in base 48, always 23 digits long and the least significant first.
// 23 digits suffice because 48^23 is more than 2^128.
CString EncodeBase48(const BYTE* data, unsigned len)
{
    if (!data || len != 16)
        return CString();
    // The 48 characters are all allowed in Windows file names, and the letters have one case
    // because those names ignore case.
    static const wchar_t kAlphabet[] = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ~@$%`(){}[]_";
    // The 128-bit little-endian number as four 32-bit limbs, most significant first.
    DWORD limbs[4];
    for (int i = 0; i < 4; ++i)
    {
        const BYTE* p = data + (3 - i) * 4;
        limbs[i] = DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
    }
    wchar_t digits[24];
    int count = 0;
    for (;;)
    {
        unsigned long long remainder = 0;
        bool zero = true;
        // One long division by 48 from the top limb down. The remainder stays below 48, so each
        // quotient fits in 32 bits.
        for (int i = 0; i < 4; ++i)
        {
            unsigned long long current = (remainder << 32) | limbs[i];
            limbs[i] = DWORD(current / 48);
            remainder = current % 48;
            if (limbs[i])
                zero = false;
        }
        // The number 100 is 2 * 48 + 4, so it gives 4, then 2, and the loop after this one adds 21
        // zeros.
        digits[count++] = kAlphabet[remainder];
        if (zero || count == 23)
            break;
    }
    while (count < 23)
        digits[count++] = L'0';
    digits[23] = 0;
    return CString(digits);
}
