/*
 * Shows a texture as one indivisible item: Fit either places it whole or sends it on, and Measure
 * and Draw treat an empty piece as nothing. The texture may be null after a failed creation, so
 * reading, setting and drawing test it first.
 */
#include "CFqRSImageItem.h"

#include "elements/controls/FqControlSupport.h"
#include "fq/FqObjectApi.h"
#include "jv/JvString.h"

CFqRSImageItem::CFqRSImageItem(IFqFrame *owner) : CFqRSItem(owner, FALSE)
{
    if (FAILED(Util::Fq::CreateObject(IID_IFqTexture, m_texture)))
        m_texture.Detach(); // a failed creation hands nothing over, whatever it wrote
}

std::wstring CFqRSImageItem::GetContent() const
{
    CJvBSTR file;
    if (m_texture)
        m_texture->get_file(&file);
    return file.GetString() ? file.GetString() : L"";
}

void CFqRSImageItem::SetContent(const std::wstring &file)
{
    if (m_texture)
        m_texture->put_file(CJvBSTR(file.c_str()));
}

SIZE CFqRSImageItem::ImageSize() const
{
    return MeasurePart(m_texture, -1, -1);
}

void CFqRSImageItem::Fit(int first, HDC, const RECT &rect, int rowWidth, int *next, bool *newline)
{
    *newline = false;
    const int room = rect.right - rect.left;
    // An image 100 wide with 40 left on a row of 200 moves on; on an empty row of 80, room equals
    // rowWidth and it is placed despite its width.
    if (room < ImageSize().cx)
        *next = room < rowWidth ? first : -1; // to the next row, or alone on an empty one
    else
        *next = -1;
}

SIZE CFqRSImageItem::Measure(int first, int end, HDC)
{
    return first == end ? SIZE{0, 0} : ImageSize();
}

void CFqRSImageItem::Draw(int first, int end, UINT_PTR canvas, const RECT &rect, bool, CFqRSPaintCache &)
{
    if (m_texture && first != end)
        m_texture->Draw(canvas, &rect);
}
