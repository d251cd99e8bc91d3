// The environment every GUI test relies on: a display, fast hides, fonts for Latin and Chinese text.
#include <windows.h>
#include <gtest/gtest.h>

namespace
{
HWND MakeWindow()
{
    // STATIC is a system window class, so nothing has to be registered first.
    return CreateWindowExW(0, L"STATIC", L"harness", WS_POPUP | WS_VISIBLE, 10, 10, 100, 50, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

bool HasGlyphs(HDC dc, const wchar_t* face, const wchar_t* text)
{
    // CreateFontW gives a substitute when the face is missing, so a valid handle proves nothing
    // and the glyphs are checked instead.
    HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    HGDIOBJ old = SelectObject(dc, font);
    // Holds the indices of at most 16 characters, which limits the length of text.
    WORD glyphs[16] = {};
    int n = lstrlenW(text);
    // With this flag a character the font lacks gets the index 0xFFFF.
    DWORD got = GetGlyphIndicesW(dc, text, n, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
    // A font must not be deleted while it is selected into a device context.
    SelectObject(dc, old);
    DeleteObject(font);
    if (got == GDI_ERROR)
        return false;
    for (int i = 0; i < n; ++i)
        if (glyphs[i] == 0xFFFF)
            return false;
    return true;
}
} // namespace

TEST(Harness, WindowShowsAndHidesWithoutWaiting)
{
    HWND wnd = MakeWindow();
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(IsWindowVisible(wnd));
    // The unsigned difference taken below stays right even when the tick count wraps in between.
    DWORD start = GetTickCount();
    ShowWindow(wnd, SW_HIDE);
    DestroyWindow(wnd);
    // Without Managed=N every hide waits about 2 s.
    EXPECT_LT(GetTickCount() - start, 1500u);
}

TEST(Harness, LatinAndChineseFontsAreInstalled)
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(HasGlyphs(dc, L"Tahoma", L"Abc"));
    EXPECT_TRUE(HasGlyphs(dc, L"WenQuanYi Micro Hei", L"错误参数"));
    DeleteDC(dc);
}
