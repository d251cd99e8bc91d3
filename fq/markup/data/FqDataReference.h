// References to data-provider values (source.path) and the text of a value, shared by the data-source
// manager and the data setter.
#pragma once

#include <windows.h>

#include "jv/JvData.h"
#include "jv/JvString.h"
#include "FqData.h"

// Splits at the first "."; false when there is none or it is the first character. path may be empty.
bool FqSplitDataReference(LPCWSTR reference, CJvStringW &source, CJvStringW &path);

// The text of the value under name: a string as it is, an int as "%d", a DWORD as "%u". Any other type
// (or none) gives "error!" and E_FAIL.
HRESULT FqDataValueText(IJvData *node, LPCWSTR name, CJvStringW &text);

// The value at path in the provider's data, copied into destination under field. E_FAIL when the
// provider gives no data (what a failing provider wrote is not touched) or the path copies nothing.
HRESULT FqCopyProviderField(IFqDataProvider *provider, LPCWSTR path, LPCWSTR field, IJvData *destination);

// The field name under which a referenced value is copied to compute its text.
extern const wchar_t kFqDataTempField[];
