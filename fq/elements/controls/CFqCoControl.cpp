#include "CFqCoControl.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoControl, IFqControl);

CFqControl *FqControlImpl(IUnknown *control)
{
    // Every control COM object of ours embeds a CFqControl (or a class derived from it) as its frame.
    atl::CComPtr<IFqControl> asControl;
    if (!control || FAILED(asControl.QueryFrom(control)))
        return nullptr;
    return static_cast<CFqControl *>(FqFrameImpl(control));
}
