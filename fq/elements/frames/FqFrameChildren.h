// Walking a frame's direct children through the interface, skipping the empty slots a child list can
// answer while it is being changed.
#pragma once

#include "FqFrame.h"
#include "atl/ComPtr.h"

// Calls visit(IFqFrame *child) for each child in order; the child is held for the call.
template <class Visit>
void FqForEachChild(IFqFrame *frame, Visit &&visit)
{
    if (!frame)
        return;
    int count = 0;
    if (FAILED(frame->GetChildCount(&count)))
        return;
    for (int i = 0; i < count; ++i) {
        atl::CComPtr<IFqFrame> child;
        if (SUCCEEDED(frame->GetChild(i, &child)) && child)
            visit(child.p);
    }
}
