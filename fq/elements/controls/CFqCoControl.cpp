#include "CFqCoControl.h"

#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoControl, IFqControl);

CFqControl *FqControlImpl(IUnknown *control)
{
    // Every control COM object of ours embeds a CFqControl (or a class derived from it) as its frame.
    IFqControl *asControl = nullptr;
    if (!control || FAILED(control->QueryInterface(IID_IFqControl, reinterpret_cast<void **>(&asControl))))
        return nullptr;
    asControl->Release();
    return static_cast<CFqControl *>(FqFrameImpl(control));
}
