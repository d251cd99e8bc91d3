/*
 * Backs the draw-object tests: it makes nodes and objects, reads a reference count through an
 * AddRef and Release pair, computes expected colours and zeroes the colorize triples.
 */
#include "DrawTestSupport.h"

#include "fq/FqObjectApi.h"
#include "runtime/FqDrawSupport.h"
#include "fq/FqSkinApi.h"

IJvData *NewNode()
{
    IJvData *node = nullptr;
    Util::Fq::CreateDataNode(&node);
    return node;
}

HRESULT CreateByKey(REFGUID key, void **out) { return Util::Fq::CreateObject(key, key, out); }

ULONG RefCountOf(IUnknown *object)
{
    object->AddRef();
    return object->Release();
}

void ColorizeTest::TearDown()
{
    Util::Fq::SetColorizeInfo(0, 0, 0);
    Util::Fq::SetSkinColorizeInfo(0, 0, 0);
}

DWORD ExpectedColorized(DWORD argb, bool userOnly, const double user[3], const double skin[3])
{
    // Colorizing works on an opaque copy; the caller's alpha byte is put back at the end, so
    // 0x80FF0000 still has alpha 0x80.
    DWORD value = argb | 0xFF000000u;
    if (!userOnly)
        value = xARGBColorize(value, skin[0], skin[1], skin[2]);
    value = xARGBColorize(value, user[0], user[1], user[2]);
    return (value & 0x00FFFFFFu) | (argb & 0xFF000000u);
}
