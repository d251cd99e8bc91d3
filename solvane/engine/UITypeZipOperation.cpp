/*
 * Turns a posted unzip result back into a typed call: the message number is checked first, then
 * the payload block, and only then does the int reach the target's callback.
 */
#include "UITypeZipOperation.h"

#include "UnZipOperation.h"

IMPLEMENT_DYNCREATE(CUITypeZipOperation, CUIInterfaceTypeInterface)

namespace {
const int kHandled = 100;
const int kBadPayload = 102;
const int kUnknownMessage = 103;
}

int CUITypeZipOperation::DispatchUIMessage(UINT message, void* target, void* payload)
{
    if (message != UIMSG_UNZIP_FINISHED)
        return kUnknownMessage;
    if (!payload || IsBadReadPtr(payload, sizeof(int)) || IsBadWritePtr(payload, sizeof(int)))
        return kBadPayload;
    static_cast<CZipOperationUIInterface*>(target)->OnUnZipFinished(*static_cast<int*>(payload));
    return kHandled;
}
