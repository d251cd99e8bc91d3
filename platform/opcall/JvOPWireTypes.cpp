/*
 * Decides which VARIANT types may travel, with ScalarSize as the one table that both checks
 * consult.
 */
#include "JvOPWireTypes.h"

namespace JvOPWire {

size_t ScalarSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: case VT_R4: return 4;
    case VT_I8: case VT_UI8: case VT_R8: return 8;
    default: return 0;
    }
}

bool IsCarriedValueType(VARTYPE vt)
{
    return vt == VT_EMPTY || vt == VT_NULL || vt == VT_BSTR || ScalarSize(vt) != 0;
}

bool IsCarriedRefType(VARTYPE vt)
{
    // A plain VT_I4 fails here, while VT_BYREF with VT_I4 passes because its base has size 4.
    if (!(vt & VT_BYREF)) return false;
    VARTYPE base = vt & ~VT_BYREF;
    return base == VT_VARIANT || ScalarSize(base) != 0;
}

} // namespace JvOPWire
