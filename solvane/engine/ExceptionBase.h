// The exception the registry wrapper throws: the failing method's text and a Win32 error code.
#pragma once

#include <windows.h>

#include <string>

class CExceptionBase
{
public:
    CExceptionBase(const wchar_t* where, DWORD code);

    const std::wstring& GetWhere() const { return m_where; }
    DWORD GetCode() const { return m_code; }

    // The system's message for the code. The buffer is shared by all exceptions.
    virtual const wchar_t* GetErrorText() const;

private:
    std::wstring m_where;
    DWORD m_code;
};
