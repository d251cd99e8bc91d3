// Files of the platform's virtual file system as streams of the image library.
#pragma once

#include <windows.h>

#include "fq/FqApi.h"
#include "jv/JvString.h"
#include "mirrane/image/CxFile.h"

namespace Util {
namespace Fq {

// A stream over the file (a plain path is taken as under "OSRoot:"), opened with FS::CreateFileW's
// mode; *out gets it (free it with delete, which the image library's allocator serves), or null when
// the path is empty or the file does not open (logged).
FQ_API void CreatexFile(CxFile **out, const CJvStringW &path, DWORD mode);

} // namespace Fq
} // namespace Util
