// Point conversions, images and icons read through the virtual file system, and small file questions.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqFileApi.h"
#include "fq/FqObjectApi.h"
#include "mirrane/JvFileSystem.h"
#include "mirrane/image/CxImage.h"
#include "runtime/CFqIconReader.h"

namespace {

// The process id in the name keeps parallel runs apart. Calling this again is harmless: creating a
// directory that exists just fails, and the result is not looked at.
std::wstring TempDir()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring dir = std::wstring(temp) + L"fq_fileimage_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

// An existing file of that name is replaced, so a loop can reuse one name. The handle shares
// nothing and has to be closed before the code under test opens the path.
std::wstring WriteBytes(const std::wstring &name, const std::vector<BYTE> &bytes)
{
    std::wstring path = TempDir() + L"\\" + name;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
    return path;
}

// Writes the low byte first and overwrites in place, so the vector must already reach past at + 1.
void Put16(std::vector<BYTE> &b, size_t at, WORD v)
{
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}
// Low byte first as well: 0xFFFF0000 becomes 00 00 FF FF, which as a 32-bit pixel is blue 0, green
// 0, red 255, alpha 255.
void Put32(std::vector<BYTE> &b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A 16 x 16, 32-bit icon file of one image, opaque red.
std::vector<BYTE> IconFile()
{
    // A 40-byte header, 1024 bytes of colour and a 64-byte mask give 1128. A mask row has 16 bits
    // but is padded to 4 bytes.
    const DWORD image = 40 + 16 * 16 * 4 + 16 * 4;
    // The file header takes 6 bytes and the single directory entry 16, so the file has 1150 bytes.
    // Whatever is not set below stays zero, the mask included.
    std::vector<BYTE> b(6 + 16 + image, 0);
    Put16(b, 2, 1);
    Put16(b, 4, 1);
    b[6] = 16;
    b[7] = 16;
    Put16(b, 10, 1);
    Put16(b, 12, 32);
    // The directory entry gives the image's size and then its offset, 22, which is 6 + 16.
    Put32(b, 14, image);
    Put32(b, 18, 22);
    Put32(b, 22, 40);
    Put32(b, 26, 16);
    // The height in an icon's bitmap header counts the colour rows and the mask rows together, so
    // 16 becomes 32.
    Put32(b, 30, 32);
    Put16(b, 34, 1);
    Put16(b, 36, 32);
    // The pixels start at 62, which is 22 + 40, and end before 1086. The last 64 bytes are the
    // mask.
    for (int i = 0; i < 256; ++i)
        Put32(b, 62 + i * 4, 0xFFFF0000);
    return b;
}

// Gives an empty pointer when creation fails, so callers check the result. With a parent, the new
// frame also becomes its child.
atl::CComPtr<IFqFrame> NewFrame(RECT rect, IFqFrame *parent)
{
    atl::CComPtr<IFqFrame> frame;
    Util::Fq::CreateObject(IID_IFqFrame, IID_IFqFrame, reinterpret_cast<void **>(&frame));
    if (frame) {
        frame->put_rect(rect);
        if (parent)
            parent->InsertChild(frame, nullptr);
    }
    return frame;
}

} // namespace

TEST(FramePoints, ConvertBetweenScreenWindowAndFrame)
{
    atl::CComPtr<IFqFrame> root = NewFrame({5, 5, 205, 205}, nullptr);
    atl::CComPtr<IFqFrame> child = NewFrame({10, 20, 60, 80}, root);
    ASSERT_TRUE(child);
    RECT childWindow = {};
    child->GetWindowRect(&childWindow);

    POINT p = {100, 100};
    Util::Fq::ScreenPoint2ClientPoint(child, p); // no native window: only the frame's offset
    EXPECT_EQ(100 - childWindow.left, p.x);
    EXPECT_EQ(100 - childWindow.top, p.y);

    RECT rootWindow = {};
    root->GetWindowRect(&rootWindow);
    POINT q = {1, 2};
    // The point moves by the corner of the root frame, not by that of the child it was given for.
    Util::Fq::FramePoint2WindowPoint(child, q);
    EXPECT_EQ(1 + rootWindow.left, q.x);
    EXPECT_EQ(2 + rootWindow.top, q.y);

    POINT same = {7, 8};
    // The root itself adds no offset, and a null frame leaves the point alone in both directions.
    Util::Fq::FramePoint2WindowPoint(root, same);
    Util::Fq::FramePoint2WindowPoint(nullptr, same);
    Util::Fq::ScreenPoint2ClientPoint(nullptr, same);
    EXPECT_EQ(7, same.x);
    EXPECT_EQ(8, same.y);
    child->Detach();
}

TEST(FileImages, VirtualPathsGiveScaledBitmapsAndIconsSystemNamesGoToTheSystem)
{
    const std::wstring dir = TempDir();
    // Maps the temporary directory to the root "Pics:". The mapping is not tied to this test's
    // scope, so it is taken out again at the end.
    ASSERT_EQ(S_OK, ::FS::AddFileSystem(FILESYSTEM_NATIVE, dir.c_str(), L"Pics:", 0, 0, 1));
    CxImage png;
    png.Create(40, 20, 24);
    ASSERT_TRUE(png.Save((dir + L"\\wide.png").c_str(), CXIMAGE_FORMAT_PNG));
    WriteBytes(L"red.ico", IconFile());

    // "Pics:" puts its colon at index 4: a path of the file system.
    HANDLE bitmap = Util::Fq::LoadImageW(L"Pics:wide.png", IMAGE_ICON, 20, 20, 0);
    ASSERT_TRUE(bitmap) << "a PNG is a bitmap whatever type was asked";
    BITMAP info = {};
    ASSERT_TRUE(GetObjectW(bitmap, sizeof(info), &info));
    EXPECT_EQ(20, info.bmWidth);
    // The 40 x 20 picture is stretched to exactly the size asked for; its proportions are not
    // kept.
    EXPECT_EQ(20, info.bmHeight);
    DeleteObject(bitmap);

    HANDLE icon = Util::Fq::LoadImageW(L"Pics:red.ico", IMAGE_BITMAP, 0, 0, 0);
    ASSERT_TRUE(icon);
    ICONINFO ii = {};
    EXPECT_TRUE(GetIconInfo(static_cast<HICON>(icon), &ii)) << "an icon file gives an icon";
    // GetIconInfo makes two new bitmaps that belong to the caller. Destroying the icon does not
    // free them.
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    DestroyIcon(static_cast<HICON>(icon));

    EXPECT_FALSE(Util::Fq::LoadImageW(L"Pics:absent.png", IMAGE_BITMAP, 0, 0, 0));
    // A drive letter: the system loader (from a file, as LR_LOADFROMFILE asks).
    std::wstring bmp = dir + L"\\plain.bmp";
    png.Save(bmp.c_str(), CXIMAGE_FORMAT_BMP);
    // Here the colon is at index 1, as in "C:", against index 4 in "Pics:".
    HANDLE system = Util::Fq::LoadImageW(bmp.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    ASSERT_TRUE(system);
    ASSERT_TRUE(GetObjectW(system, sizeof(info), &info));
    EXPECT_EQ(40, info.bmWidth) << "the system loader keeps the size";
    DeleteObject(system);
    ::FS::RemoveFileSystem(L"Pics:");
}

TEST(FileImages, MalformedIconFilesGiveNoIcon)
{
    // Each row spoils a copy of a good 1150-byte icon. 4000 entries would need 6 + 4000 * 16 =
    // 64006 bytes. In the wrapping row 0x10 + 0xFFFFFFF8 comes to 8 in 32 bits, so a plain sum
    // would seem to lie inside the file. Height 64 means 32 rows of 64 bytes, 2048 in all, more
    // than the whole 1128-byte image.
    struct Case {
        const char *name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*damage)(std::vector<BYTE> &);
    } cases[] = {
        {"reserved word 1", [](std::vector<BYTE> &b) { Put16(b, 0, 1); }},
        {"cursor file", [](std::vector<BYTE> &b) { Put16(b, 2, 2); }},
        {"no images", [](std::vector<BYTE> &b) { Put16(b, 4, 0); }},
        {"more entries than the file holds", [](std::vector<BYTE> &b) { Put16(b, 4, 4000); }},
        {"image size past the end", [](std::vector<BYTE> &b) { Put32(b, 14, 0x7FFFFFFF); }},
        {"offset past the end", [](std::vector<BYTE> &b) { Put32(b, 18, 0xFFFFFFF0); }},
        {"offset and size that wrap", [](std::vector<BYTE> &b) { Put32(b, 18, 0x10); Put32(b, 14, 0xFFFFFFF8); }},
        {"header size larger than the image", [](std::vector<BYTE> &b) { Put32(b, 22, 0x10000); }},
        {"bit count 7", [](std::vector<BYTE> &b) { Put16(b, 36, 7); }},
        {"width beyond the image limits", [](std::vector<BYTE> &b) { Put32(b, 26, 0x40000); }},
        {"bits that do not fit", [](std::vector<BYTE> &b) { Put32(b, 30, 64); }},
        {"truncated", [](std::vector<BYTE> &b) { b.resize(30); }},
    };
    std::vector<BYTE> good = IconFile();
    size_t first = 0, size = 0;
    int w = 0, h = 0;
    // The undamaged icon has to parse first; otherwise the refusals below would prove nothing
    // about the damage.
    ASSERT_TRUE(CFqIconReader::Parse(good, &first, &size, &w, &h));
    EXPECT_EQ(22u, first);
    EXPECT_EQ(16, w);
    for (const Case &c : cases) {
        std::vector<BYTE> bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(CFqIconReader::Parse(bytes, &first, &size, &w, &h)) << c.name;
        std::wstring path = WriteBytes(L"bad.ico", bytes);
        // Starts non-null to show that a failed load sets the handle to null.
        HICON icon = reinterpret_cast<HICON>(1);
        EXPECT_EQ(E_FAIL, Util::Fq::LoadIconFile(path.c_str(), &icon)) << c.name;
        EXPECT_EQ(nullptr, icon);
    }
    HICON icon = nullptr;
    EXPECT_EQ(E_FAIL, Util::Fq::LoadIconFile(L"", &icon));
}

TEST(FileQuestions, VersionsServersAndPaths)
{
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    DWORD ms = 0, ls = 0;
    EXPECT_TRUE(Util::Fq::GetFileVersion((std::wstring(system) + L"\\kernel32.dll").c_str(), &ms, &ls));
    EXPECT_NE(0u, ms);
    EXPECT_FALSE(Util::Fq::GetFileVersion(L"C:\\no\\such.dll", &ms, &ls));

    const CLSID clsid = {0x1c5e0a57, 0x62b4, 0x4e0e, {0x9f, 0x3a, 0x21, 0x5b, 0x7a, 0x0d, 0x44, 0x61}};
    // Spells the same id as clsid above; the two have to change together.
    const wchar_t *key = L"CLSID\\{1C5E0A57-62B4-4E0E-9F3A-215B7A0D4461}\\InprocServer32";
    EXPECT_TRUE(Util::Fq::GetInprocServerPath(clsid).IsEmpty()) << "not registered";
    HKEY handle = nullptr;
    // Writing under HKEY_CLASSES_ROOT can need administrator rights. Without them the case stops
    // here.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr));
    const wchar_t expand[] = L"%SystemRoot%\\fqtest.dll";
    // The null name addresses the key's default value. The size counts bytes with the closing
    // zero, which sizeof gives only because expand is an array.
    RegSetValueExW(handle, nullptr, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE *>(expand), sizeof(expand));
    wchar_t root[MAX_PATH];
    GetEnvironmentVariableW(L"SystemRoot", root, MAX_PATH);
    // A REG_EXPAND_SZ value comes back with its variables replaced, while the REG_SZ value below
    // comes back as it was written.
    EXPECT_EQ(std::wstring(root) + L"\\fqtest.dll", std::wstring(Util::Fq::GetInprocServerPath(clsid)));
    const wchar_t plain[] = L"C:\\x\\plain.dll";
    RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(plain), sizeof(plain));
    EXPECT_EQ(std::wstring(plain), std::wstring(Util::Fq::GetInprocServerPath(clsid)));
    const DWORD number = 5;
    RegSetValueExW(handle, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof(number));
    EXPECT_TRUE(Util::Fq::GetInprocServerPath(clsid).IsEmpty()) << "another type gives nothing";
    RegCloseKey(handle);
    // RegDeleteKeyW refuses a key that still has subkeys, so the inner key goes first.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, key);
    RegDeleteKeyW(HKEY_CLASSES_ROOT, L"CLSID\\{1C5E0A57-62B4-4E0E-9F3A-215B7A0D4461}");

    const std::wstring dir = TempDir();
    WriteBytes(L"here.txt", {1});
    EXPECT_TRUE(Util::Fq::FileExists((dir + L"\\here.txt").c_str()));
    EXPECT_FALSE(Util::Fq::FileExists((dir + L"\\gone.txt").c_str()));
    // A plain path to a file on disk comes back unchanged.
    EXPECT_EQ(dir + L"\\here.txt", std::wstring(Util::Fq::ToPureFilePath((dir + L"\\here.txt").c_str())));
}
