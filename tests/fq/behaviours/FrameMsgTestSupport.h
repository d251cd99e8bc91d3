// A frame message routed to its target as the window layer routes it, with the pointer position as the
// first two payload ints; the arc list of a state machine whose actions are frame-message ids.
#pragma once

#include <initializer_list>

#include "atl/ComPtr.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "FqFrame.h"
#include "jv/JvData.h"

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

struct TestArc {
    int action;
    const wchar_t *from, *to;
};

// Items {"action", "from", "to"} as markup's "arcList" gives them; the first arc's "from" is the initial state.
inline atl::CComPtr<IJvArray> ArcList(std::initializer_list<TestArc> arcs)
{
    atl::CComPtr<IJvArray> list;
    Util::Data::CreateJvArray(&list);
    for (const TestArc &arc : arcs) {
        atl::CComPtr<IJvData> item;
        Util::Data::CreateJvData(&item);
        item->PutInt(L"action", arc.action);
        item->PutString(L"from", arc.from);
        item->PutString(L"to", arc.to);
        list->AddData(item);
    }
    return list;
}
