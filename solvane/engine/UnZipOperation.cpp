/*
 * Works through a queue of archives on a worker thread. The caller fills the queue with AddPair
 * and sets a callback or a window before Start, which registers the sender with the UI proxy and
 * then launches Run. Run resolves the library's exports, takes pairs off the head until one fails
 * or a stop is asked for, frees the library and reports one result for the whole list. Archives,
 * targets and bounds sit in three parallel lists, so they must grow and shrink together.
 */
#include "UnZipOperation.h"

#include "EngineLog.h"
#include "FileUtil.h"
#include "UIProxy.h"
#include "UITypeZipOperation.h"

#include "zip/NqZip.h"

namespace {
#define ZIPLOG(...) LogWrite(L"UnZipOperation.cpp", __LINE__, L"CUnZipOperation", 3, L"AutoUpdate", __VA_ARGS__)
}

const wchar_t CUnZipOperation::kZipLibrary[] = L"NqZip.dll";

CUnZipOperation::CUnZipOperation()
    : m_window(nullptr), m_callback(nullptr), m_registered(FALSE), m_library(nullptr), m_zip(nullptr),
      m_unzip(nullptr)
{
}

CUnZipOperation::~CUnZipOperation()
{
    Stop();
    // A result still queued in the proxy finds no target once this object and its callback are gone.
    if (m_registered)
    {
        if (CUIProxy* proxy = CUIProxy::GetInstance())
            proxy->SetHandler(this, nullptr);
    }
}

void CUnZipOperation::ClearPairs()
{
    m_archives.RemoveAll();
    m_targets.RemoveAll();
    m_bounds.clear();
}

void CUnZipOperation::AddPair(const CString& archive, const CString& target, ULONGLONG maxUnpackedBytes)
{
    m_archives.AddTail(archive);
    m_targets.AddTail(target);
    m_bounds.push_back(maxUnpackedBytes);
}

BOOL CUnZipOperation::Start()
{
    if (!m_callback && !m_window)
        return FALSE;
    CUIProxy* proxy = CUIProxy::GetInstance();
    // The sender and its handler are in place before the thread starts, because Run can finish and
    // post at once, for example when the library is missing.
    if (!proxy || !proxy->RegisterSender(RUNTIME_CLASS(CUITypeZipOperation), this) ||
        !proxy->SetHandler(this, m_callback))
        return FALSE;
    m_registered = TRUE;
    return CThreadModel::Start();
}

BOOL CUnZipOperation::Stop() { return CThreadModel::Stop(kStopWaitMs); }

CStringA CUnZipOperation::ToAnsi(const CString& text)
{
    CStringA out;
    // The first call only measures. With an explicit length no terminator is counted, so the same
    // number goes to ReleaseBuffer; empty text measures 0 and returns early.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return out;
    char* buffer = out.GetBuffer(bytes);
    WideCharToMultiByte(CP_ACP, 0, text.GetString(), text.GetLength(), buffer, bytes, nullptr, nullptr);
    out.ReleaseBuffer(bytes);
    return out;
}

int CUnZipOperation::ZipFile(const CString& source, const CString& target)
{
    if (!m_zip)
        return 0;
    return m_zip(ToAnsi(source).GetString(), ToAnsi(target).GetString());
}

int CUnZipOperation::Run()
{
    // Stays failed when the library or one of its two basic exports is missing, so that case is
    // reported like a failed unzip.
    int result = UNZIP_FAILED;
    m_library = LoadProgramLibrary(kZipLibrary);
    m_zip = m_library ? reinterpret_cast<PFNZIPCALL>(GetProcAddress(m_library, "Zip")) : nullptr;
    m_unzip = m_library ? reinterpret_cast<PFNZIPCALL>(GetProcAddress(m_library, "Unzip")) : nullptr;
    const PFNUNZIPBOUNDED unzipBounded =
        m_library ? reinterpret_cast<PFNUNZIPBOUNDED>(GetProcAddress(m_library, "UnzipBoundedW")) : nullptr;
    // Unzip answers only 1 or 0; why it refused is the library's own code, read on this thread.
    const PFN_NQZIP_GETLASTERROR lastError =
        m_library ? reinterpret_cast<PFN_NQZIP_GETLASTERROR>(GetProcAddress(m_library, "NqZipGetLastError"))
                  : nullptr;
    if (m_zip && m_unzip)
    {
        // Set before the loop, so an empty list is reported as UNZIP_OK.
        result = UNZIP_OK;
        while (!m_archives.IsEmpty() && result == UNZIP_OK)
        {
            const CString archive = m_archives.RemoveHead();
            const CString target = m_targets.IsEmpty() ? CString() : m_targets.RemoveHead();
            const ULONGLONG bound = m_bounds.empty() ? 0 : m_bounds.front();
            if (!m_bounds.empty())
                m_bounds.pop_front();
            if (bound != 0 && !unzipBounded)
            {
                // A bound was asked for: a library that cannot keep it does not unpack.
                ZIPLOG(L"the zip library %ls cannot bound an unzip", kZipLibrary);
                result = UNZIP_FAILED;
            }
            else
            {
                // The two exports differ in text type: the unbounded one takes ANSI paths, the
                // bounded one takes the wide strings unchanged.
                result = bound == 0 ? m_unzip(ToAnsi(archive).GetString(), ToAnsi(target).GetString())
                                    : unzipBounded(archive.GetString(), target.GetString(), bound);
                if (result != UNZIP_OK && lastError)
                {
                    const int code = lastError();
                    ZIPLOG(L"unzip of %ls failed (%d): zip library error %d, %ls", archive.GetString(), result,
                           code, NqZipErrorText(code));
                }
                else if (result != UNZIP_OK)
                    ZIPLOG(L"unzip of %ls failed (%d), the zip library gives no reason", archive.GetString(),
                           result);
            }
            // A stop is seen only between pairs, after the current archive is done, and it turns
            // even a successful last pair into a failure.
            if (IsStopRequested())
                result = UNZIP_FAILED;
        }
    }
    else
        ZIPLOG(L"the zip library %ls or its exports are missing", kZipLibrary);
    if (m_library)
        FreeLibrary(m_library);
    m_library = nullptr;
    m_zip = nullptr;
    m_unzip = nullptr;

    // The window gets the result by value in WPARAM, while the proxy below gets a block of
    // sizeof(int), the size DispatchUIMessage checks.
    if (m_window && IsWindow(m_window))
        PostMessageW(m_window, UIMSG_UNZIP_FINISHED, WPARAM(result), 0);
    if (CUIProxy* proxy = CUIProxy::GetInstance())
        proxy->Post(UIMSG_UNZIP_FINISHED, this, &result, sizeof(result));
    return 0;
}
