// Window regions from texture draw objects.
#pragma once

#include <windows.h>

#include "fq/FqApi.h"
#include "FqDraw.h"

namespace Util {
namespace Fq {

// The texture's region of opaque pixels over (0, 0, width, height), owned by the caller; null for a
// null texture or when it gives none.
FQ_API HRGN CreateTextureRegion(IFqTexture *texture, int width, int height);

} // namespace Fq
} // namespace Util
