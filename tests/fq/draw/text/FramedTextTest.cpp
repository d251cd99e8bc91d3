// A frame whose background is a font string shows its text in a real window's paint.
#include <gtest/gtest.h>

#include "PaintTestSupport.h"
#include "TextTestSupport.h"
#include "FqFontString.h"

// The text is judged by reading the window's pixels back and counting dark ones inside and outside
// the label, so no exact glyph shapes are expected.
TEST(FramedText, AFrameWithAFontStringPaintsItsText)
{
    const int w = 200, h = 60;
    HWND hwnd = NewPaintWindow(700, 500, w, h);
    ASSERT_TRUE(hwnd);
    IFqPopupWin *root = NewPaintTestWin(hwnd, {0, 0, w, h});
    ASSERT_TRUE(root);
    SetPaintRoot(hwnd, root);
    ShowWindow(hwnd, SW_SHOWNA);
    PumpMessages();
    IFqFrame *page = NewPaintFrame(root, {0, 0, w, h}, "page", nullptr);
    // With the page white, a dark pixel in the count below means text.
    IFqDraw *white = NewSolidDraw(0xFFFFFFFF);
    page->put_background(white);
    white->Release();
    // The label covers x 20 to 179 and y 10 to 49; the count below repeats these bounds, so change
    // both together.
    IFqFrame *label = NewPaintFrame(page, {20, 10, 180, 50}, "label", nullptr);

    atl::CComPtr<IFqFontString> text;
    Util::Fq::CreateObject(IID_IFqFontString, text);
    ASSERT_TRUE(text);
    BSTR words = SysAllocString(L"Hello 你好");
    text->put_text(words);
    SysFreeString(words);
    text->put_height(14);
    atl::CComPtr<IFqDraw> draw;
    // put_background is given an IFqDraw, so the font string is queried for that interface.
    draw.QueryFrom(text);
    label->put_background(draw);

    PaintNow(hwnd);
    CanvasPixels pixels = ReadWindow(hwnd);
    ASSERT_EQ(w, pixels.width);
    int inkInside = 0, inkOutside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const DWORD p = pixels.At(x, y);
            // All three channels must be under 128, which leaves out white (255) and pale glyph
            // edges.
            const bool dark = R(p) < 128 && G(p) < 128 && B(p) < 128;
            if (!dark)
                continue;
            (x >= 20 && x < 180 && y >= 10 && y < 50) ? ++inkInside : ++inkOutside;
        }
    EXPECT_GT(inkInside, 30) << "black text on the white page";
    EXPECT_EQ(0, inkOutside);

    // The root is unhooked from the window before the window goes, then frames are released child
    // first.
    SetPaintRoot(hwnd, nullptr);
    DestroyWindow(hwnd);
    label->Detach();
    label->Release();
    page->Detach();
    page->Release();
    root->Detach();
    root->Release();
    PumpMessages();
}
