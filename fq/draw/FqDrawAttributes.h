// Reading a draw-object-valued attribute ("fill", "background", "foreground") from a metadata node.
#pragma once

#include <windows.h>

#include "jv/JvData.h"

#include "FqDraw.h"

// By the stored value's type: an interface value (10) is asked for IFqDraw; a nested node (11) is built
// into an element tree (Util::Metadata::TransMd2FqElement); a name (16) is looked up in the thread's
// current environment. *out gets a reference. A negative result, *out null, for an absent attribute,
// another type, a failed look-up or an element that is not a draw object.
HRESULT FqReadDrawAttribute(IJvData *node, LPCWSTR name, IFqDraw **out);
