// Shared pieces of the markup tests: the type-definition service loaded with the shipped documents,
// GUID text, files under a scratch folder.
#pragma once

#include <windows.h>

#include <string>

#include "atl/ComPtr.h"
#include "jv/JvString.h"
#include "FqMarkupServices.h"

// A new type-definition service that has read the typedef documents beside the test program.
atl::CComPtr<IFqTypedefMgr> LoadShippedTypedefs();

// The folder of the test program, with a trailing backslash.
std::wstring ProgramFolder();

// "XXXXXXXX-XXXX-..." without braces.
std::wstring GuidText(REFGUID guid);

// Writes UTF-8 text to a file (folders made); FALSE on failure.
BOOL WriteTextFile(const std::wstring &path, const std::string &text);
