#include "CFqCoWin.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoWin, IFqWin);

CFqWin *FqWinImpl(IUnknown *window)
{
    atl::CComPtr<IFqWin> asWin;
    if (!window || FAILED(asWin.QueryFrom(window)))
        return nullptr;
    // Other objects answer IFqWin too (stand-ins, derived windows): only a CFqWin frame counts.
    return dynamic_cast<CFqWin *>(FqFrameImpl(window));
}
