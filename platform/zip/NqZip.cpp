// Exports of NqZip.dll (see include/zip/NqZip.h).
#include "zip/NqZip.h"

#include "ZipExtractor.h"
#include "ZipWriter.h"

#include <new>
#include <string>

namespace
{

// One result per thread, so that concurrent calls do not overwrite each other's code. A success
// overwrites it too, with NQZIP_E_NONE.
thread_local int t_lastError = NQZIP_E_NONE;

bool FromAnsi(const char* p, std::wstring* out)
{
    if (!p || !*p)
        return false;
    // With length -1 the count includes the terminating null: "abc" gives 4 and the buffer is cut
    // back to 3 at the end. A count of 1 would be an empty text.
    int n = MultiByteToWideChar(CP_ACP, 0, p, -1, nullptr, 0);
    if (n <= 1)
        return false;
    out->resize(size_t(n));
    MultiByteToWideChar(CP_ACP, 0, p, -1, &(*out)[0], n);
    out->resize(size_t(n - 1));
    return true;
}

int Finish(int code)
{
    t_lastError = code;
    return code == NQZIP_E_NONE ? 1 : 0;
}

int DoUnzip(const std::wstring& archive, const std::wstring& target, unsigned long long maxBytes = 0)
{
    try
    {
        // The extractor lives inside the try block, so on bad_alloc its destructor rolls back
        // before the handler runs, and that exception does not cross the C interface.
        CZipExtractor x;
        return Finish(x.Unzip(archive, target, maxBytes));
    }
    catch (const std::bad_alloc&)
    {
        return Finish(NQZIP_E_MEMORY);
    }
}

int DoZip(const std::wstring& source, const std::wstring& archive)
{
    try
    {
        CZipWriter w;
        return Finish(w.Zip(source, archive));
    }
    catch (const std::bad_alloc&)
    {
        return Finish(NQZIP_E_MEMORY);
    }
}

} // namespace

extern "C"
{

    int WINAPI UnzipW(const wchar_t* archive, const wchar_t* target)
    {
        if (!archive || !*archive || !target || !*target)
            return Finish(NQZIP_E_ARGUMENT);
        return DoUnzip(archive, target);
    }

    int WINAPI UnzipBoundedW(const wchar_t* archive, const wchar_t* target, unsigned long long maxBytes)
    {
        // DoUnzip takes 0 as no bound, so a bounded call with 0 is refused instead of running
        // unbounded.
        if (!archive || !*archive || !target || !*target || maxBytes == 0)
            return Finish(NQZIP_E_ARGUMENT);
        return DoUnzip(archive, target, maxBytes);
    }

    int WINAPI ZipW(const wchar_t* source, const wchar_t* archive)
    {
        if (!source || !*source || !archive || !*archive)
            return Finish(NQZIP_E_ARGUMENT);
        return DoZip(source, archive);
    }

    int WINAPI Unzip(const char* archive, const char* target)
    {
        std::wstring a, t;
        if (!FromAnsi(archive, &a) || !FromAnsi(target, &t))
            return Finish(NQZIP_E_ARGUMENT);
        return DoUnzip(a, t);
    }

    int WINAPI Zip(const char* source, const char* archive)
    {
        std::wstring s, a;
        if (!FromAnsi(source, &s) || !FromAnsi(archive, &a))
            return Finish(NQZIP_E_ARGUMENT);
        return DoZip(s, a);
    }

    int WINAPI NqZipGetLastError(void)
    {
        // Reading does not reset the code; it stands until the next zip or unzip call on the same
        // thread.
        return t_lastError;
    }

} // extern "C"
