/*
 * Lets a control swallow its own background-erase message: the flag set through put_drawClientBkg
 * decides in HandleFrameMsg whether that message still reaches CFqControl.
 */
#include "CFqClientArea.h"

#include "fq/FqFrameMsg.h"

CFqClientArea::CFqClientArea() : m_drawClientBkg(TRUE) {}

HRESULT CFqClientArea::Uninit()
{
    return CFqControl::Uninit();
}

HRESULT CFqClientArea::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                      BOOL *continueRoute)
{
    // Without its own background the area stays see-through: the window's background shows.
    if (record && record->dwMsgId == FQMSG_ERASEBACKGROUND && !m_drawClientBkg &&
        atl::IsSameObject(target, GetSelfFrame()))
        return S_OK;
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

HRESULT CFqClientArea::put_drawClientBkg(BOOL value)
{
    // Exactly 1 turns painting on; any other nonzero value, such as 2 or -1, is stored as FALSE.
    m_drawClientBkg = value == 1 ? TRUE : FALSE;
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqClientArea::get_drawClientBkg(BOOL *value)
{
    if (!value)
        return E_POINTER;
    *value = m_drawClientBkg;
    return S_OK;
}
