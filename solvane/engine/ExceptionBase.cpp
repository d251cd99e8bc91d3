#include "ExceptionBase.h"

namespace {
wchar_t g_errorText[512];
}

CExceptionBase::CExceptionBase(const wchar_t* where, DWORD code) : m_where(where ? where : L""), m_code(code) {}

const wchar_t* CExceptionBase::GetErrorText() const
{
    // A code without a message is looked up again with the code the failed lookup reported. The
    // number of lookups is bounded and a repeated code stops at once: a lookup that keeps failing
    // must not spin.
    DWORD code = m_code;
    g_errorText[0] = 0;
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                 MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), g_errorText, 511, nullptr);
        if (n > 0)
        {
            g_errorText[n < 511 ? n : 510] = 0;
            return g_errorText;
        }
        DWORD next = GetLastError();
        if (next == code || next == ERROR_SUCCESS)
            break;
        code = next;
    }
    g_errorText[0] = 0;
    return g_errorText;
}
