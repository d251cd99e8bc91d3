// Host functions over framework windows: raising a window, its input-method context, closing every
// popup of the thread, a menu popped up next to a frame, a system-style message box, clearing a
// window's mouse state and the frame under a point.
#pragma once

#include <windows.h>
#include <imm.h>

#include "fq/FqApi.h"
#include "FqFrame.h"
#include "FqMenuEx.h"
#include "FqMessageBox.h"
#include "FqWin.h"
#include "jv/JvString.h"

// The class name of every framework window.
#define FQ_WINDOW_CLASS_NAME L"JvFqbase"

namespace Util {
namespace Fq {

// Topmost and back, brought to the top and to the foreground; nothing for a null window.
FQ_API void SetForegroundWindow(IFqWin *window);
// The previous context is not returned; nothing for a null window.
FQ_API void ImmAssociateContext(IFqWin *window, HIMC context);
// Closes (WM_CLOSE, wParam 1) every top-level window of the calling thread: a framework window after
// the modal popups it owns (innermost first); any other visible window unless it is an input-method
// window.
FQ_API void ClosePopupWindows();
// Shows the menu at the anchor's bottom-left corner, or at its top-right corner when the anchor is an
// item of an open menu. Nothing when either is null.
FQ_API void PopupMenu(IFqMenuEx *menu, IFqFrame *anchor);
// Runs a system message box modally for the owner and answers its dialog result (0 when it wrote
// none). box, when given, receives the box with a reference before it runs.
FQ_API HRESULT MessageBoxW(IFqFrame *owner, IFqSysMessageBox **box, CJvStringW text, CJvStringW caption,
                           int type);
// Clears the mouse state of the first window among the frame's ancestors (not the frame itself);
// E_FAIL for a null frame or without such an ancestor.
FQ_API HRESULT ClearMousePointer(IFqFrame *frame);
// The topmost frame under a screen point, from the root down.
FQ_API HRESULT TopFrameFromPoint(IFqFrame *root, const POINT *point, IFqFrame **out);

} // namespace Fq
} // namespace Util
