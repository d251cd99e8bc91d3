// Small helpers the basic controls share: a fresh event argument bag, measuring and placing a part,
// the assertion log entry (string copies for getters: the kit's CopyText).
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "elements/kit/FqPropertyKit.h"
#include "jv/JvData.h"
#include "FqElement.h"

// A new argument bag; null when the platform could not make one.
atl::CComPtr<IJvData> NewEventBag();

// The part's own measure through IFqCalcSizeSupporter; (0, 0) for a null part or one that cannot measure.
SIZE MeasurePart(IUnknown *part, int widthHint, int heightHint);

// The part's own CalcSize through IFqCalcSizeSupporter; E_FAIL for a null part or one that cannot measure.
HRESULT CalcSizeOfPart(IUnknown *part, int widthHint, int heightHint, SIZE *size);

// A new finite state machine of the registry in place of the held one: *previous gets the held
// machine's state (unchanged without one) and the held machine is let go. The creation's failure
// (E_FAIL for a success without an object), *made untouched.
HRESULT RenewStateMachine(atl::CComPtr<IFqFiniteStateMachine> &held, BYTE *previous,
                          IFqFiniteStateMachine **made);

// A box of the size placed in the container by the anchor flags (LEFT 1, TOP 2, RIGHT 4, BOTTOM 8,
// HCENTER 16, VCENTER 32); flags 0 leaves it at the anchor's default place.
RECT PlaceBox(RECT container, SIZE size, BYTE flags);

// One "Assert" entry of the platform log: the class and method, "| " and the reason.
void LogControlAssert(LPCWSTR text);


// The centre of the span from..to by the controls' rule: from + (to - from) / 2, truncating.
inline LONG MidOf(LONG from, LONG to) { return from + (to - from) / 2; }
