#include "FqNativeListKit.h"

void FqRegisterCommonControls(DWORD classes)
{
    static DWORD done = 0;
    if ((done & classes) == classes)
        return;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), classes};
    ::InitCommonControlsEx(&controls);
    done |= classes;
}

atl::CComPtr<IJvData> FqNewEventBag()
{
    atl::CComPtr<IJvData> bag;
    Util::Data::CreateJvData(&bag);
    return bag;
}
