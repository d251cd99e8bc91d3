// Reading markup and configuration files into an MSXML DOM.
#pragma once

#include <windows.h>
#include <msxml2.h>

#include "fq/FqApi.h"

namespace Util {
namespace Fq {

// Loads the file through the platform's virtual file system, replaces the platform's special labels
// for coreName (null or empty: the process's platform core) and parses the result again. S_OK with the
// document element (a reference for the caller), or E_FAIL; *out is written only on success. A parse
// error of the converted text is logged under "Assert" with its line and position. Documents carrying a
// DTD are refused: markup never needs one, and entity expansion is a memory bomb.
FQ_API HRESULT LoadXml(LPCWSTR path, LPCWSTR coreName, IXMLDOMNode **out);

} // namespace Fq
} // namespace Util
