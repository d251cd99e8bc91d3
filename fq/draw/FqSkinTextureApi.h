// What textures need of the skin manager: the skin-change listener registration and the current
// skin's replacement for an image path. Both go through the skin manager service
// ({C8F782ED-C100-411F-B936-C02D6A432587}); without that service nothing is replaced and the
// registration fails.
#pragma once

#include <windows.h>

#include "jv/JvString.h"

#include "fq/FqApi.h"
#include "FqDraw.h"

namespace Util {
namespace Fq {

// The skin manager's AddListener / RemoveListener: E_FAIL for NULL or without a skin manager.
FQ_API HRESULT AddSkinChangeListener(IFqSkinChangeListener *listener);
FQ_API HRESULT DelSkinChangeListener(IFqSkinChangeListener *listener);

} // namespace Fq
} // namespace Util

// TRUE and *out = the replacement path when the current skin replaces the image; FALSE, *out
// untouched, otherwise.
BOOL FqGetReplaceTexture(LPCWSTR path, CJvStringW *out);
