// The UI proxy's handler of the unzip result: hands 0xAB03 to the sender's CZipOperationUIInterface.
#pragma once

#include "UIProxy.h"

class CUITypeZipOperation : public CUIInterfaceTypeInterface
{
    DECLARE_DYNCREATE(CUITypeZipOperation)
public:
    BOOL IsValidTarget(void* target) override { return target != nullptr; }
    // 103 for another message, 102 for a payload that is not a 4-byte block, else 100.
    int DispatchUIMessage(UINT message, void* target, void* payload) override;
};
