/*
 * Shows a picture by handing nearly everything to one texture object, created in the constructor:
 * it reads the image attributes, measures itself for CalcSize and draws into the client rectangle
 * on paint. Since creation can fail, each use checks the pointer first. Clicks are reported under
 * the control's report id, and the default action is turned into a command event.
 */
#include "CFqImageStatic.h"
#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqAttributeReader.h"

#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"

CFqImageStatic::CFqImageStatic()
{
    Util::Fq::CreateObject(IID_IFqTexture, m_image);
}

CFqImageStatic::~CFqImageStatic()
{
    m_image = nullptr;
}

HRESULT CFqImageStatic::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    // The texture reads the image attributes under the same names ("mask" ... "coordMode").
    if (m_image) {
        m_image->ParseAttributes(node);
        FqAttributeReader(node).Bool(L"colorize", m_image.p, &IFqTexture::put_colorize);
        // New image attributes can change both the measured size and the pixels, so both are
        // invalidated.
        InvalidateAutoSize();
        Invalidate(nullptr);
    }
    return CFqControl::ParseAttributes(node);
}

HRESULT CFqImageStatic::CalcSize(int widthHint, int heightHint, SIZE *size)
{
    if (!size)
        return E_POINTER;
    // Measuring is a separate interface of the texture; without it the control has no size to
    // offer and fails.
    atl::CComPtr<IFqCalcSizeSupporter> measure;
    if (!m_image || FAILED(measure.QueryFrom(m_image)) ||
        !measure)
        return E_FAIL;
    return measure->CalcSize(widthHint, heightHint, size);
}

HRESULT CFqImageStatic::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                       BOOL *continueRoute)
{
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_LCLICK: {
        CJvBSTR reportId;
        get_reportId(&reportId);
        ReportUserAction(reportId.GetString());
        break;
    }
    case FQMSG_PAINT:
        // The size check comes before the cast: a shorter record would hold no canvas to read. The
        // paint ends here and does not reach the base class.
        if (m_image && record->dwSize >= sizeof(tagPaintArg)) {
            HANDLE canvas = reinterpret_cast<const tagPaintArg *>(record)->hCanvas;
            RECT client = GetClientRect();
            if (canvas)
                m_image->Draw(reinterpret_cast<UINT_PTR>(canvas), &client);
        }
        return S_OK;
    case FQMSG_DEFAULTACTION: {
        atl::CComPtr<IJvData> bag = NewEventBag();
        // The flag lets listeners tell this command from others. If no bag could be made, the
        // event still goes out without it.
        if (bag)
            Util::Metadata::PutBOOL(bag, L"bDefaultAction", TRUE);
        FireEvent(FQEVT_COMMAND, bag);
        if (handled)
            *handled = TRUE;
        return S_OK;
    }
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
