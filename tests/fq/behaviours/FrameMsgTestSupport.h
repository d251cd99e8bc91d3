// A frame message routed to its target as the window layer routes it, with the pointer position as the
// first two payload ints.
#pragma once

#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "FqFrame.h"

inline void SendFrameMsg(IFqFrame *target, DWORD id, int x = 0, int y = 0)
{
    tagBaseArg record = {};
    InitBaseArg(&record);
    record.dwMsgId = id;
    record.dwParam[0] = x;
    record.dwParam[1] = y;
    BOOL handled = FALSE;
    LRESULT result = 0;
    Util::Fq::DispatchFrameMsg(target, &record, &handled, &result, FALSE);
}
