/*
 * Converts points between screen, window and frame coordinates, forwards drag calls, loads images
 * by name and reads file versions and COM server paths. LoadImageW is the branching part: it sends
 * plain names to the system's loader and names with a later colon through CxFile, where icons go
 * to LoadIconFile and other formats are decoded by CxImage. The functions keep no state between
 * calls.
 */
#include "fq/FqFileApi.h"

#include <memory>
#include <vector>

#include "atl/ComPtr.h"
#include "fq/FqDragImageApi.h"
#include "jv/JvUtil.h"
#include "mirrane/JvFileSystem.h"
#include "mirrane/image/CxImage.h"
#include "mirrane/image/CxImageHelper.h"

#include "CFqIconReader.h"

namespace {

// A colon at one of the first positions belongs to a drive letter or is no root at all.
const int kFirstRootColon = 4;
const DWORD kMaxServerPath = MAX_PATH;
const DWORD kRegistryBuffer = 1024;

} // namespace

namespace Util {
namespace Fq {

// Goes from screen to window client coordinates, then to the frame's own origin. With the client
// area at screen (100,50) and the frame at (20,10), screen (150,90) becomes (50,40), then (30,30).
void ScreenPoint2ClientPoint(IFqFrame *frame, POINT &point)
{
    if (!frame)
        return;
    HWND hwnd = nullptr;
    frame->GetHwnd(&hwnd);
    if (hwnd)
        ::ScreenToClient(hwnd, &point);
    RECT rect = {};
    if (SUCCEEDED(frame->GetWindowRect(&rect))) {
        point.x -= rect.left;
        point.y -= rect.top;
    }
}

// Adds the parent's origin, since the point is relative to the parent: (5,5) under a parent at
// (20,10) gives (25,15). Without a parent the point stays as it is.
void FramePoint2WindowPoint(IFqFrame *frame, POINT &point)
{
    if (!frame)
        return;
    atl::CComPtr<IFqFrame> parent;
    if (FAILED(frame->GetParent(&parent)) || !parent)
        return;
    RECT rect = {};
    if (SUCCEEDED(parent->GetWindowRect(&rect))) {
        point.x += rect.left;
        point.y += rect.top;
    }
}

HRESULT BeginDrag(IFqFrame *frame, POINT point) { return BeginDragImage(frame, point.x, point.y); }

void BeginDragEffect(IFqFrame *frame, POINT point) { BeginDragImage(frame, point.x, point.y); }

HRESULT EndDrag() { return EndDragImage(); }

void EndDragEffect() { EndDragImage(); }

HRESULT LoadIconFile(const CJvStringW &path, HICON *icon)
{
    if (!icon)
        return E_FAIL;
    CFqIconReader reader;
    *icon = reader.Read(path);
    return *icon ? S_OK : E_FAIL;
}

HANDLE LoadImageW(LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (!name)
        return nullptr;
    // Only the first colon counts: at index 1, as in "C:\a.bmp", the name goes to the system call
    // with the caller's flags; at index 4 or later it is opened as a file.
    const wchar_t *colon = wcschr(name, L':');
    if (!colon || colon - name < kFirstRootColon)
        return ::LoadImageW(::GetModuleHandleW(nullptr), name, type, cx, cy, flags);

    CxFile *raw = nullptr;
    CreatexFile(&raw, name, JVFILE_SHARE_ALL);
    if (!raw)
        return nullptr;
    std::unique_ptr<CxFile> stream(raw);
    if (CxImageHelper::FindFormat(stream.get()) == CXIMAGE_FORMAT_ICO) {
        // LoadIconFile opens the name again by itself, so this stream is closed first. The result
        // is then an icon handle, not a bitmap, and cx and cy play no part.
        stream->Close();
        HICON icon = nullptr;
        LoadIconFile(name, &icon);
        return icon;
    }
    CxImage image;
    // Finding the format has already read from the stream; decoding must start at the first byte.
    stream->Seek(0, SEEK_SET);
    const bool decoded = image.Load(stream.get(), CXIMAGE_FORMAT_UNKNOWN) && image.IsValid();
    stream->Close();
    if (!decoded)
        return nullptr;
    image.Thumbnail(cx, cy);
    return image.MakeBitmap(nullptr);
}

CJvStringW ToPureFilePath(const CJvStringW &path) { return ::FS::ConvertToPureFile(path); }

BOOL FileExists(const CJvStringW &path) { return ::FS::IsFileExist(path); }

// Both outputs are written only after every step has succeeded, so they keep their old values on
// FALSE.
BOOL GetFileVersion(LPCWSTR path, DWORD *mostSignificant, DWORD *leastSignificant)
{
    if (!path || !mostSignificant || !leastSignificant)
        return FALSE;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (!size)
        return FALSE;
    std::vector<BYTE> block(size + 2);
    if (!GetFileVersionInfoW(path, 0, size, block.data()))
        return FALSE;
    VS_FIXEDFILEINFO *info = nullptr; // points into block
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO))
        return FALSE;
    *mostSignificant = info->dwFileVersionMS;
    *leastSignificant = info->dwFileVersionLS;
    return TRUE;
}

CJvStringW GetInprocServerPath(REFCLSID clsid)
{
    CJvStringW key = CJvStringW(L"CLSID\\") + Util::Com::GuidToString(clsid) + L"\\InprocServer32";
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return CJvStringW();
    wchar_t value[kRegistryBuffer / sizeof(wchar_t) + 1] = {};
    DWORD bytes = kRegistryBuffer, kind = 0;
    // At most 1024 bytes are read, filling indexes 0 to 511 of the 513 characters; index 512 stays
    // free for the terminator, which registry strings may lack. A longer value fails here and
    // gives an empty string.
    LONG status = RegQueryValueExW(handle, nullptr, nullptr, &kind, reinterpret_cast<BYTE *>(value), &bytes);
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS)
        return CJvStringW();
    value[kRegistryBuffer / sizeof(wchar_t)] = 0;
    if (kind == REG_SZ) {
        value[kMaxServerPath] = 0;
        return CJvStringW(value);
    }
    if (kind == REG_EXPAND_SZ) {
        wchar_t expanded[kMaxServerPath + 1] = {};
        // The count includes the terminator, and a count above the buffer size means the text did
        // not fit. Such a path comes back empty, while a plain REG_SZ is cut at 260 characters.
        const DWORD n = ExpandEnvironmentStringsW(value, expanded, kMaxServerPath);
        return n && n <= kMaxServerPath ? CJvStringW(expanded) : CJvStringW();
    }
    return CJvStringW();
}

} // namespace Fq
} // namespace Util
