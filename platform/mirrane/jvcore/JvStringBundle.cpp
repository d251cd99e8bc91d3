// The exported functions of the string bundles and the user language.
#include "mirrane/JvStringBundle.h"

#include "CJvBundleTable.h"

namespace JvStringBundle {

LPCWSTR LoadStringW(LPCWSTR key) { return CJvBundleTable::Instance().Lookup(key); }

} // namespace JvStringBundle

namespace JvI18N {

void SetUserLCID(LCID lcid) { CJvBundleTable::Instance().SetUserLCID(lcid); }

LCID GetUserLCID() { return CJvBundleTable::Instance().UserLCID(); }

HRESULT SetConfigFile(LPCWSTR bundleName, LPCWSTR file) { return CJvBundleTable::Instance().SetConfigFile(bundleName, file); }

} // namespace JvI18N
