/*
 * Helpers the layout tests share: they create plain frames through the object registry, build
 * parameter nodes from name and integer pairs, and read a frame's rectangle by value for
 * comparison.
 */
#include "LayoutTestSupport.h"

#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"

HRESULT Util_CreateObject(REFIID key, REFIID iid, void **out) { return Util::Fq::CreateObject(key, iid, out); }

atl::CComPtr<IFqFrame> NewChild(RECT rect, RECT margin)
{
    atl::CComPtr<IFqFrame> frame = Create<IFqFrame>(IID_IFqFrame);
    // If creation fails, the caller gets the null pointer back.
    if (frame) {
        frame->put_rect(rect);
        frame->put_margin(margin);
    }
    return frame;
}

atl::CComPtr<IJvData> Params(std::initializer_list<std::pair<LPCWSTR, int>> fields)
{
    atl::CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    for (const auto &field : fields)
        Util::Metadata::Put(node, field.first, field.second);
    return node;
}

RECT RectOf(IFqFrame *frame)
{
    RECT r = {0, 0, 0, 0};
    frame->get_rect(&r);
    return r;
}
