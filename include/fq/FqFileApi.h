// Files of the platform's virtual file system as streams of the image library, images and icons read
// from such files, small file questions, and point conversions between screen, window and frame.
#pragma once

#include <windows.h>

#include "fq/FqApi.h"
#include "jv/JvString.h"
#include "mirrane/image/CxFile.h"
#include "FqFrame.h"

namespace Util {
namespace Fq {

// A stream over the file (a plain path is taken as under "OSRoot:"), opened with FS::CreateFileW's
// mode; *out gets it (free it with delete, which the image library's allocator serves), or null when
// the path is empty or the file does not open (logged).
FQ_API void CreatexFile(CxFile **out, const CJvStringW &path, DWORD mode);

// The point (screen) relative to the frame: to the frame's window's client area, then minus the frame's
// window rectangle's top-left. A null frame leaves it.
FQ_API void ScreenPoint2ClientPoint(IFqFrame *frame, POINT &point);
// The point (in the frame's parent's space) plus the parent's window rectangle's top-left; nothing for a
// null frame or one without parent.
FQ_API void FramePoint2WindowPoint(IFqFrame *frame, POINT &point);

// The drag image of the frame at the screen point, and its end. Always 0.
FQ_API HRESULT BeginDrag(IFqFrame *frame, POINT point);
FQ_API void BeginDragEffect(IFqFrame *frame, POINT point);
FQ_API HRESULT EndDrag();
FQ_API void EndDragEffect();

// A name whose first colon is at index 4 or later is a virtual-file-system path: an icon file gives an
// HICON, any other image an HBITMAP for the screen scaled to cx by cy (aspect kept). Other names go to
// the system's LoadImageW for the process module. Null when the file cannot be opened or decoded.
FQ_API HANDLE LoadImageW(LPCWSTR name, UINT type, int cx, int cy, UINT flags);

// The icon of an icon file's first image; E_FAIL when the file is missing or malformed (every count,
// size and offset is checked against the file).
HRESULT LoadIconFile(const CJvStringW &path, HICON *icon);
CJvStringW ToPureFilePath(const CJvStringW &path);
BOOL FileExists(const CJvStringW &path);
// The fixed file version of a file's version resource.
BOOL GetFileVersion(LPCWSTR path, DWORD *mostSignificant, DWORD *leastSignificant);
// The registered in-process server of a class ("" when none); REG_EXPAND_SZ values are expanded.
CJvStringW GetInprocServerPath(REFCLSID clsid);

} // namespace Fq
} // namespace Util
