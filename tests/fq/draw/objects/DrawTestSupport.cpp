#include "DrawTestSupport.h"

#include "fq/FqObjectApi.h"
#include "runtime/FqDrawSupport.h"
#include "draw/FqColorizeApi.h"

TestCanvas::TestCanvas(int width, int height) : m_canvas(CreateCanvas(width, height, 0)), m_width(width), m_height(height)
{
}

TestCanvas::~TestCanvas()
{
    if (m_canvas)
        DeleteCanvas(m_canvas);
}

DWORD TestCanvas::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0xDEADBEEF;
    PXLOCKBITS lock = {};
    if (!LockCanvasBits(m_canvas, &lock, 0))
        return 0xDEADBEEF;
    DWORD value = reinterpret_cast<const DWORD *>(lock.bits + y * lock.pitch)[x];
    UnlockCanvasBits(m_canvas, 0);
    return value;
}

std::vector<DWORD> TestCanvas::Row(int y) const
{
    std::vector<DWORD> row;
    for (int x = 0; x < m_width; ++x)
        row.push_back(At(x, y));
    return row;
}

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
    DWORD value = argb | 0xFF000000u;
    if (!userOnly)
        value = xARGBColorize(value, skin[0], skin[1], skin[2]);
    value = xARGBColorize(value, user[0], user[1], user[2]);
    return (value & 0x00FFFFFFu) | (argb & 0xFF000000u);
}
