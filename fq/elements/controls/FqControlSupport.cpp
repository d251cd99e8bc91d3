/*
 * Gives the basic controls stateless helpers for measuring, placing and logging. Measuring goes
 * through a query for IFqCalcSizeSupporter, while placing uses a CFqAnchor that lives for one
 * call.
 */
#include "FqControlSupport.h"

#include "fq/FqAnchor.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "runtime/FqLog.h"
#include "FqElement.h"
#include "FqFrame.h"

namespace {

const int kLogLevelAssert = 2;

} // namespace

atl::CComPtr<IJvData> NewEventBag()
{
    atl::CComPtr<IJvData> bag;
    bag.KeepIfSucceeded(Util::Data::CreateJvData(&bag));
    return bag;
}

SIZE MeasurePart(IUnknown *part, int widthHint, int heightHint)
{
    // Zeroed first because CalcSizeOfPart leaves the size untouched for a part that cannot
    // measure, and its result is dropped here.
    SIZE size = {0, 0};
    CalcSizeOfPart(part, widthHint, heightHint, &size);
    return size;
}

HRESULT CalcSizeOfPart(IUnknown *part, int widthHint, int heightHint, SIZE *size)
{
    atl::CComQIPtr<IFqCalcSizeSupporter> measure(part);
    if (!measure)
        return E_FAIL;
    return measure->CalcSize(widthHint, heightHint, size);
}

HRESULT RenewStateMachine(atl::CComPtr<IFqFiniteStateMachine> &held, BYTE *previous,
                          IFqFiniteStateMachine **made)
{
    if (held) {
        held->get_state(previous);
        // Let go before the new machine is made, so a failed creation leaves held null with
        // *previous already written.
        held = nullptr;
    }
    atl::CComPtr<IFqFiniteStateMachine> machine;
    HRESULT hr = Util::Fq::CreateObject(IID_IFqFiniteStateMachine, machine);
    if (FAILED(hr) || !machine)
        return FAILED(hr) ? hr : E_FAIL;
    *made = machine.Detach();
    return S_OK;
}

RECT PlaceBox(RECT container, SIZE size, BYTE flags)
{
    CFqAnchor anchor;
    // The same flags name the point on the box and the point on the container, so a right-bottom
    // box touches the container's right-bottom corner.
    if (flags)
        anchor.AddAnchor(flags, flags, container, POINT{0, 0});
    CFqFixedSize supporter(size);
    return anchor.GetAnchorResult(&supporter, &size);
}

void LogControlAssert(LPCWSTR text)
{
    // The text is an argument, not the format, so a percent sign in it is logged as it stands.
    LogString(JV_LOG_HERE, kLogLevelAssert, L"Assert", L"%s", CJvStringW(text));
}
