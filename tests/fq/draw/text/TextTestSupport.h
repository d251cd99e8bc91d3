// Helpers of the text tests: a memory DC over a 32-bit DIB whose pixels can be read, font objects and
// facts about GDI fonts.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "draw/CFqTextLayout.h"
#include "fq/FqObjectApi.h"
#include "FqFont.h"

class TextSurface {
public:
    TextSurface(int width, int height) : m_width(width), m_height(height)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void **>(&m_bits), nullptr, 0);
        m_old = SelectObject(dc, m_bitmap);
        Clear();
    }
    ~TextSurface()
    {
        SelectObject(dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(dc);
    }
    void Clear()
    {
        GdiFlush();
        memset(m_bits, 0, static_cast<size_t>(m_width) * m_height * 4);
    }
    // Pixels with any colour in [left, right) x [top, bottom).
    int InkIn(int left, int top, int right, int bottom) const
    {
        GdiFlush();
        int ink = 0;
        for (int y = top < 0 ? 0 : top; y < bottom && y < m_height; ++y)
            for (int x = left < 0 ? 0 : left; x < right && x < m_width; ++x)
                if (m_bits[y * m_width + x] & 0xFFFFFF)
                    ++ink;
        return ink;
    }

    // The pixels of [left, right) x [top, bottom), row by row; the whole surface by default.
    std::vector<DWORD> Pixels(int left = 0, int top = 0, int right = -1, int bottom = -1) const
    {
        GdiFlush();
        if (right < 0)
            right = m_width;
        if (bottom < 0)
            bottom = m_height;
        std::vector<DWORD> pixels;
        for (int y = top; y < bottom; ++y)
            pixels.insert(pixels.end(), m_bits + y * m_width + left, m_bits + y * m_width + right);
        return pixels;
    }

    // Pixels with any colour in each column.
    std::vector<int> InkPerColumn() const
    {
        std::vector<int> columns(m_width, 0);
        for (int x = 0; x < m_width; ++x)
            columns[x] = InkIn(x, 0, x + 1, m_height);
        return columns;
    }

    HDC dc;

private:
    int m_width, m_height;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    DWORD *m_bits = nullptr;
};

// Empty when two pixel rows of the same width are equal, else how many pixels differ and where the
// first one is.
inline std::string PixelDifference(const std::vector<DWORD> &expected, const std::vector<DWORD> &actual, int width)
{
    if (expected.size() != actual.size())
        return "sizes differ";
    size_t count = 0, first = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != actual[i] && count++ == 0)
            first = i;
    if (count == 0)
        return "";
    return std::to_string(count) + " pixels differ, the first at (" + std::to_string(first % width) + ", " +
           std::to_string(first / width) + ")";
}

// A private font object at the given size (points), configured as "font".
inline atl::CComPtr<IFqFont> NewTextFont(double points)
{
    atl::CComPtr<IFqFont> font;
    Util::Fq::CreateObject(IID_IFqFont, font);
    if (font)
        font->put_height(points);
    return font;
}

inline bool FontUnderlined(HFONT font)
{
    LOGFONTW lf = {};
    return font && GetObjectW(font, sizeof(lf), &lf) && lf.lfUnderline;
}

inline std::wstring FontFace(HFONT font)
{
    LOGFONTW lf = {};
    if (!font || !GetObjectW(font, sizeof(lf), &lf))
        return L"";
    return lf.lfFaceName;
}

// True when the font maps every character of text to a real glyph.
inline bool HasGlyphs(HDC dc, HFONT font, const wchar_t *text)
{
    HGDIOBJ old = SelectObject(dc, font);
    WORD glyphs[64] = {};
    const int n = static_cast<int>(wcslen(text));
    GetGlyphIndicesW(dc, text, n, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    for (int i = 0; i < n; ++i)
        if (glyphs[i] == 0xFFFF)
            return false;
    return true;
}
