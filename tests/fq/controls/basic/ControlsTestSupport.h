// What the control tests share: markup turned into an element tree through the shipped typedef
// documents, a window built from markup with real input messages and its pixels read back, and
// solid-colour image files made on the spot.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqElementApi.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "FqMarkupServices.h"
#include "FqWin.h"
#include "jv/JvXml.h"
#include "PumpMessages.h"
#include "ShippedTypedefs.h"

// The typedef service and trees built from markup texts.
class MarkupScope {
public:
    // CoInitialize also succeeds with S_FALSE when COM is already running on the thread, and that
    // call needs its own CoUninitialize too. If the typedefs do not load, no service is registered
    // and Build returns E_FAIL.
    MarkupScope()
    {
        m_com = SUCCEEDED(CoInitialize(nullptr));
        m_typedefs = LoadShippedTypedefs();
        if (m_typedefs)
            Util::Fq::ProvideService(IID_IFqTypedefMgr, m_typedefs);
    }
    ~MarkupScope()
    {
        // The order matters: the service registration and the typedef reference go first, so that
        // nothing held through them is released after COM has shut down.
        Util::Fq::ProvideService(IID_IFqTypedefMgr, nullptr);
        m_typedefs = nullptr;
        if (m_com)
            CoUninitialize();
    }
    // The text is parsed to XML, its root is converted by the typedef manager into a data node,
    // and the element tree is created from that node. A failure at the parsing or conversion step
    // returns its code and leaves the element pointer unwritten.
    HRESULT Build(const char *markup, IFqElement **element)
    {
        if (!m_typedefs)
            return E_FAIL;
        atl::CComPtr<IXMLDOMDocument> document;
        atl::CComPtr<IXMLDOMElement> root;
        atl::CComPtr<IXMLDOMNode> rootNode;
        atl::CComPtr<IJvData> tree, node;
        Util::Data::CreateJvData(&tree);
        HRESULT hr = Util::FS::LoadXmlFromMemory(markup, strlen(markup), &document);
        if (FAILED(hr))
            return hr;
        document->get_documentElement(&root);
        rootNode.QueryFrom(root, IID_IXMLDOMNode);
        // The key x is only a place to put the converted node inside the scratch tree; GetData
        // below reads it back under the same key.
        hr = m_typedefs->ConvertXmlNode(CJvBSTR(L"x"), rootNode, CJvBSTR(L""), tree);
        if (FAILED(hr))
            return hr;
        tree->GetData(L"x", &node);
        return Util::Fq::RawCreateFqElementByMetadata(node, element, nullptr, L"");
    }

private:
    bool m_com = false;
    atl::CComPtr<IFqTypedefMgr> m_typedefs;
};

// A window built from the markup the derived fixture gives, shown at (kLeft, kTop), driven by real
// mouse and key messages sent to its native window.
class MarkupWindowFixture : public ::testing::Test {
protected:
    static const int kLeft = 100, kTop = 50;

    // An ASSERT here leaves only this function, so a SetUp that calls it continues after a failure
    // with m_win or m_hwnd possibly null.
    void Open(const char *markup, int width, int height)
    {
        atl::CComPtr<IFqElement> root;
        ASSERT_EQ(S_OK, m_scope.Build(markup, &root));
        m_win.QueryFrom(root);
        ASSERT_TRUE(m_win);
        ASSERT_EQ(S_OK, m_win->CreateWin(nullptr, WS_POPUP | WS_VISIBLE, 0, L"controls", kLeft, kTop, width, height,
                                         nullptr, nullptr));
        m_win->GetHwnd(&m_hwnd);
        ASSERT_TRUE(m_hwnd);
        // Parks the real pointer away from the window, so it cannot add hover messages of its own.
        // A 300 by 200 window, for example, ends at screen point (400, 250).
        SetCursorPos(900, 900);
        PumpMessages();
    }
    void TearDown() override
    {
        if (GetCapture())
            ReleaseCapture();
        // The native window is destroyed and its last messages are handled while m_win still holds
        // the element.
        if (m_win)
            m_win->Destroy();
        PumpMessages();
        m_win = nullptr;
    }
    // Gives null when there is no window, no element of that name, or the element lacks the
    // interface; callers assert on the result.
    template <class I> atl::CComPtr<I> Find(LPCWSTR name)
    {
        atl::CComPtr<IFqElement> found;
        atl::CComPtr<I> typed;
        if (m_win)
            m_win->FindElementByName(CJvBSTR(name), &found);
        if (found)
            typed.QueryFrom(found);
        return typed;
    }
    void Repaint()
    {
        // RDW_UPDATENOW paints before the call returns, so pixels read afterwards show the current
        // state.
        RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpMessages();
    }
    COLORREF Pixel(int x, int y)
    {
        Repaint();
        HDC dc = GetDC(m_hwnd);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(m_hwnd, dc);
        return c;
    }
    // The right and bottom edges are excluded: {20, 90, 200, 110} covers 180 by 20 pixels. Only
    // exact matches count, so blended edge pixels of text are left out.
    int CountPixels(RECT r, COLORREF colour)
    {
        Repaint();
        HDC dc = GetDC(m_hwnd);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += GetPixel(dc, x, y) == colour;
        ReleaseDC(m_hwnd, dc);
        return n;
    }
    // Coordinates are relative to the client area. The message is sent, not posted, so it has been
    // handled on return, and the real cursor stays where it is.
    void Move(int x, int y) { SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    void Down(int x, int y) { SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Drag(int x, int y) { SendMessageW(m_hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Up(int x, int y)
    {
        SendMessageW(m_hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        if (GetCapture())
            ReleaseCapture();
    }
    void Click(int x, int y)
    {
        Move(x, y);
        Down(x, y);
        Up(x, y);
    }
    // Sent by hand, because the real pointer is not over the window and the system would report no
    // leaving.
    void Away() { SendMessageW(m_hwnd, WM_MOUSELEAVE, 0, 0); }
    void Key(UINT vk)
    {
        SendMessageW(m_hwnd, WM_KEYDOWN, vk, 1);
        // The two top bits mark a key that was down and is now being released, as in a real
        // WM_KEYUP; the low 1 is the repeat count.
        SendMessageW(m_hwnd, WM_KEYUP, vk, 0xC0000001);
        PumpMessages();
    }
    // The keyboard focus into the window, then to the control.
    void Focus(IFqControl *control)
    {
        // The native window gets the focus first, then the frame within it.
        SetForegroundWindow(m_hwnd);
        ::SetFocus(m_hwnd);
        atl::CComPtr<IFqWinFocus> focus;
        focus.QueryFrom(m_win);
        if (focus)
            focus->SetFocusFrame(control);
        PumpMessages();
    }

    // Declared first and so destroyed last: the window's elements go before the typedef service
    // and COM.
    MarkupScope m_scope;
    atl::CComPtr<IFqWin> m_win;
    HWND m_hwnd = nullptr;
};

// A 24-bit BMP of one colour in the temporary folder; its path. Removed by the caller.
inline std::wstring WriteSolidBmp(const wchar_t *name, int width, int height, COLORREF colour)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + name;
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes (15 +
    // 3) & ~3 = 16.
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = stride * height;
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::vector<BYTE> pixels(info.biSizeImage);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE *p = &pixels[y * stride + x * 3];
            // BMP stores a pixel as blue, green, red, the reverse of COLORREF's byte order.
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(out, &file, sizeof(file), &written, nullptr);
    WriteFile(out, &info, sizeof(info), &written, nullptr);
    WriteFile(out, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
    CloseHandle(out);
    return path;
}
