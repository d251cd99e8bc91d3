// Shared pieces of the markup tests: the type-definition service loaded with the shipped documents,
// GUID text, files under a scratch folder.
#pragma once

#include <windows.h>

#include <string>

#include "atl/ComPtr.h"
#include "jv/JvString.h"
#include "fq/FqObjectApi.h"
#include "FqMarkupServices.h"

#include <initializer_list>

#include "ShippedTypedefs.h"

// The folder of the test program, with a trailing backslash.
std::wstring ProgramFolder();

// "XXXXXXXX-XXXX-..." without braces.
std::wstring GuidText(REFGUID guid);

// Writes UTF-8 text to a file (folders made); FALSE on failure.
BOOL WriteTextFile(const std::wstring &path, const std::string &text);

#include "LogCapture.h"

// Markup files in a scratch folder, log lines readable, the shipped typedefs reachable through Fq, and
// core-bound services of a core of the test's own (fresh caches per test).
class MarkupFixture : public LogCapture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the file under the scratch folder and returns its full path.
    std::wstring Write(const std::wstring &name, const std::string &text);
    std::wstring Path(const std::wstring &name) const { return m_folder + name; }
    // A service of this test's core.
    template <class T> atl::CComPtr<T> Service(REFGUID id)
    {
        atl::CComPtr<T> service;
        Util::Fq::GetService(id, m_core.c_str(), reinterpret_cast<void **>(&service));
        return service;
    }
    // TRUE when a log line's text holds every one of the parts.
    bool Logged(std::initializer_list<std::wstring> parts);

    std::wstring m_folder;
    std::wstring m_core;
};

// The shipped typedefs, made reachable through Fq once for the whole program.
void ProvideShippedTypedefs();
