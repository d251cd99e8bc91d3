// IFqCalcSizeSupporter of a draw coclass, forwarded to the implementation's CalcSize(width hint,
// height hint, SIZE*). T provides GetImpl().
#pragma once

#include "atl/DispatchImpl.h"

#include "FqFrame.h"
#include "FqProxyLib.h"

template <class T>
class IFqDrawCalcSizeImpl
    : public atl::IDispatchImpl<IFqCalcSizeSupporter, &IID_IFqCalcSizeSupporter, &LIBID_FqProxyLib> {
public:
    STDMETHOD(CalcSize)(int widthHint, int heightHint, SIZE *size) override
    {
        return static_cast<T *>(this)->GetImpl().CalcSize(widthHint, heightHint, size);
    }
};
