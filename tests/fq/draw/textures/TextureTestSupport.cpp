#include "TextureTestSupport.h"

#include "mirrane/image/CxIOFile.h"
#include "mirrane/image/CxImageGIF.h"

#include <gtest/gtest.h>

#include <oleauto.h>

#include "TestFiles.h"
#include "fq/FqObjectApi.h"
#include "mirrane/image/CxImage.h"
#include "runtime/FqGuid.h"
#include "runtime/FqRegistry.h"

namespace {

constexpr GUID kSkinMgrService = FqGuid("C8F782ED-C100-411F-B936-C02D6A432587");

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
    std::wstring path = FixtureDir() + L"\\" + name;
    DeleteFileW(path.c_str());
    if (!image.Save(path.c_str(), type))
        return L"";
    return path;
}

// The skin manager's slots after IDispatch: LoadSkin, GetReplaceTexture, AddListener, RemoveListener.
class FakeSkinMgr : public IDispatch {
public:
    static FakeSkinMgr &Instance()
    {
        static FakeSkinMgr *instance = new FakeSkinMgr; // lives to the end of the process
        return *instance;
    }

    STDMETHOD(QueryInterface)(REFIID riid, void **out) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, kSkinMgrService)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetTypeInfoCount)(UINT *) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    virtual HRESULT STDMETHODCALLTYPE LoadSkin(BSTR) { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE GetReplaceTexture(BSTR file, BSTR *out)
    {
        std::wstring path = file ? file : L"";
        size_t slash = path.find_last_of(L"\\/:");
        std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
        auto found = FakeSkin::replacements.find(name);
        if (found == FakeSkin::replacements.end())
            return S_FALSE;
        *out = SysAllocString(found->second.c_str());
        return S_OK;
    }
    virtual HRESULT STDMETHODCALLTYPE AddListener(IFqSkinChangeListener *listener)
    {
        if (!listener)
            return E_FAIL;
        listener->AddRef();
        listeners.push_back(listener);
        return S_OK;
    }
    virtual HRESULT STDMETHODCALLTYPE RemoveListener(IFqSkinChangeListener *listener)
    {
        for (auto it = listeners.begin(); it != listeners.end(); ++it) {
            if (*it == listener) {
                listeners.erase(it);
                listener->Release();
                return S_OK;
            }
        }
        return E_FAIL;
    }

    std::vector<IFqSkinChangeListener *> listeners;
};

HRESULT CreateFakeSkinMgr(void **out)
{
    *out = static_cast<IDispatch *>(&FakeSkinMgr::Instance());
    return S_OK;
}

const int s_registered = Util::Fq::RegisterService(kSkinMgrService, &CreateFakeSkinMgr);

std::wstring g_fixtureDir;

// The image files of the run go with it.
class FixtureCleanup : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (!g_fixtureDir.empty())
            fqtest::RemoveTree(g_fixtureDir);
    }
};

::testing::Environment *const s_cleanup = ::testing::AddGlobalTestEnvironment(new FixtureCleanup);

} // namespace

std::map<std::wstring, std::wstring> FakeSkin::replacements;

int FakeSkin::ListenerCount() { return static_cast<int>(FakeSkinMgr::Instance().listeners.size()); }

void FakeSkin::Notify()
{
    std::vector<IFqSkinChangeListener *> copy = FakeSkinMgr::Instance().listeners;
    for (IFqSkinChangeListener *listener : copy)
        listener->AddRef();
    for (IFqSkinChangeListener *listener : copy) {
        listener->OnSkinChanged();
        listener->Release();
    }
}

DWORD PatternPixel(int x, int y)
{
    return 0xFF000000u | (static_cast<DWORD>(x * 60 + 10) << 16) | (static_cast<DWORD>(y * 60 + 10) << 8) | 0x64u;
}

std::wstring FixtureDir()
{
    std::wstring &dir = g_fixtureDir;
    if (dir.empty()) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        dir = std::wstring(temp) + L"fq_texture_fixtures_" + std::to_wstring(GetCurrentProcessId());
        fqtest::RemoveTree(dir);
        CreateDirectoryW(dir.c_str(), nullptr);
    }
    return dir;
}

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
    image.AlphaCreate();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            DWORD p = pixels[y * width + x];
            image.SetPixelColor(x, height - 1 - y, Quad(p & 0x00FFFFFFu, static_cast<BYTE>(p >> 24)), true);
            image.AlphaSet(x, height - 1 - y, static_cast<BYTE>(p >> 24));
        }
    return Save(image, name, CXIMAGE_FORMAT_PNG);
}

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
    std::vector<CxImage> frames(colors.size());
    std::vector<CxImage *> list;
    for (size_t i = 0; i < colors.size(); ++i) {
        frames[i].Create(width, height, 24, CXIMAGE_FORMAT_GIF);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frames[i].SetPixelColor(x, y, RGB(colors[i] >> 16 & 0xFF, colors[i] >> 8 & 0xFF, colors[i] & 0xFF));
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

CComPtr<IFqTexture> NewTexture(const std::wstring &file)
{
    CComPtr<IFqTexture> texture;
    Util::Fq::CreateObject(IID_IFqTexture, IID_IFqTexture, reinterpret_cast<void **>(&texture));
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
    Util::Fq::CreateObject(IID_IFqBrush, IID_IFqBrush, reinterpret_cast<void **>(&brush));
    CComPtr<IFqDraw> draw;
    if (brush) {
        brush->put_clrFrom(argb);
        brush->QueryInterface(IID_IFqDraw, reinterpret_cast<void **>(&draw));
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
    double values[4] = {l, t, r, b};
    node->PutBinary(name, values, sizeof(values));
}
