/*
 * Consumes the paint message aimed at the thumb's own frame, so the base class does not receive
 * it; other messages pass through.
 */
#include "CFqSliderDrag.h"

#include "fq/FqFrameMsg.h"

HRESULT CFqSliderDrag::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                      BOOL *continueRoute)
{
    if (record && record->dwMsgId == FQMSG_PAINT && target && atl::IsSameObject(target, GetSelfFrame()))
        return 0;
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
