/*
 * Builds the fixtures that texture tests feed to the code under test: BMP, PNG and GIF files, skin
 * folders, and draw or data objects from the object factories. The image writers end up in one
 * folder per process, which FixtureDir makes on first use and a global gtest environment removes
 * after the run. A writer that fails returns an empty path, and NewTexture takes an empty path to
 * mean no file, so callers see a texture without an image.
 */
#include "TextureTestSupport.h"

#include "mirrane/image/CxIOFile.h"
#include "mirrane/image/CxImageGIF.h"

#include <gtest/gtest.h>

#include <oleauto.h>

#include "TestFiles.h"
#include "fq/FqObjectApi.h"
#include "mirrane/image/CxImage.h"
#include "fq/FqSkinApi.h"
#include "markup/CFqCoSkinMgr.h"

namespace {

// Each cast keeps the low eight bits, so a top byte in rgb is dropped: 0x40FF8020 gives red 0xFF,
// green 0x80, blue 0x20. Alpha comes only from the second argument.
RGBQUAD Quad(DWORD rgb, BYTE alpha = 0)
{
    RGBQUAD q;
    q.rgbRed = static_cast<BYTE>(rgb >> 16);
    q.rgbGreen = static_cast<BYTE>(rgb >> 8);
    q.rgbBlue = static_cast<BYTE>(rgb);
    q.rgbReserved = alpha;
    return q;
}

std::wstring Save(CxImage &image, const std::wstring &name, DWORD type)
{
    // An earlier file of the same name is deleted first, so a failed save cannot leave old pixels
    // to be read as the new image.
    std::wstring path = FixtureDir() + L"\\" + name;
    DeleteFileW(path.c_str());
    if (!image.Save(path.c_str(), type))
        return L"";
    return path;
}

// Stays empty until FixtureDir runs, which is how TearDown knows whether there is a folder to
// remove.
std::wstring g_fixtureDir;

// The image files of the run go with it. Skins are read with MSXML, which needs the thread in COM.
class FixtureCleanup : public ::testing::Environment {
public:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override
    {
        if (!g_fixtureDir.empty())
            fqtest::RemoveTree(g_fixtureDir);
    }
};

::testing::Environment *const s_cleanup = ::testing::AddGlobalTestEnvironment(new FixtureCleanup);

} // namespace

// Gives -1 when there is no manager, which keeps that apart from a manager with 0 listeners. The
// cast is unchecked and relies on the service being a CFqCoSkinMgr.
int SkinListenerCount()
{
    atl::CComPtr<IFqSkinMgr> manager;
    if (!Util::Fq::GetSkinMgr(&manager) || !manager)
        return -1;
    return static_cast<int>(static_cast<CFqCoSkinMgr *>(manager.p)->GetListenerCount());
}

std::wstring MakeSkinFolder(const std::wstring &name)
{
    const std::wstring folder = FixtureDir() + L"\\" + name;
    // CreateDirectoryW makes one level at a time, so the outer folder has to come before
    // ReplaceTexture.
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\ReplaceTexture").c_str(), nullptr);
    fqtest::WriteFileBytes(folder + L"\\skin-config.xml", "<skin/>");
    return folder;
}

DWORD PatternPixel(int x, int y)
{
    // Coordinates 0 to 3 give channel values 10, 70, 130 and 190, so pixel (1, 2) is 0xFF468264.
    // From 5 on the value exceeds 255 and spills into the next channel.
    return 0xFF000000u | (static_cast<DWORD>(x * 60 + 10) << 16) | (static_cast<DWORD>(y * 60 + 10) << 8) | 0x64u;
}

std::wstring FixtureDir()
{
    std::wstring &dir = g_fixtureDir;
    if (dir.empty()) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        dir = std::wstring(temp) + L"fq_texture_fixtures_" + std::to_wstring(GetCurrentProcessId());
        // Process ids are reused, so a folder left by an earlier run is cleared. This happens on
        // the first call only; later calls must keep the files already written.
        fqtest::RemoveTree(dir);
        CreateDirectoryW(dir.c_str(), nullptr);
    }
    return dir;
}

// CxImage counts rows from the bottom, hence height - 1 - y: with height 4, input row 0 goes to
// image row 3. The vector must hold at least width * height entries.
std::wstring WriteBmp(const std::wstring &name, int width, int height, const std::vector<DWORD> &pixels)
{
    CxImage image;
    image.Create(width, height, 24, CXIMAGE_FORMAT_BMP);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelColor(x, height - 1 - y, Quad(pixels[y * width + x]));
    return Save(image, name, CXIMAGE_FORMAT_BMP);
}

std::wstring WritePattern(const std::wstring &name)
{
    std::vector<DWORD> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.push_back(PatternPixel(x, y) & 0x00FFFFFFu);
    return WriteBmp(name, 4, 4, pixels);
}

std::wstring WritePngAlpha(const std::wstring &name, int width, int height, const std::vector<DWORD> &pixels)
{
    CxImage image;
    image.Create(width, height, 24, CXIMAGE_FORMAT_PNG);
    // Alpha lives in a layer beside the 24-bit colour, so the layer is created before the loop
    // fills it.
    image.AlphaCreate();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            DWORD p = pixels[y * width + x];
            image.SetPixelColor(x, height - 1 - y, Quad(p & 0x00FFFFFFu, static_cast<BYTE>(p >> 24)), true);
            image.AlphaSet(x, height - 1 - y, static_cast<BYTE>(p >> 24));
        }
    return Save(image, name, CXIMAGE_FORMAT_PNG);
}

// The palette index is cast to BYTE, so more than 256 entries would wrap round and overwrite the
// first ones.
std::wstring WriteGif(const std::wstring &name, int width, int height, const std::vector<DWORD> &palette,
                      const std::vector<BYTE> &indices, int transIndex)
{
    CxImage image;
    image.Create(width, height, 8, CXIMAGE_FORMAT_GIF);
    for (size_t i = 0; i < palette.size(); ++i)
        image.SetPaletteColor(static_cast<BYTE>(i), Quad(palette[i]));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelIndex(x, height - 1 - y, indices[y * width + x]);
    image.SetTransIndex(transIndex);
    return Save(image, name, CXIMAGE_FORMAT_GIF);
}

std::wstring WriteAnimatedGif(const std::wstring &name, int width, int height, const std::vector<DWORD> &colors,
                              const std::vector<DWORD> &delays)
{
    // Sized once up front: list keeps pointers into this vector, and growing it later would leave
    // them dangling.
    std::vector<CxImage> frames(colors.size());
    std::vector<CxImage *> list;
    for (size_t i = 0; i < colors.size(); ++i) {
        frames[i].Create(width, height, 24, CXIMAGE_FORMAT_GIF);
        // Rows need no flip because a frame has a single colour. RGB puts red in the lowest byte,
        // so the channels are taken out of 0x00RRGGBB one by one; the shift binds tighter than the
        // mask.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frames[i].SetPixelColor(x, y, RGB(colors[i] >> 16 & 0xFF, colors[i] >> 8 & 0xFF, colors[i] & 0xFF));
        // A frame without an entry in delays gets 10, a tenth of a second.
        frames[i].SetFrameDelay(i < delays.size() ? delays[i] : 10);
        list.push_back(&frames[i]);
    }
    std::wstring path = FixtureDir() + L"\\" + name;
    DeleteFileW(path.c_str());
    CxIOFile file;
    if (!file.Open(path.c_str(), L"wb"))
        return L"";
    CxImageGIF gif;
    gif.SetLoops(0);
    bool ok = gif.Encode(&file, list.data(), static_cast<int>(list.size()), false);
    file.Close();
    return ok ? path : L"";
}

// Returns null if the object cannot be created. The result of put_file is not checked, so a test
// that depends on the image has to look at the texture itself.
CComPtr<IFqTexture> NewTexture(const std::wstring &file)
{
    CComPtr<IFqTexture> texture;
    Util::Fq::CreateObject(IID_IFqTexture, texture);
    if (texture && !file.empty()) {
        BSTR path = SysAllocString(file.c_str());
        texture->put_file(path);
        SysFreeString(path);
    }
    return texture;
}

CComPtr<IFqDraw> NewSolid(DWORD argb)
{
    CComPtr<IFqBrush> brush;
    Util::Fq::CreateObject(IID_IFqBrush, brush);
    CComPtr<IFqDraw> draw;
    if (brush) {
        brush->put_clrFrom(argb);
        // Asks the brush for its IFqDraw interface; the returned pointer then keeps the object
        // alive after brush is released.
        draw.QueryFrom(brush);
    }
    return draw;
}

CComPtr<IJvData> NewNode()
{
    CComPtr<IJvData> node;
    Util::Data::CreateJvData(&node);
    return node;
}

void PutRectPair(IJvData *node, LPCWSTR name, double l, double t, double r, double b)
{
    // The order left, top, right, bottom is part of the stored value. It must stay an array, as
    // sizeof would otherwise measure a pointer.
    double values[4] = {l, t, r, b};
    node->PutBinary(name, values, sizeof(values));
}
