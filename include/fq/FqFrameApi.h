// Frame-message dispatch, hit testing, the geometry and lock notices, the mode exports and the frame
// counters.
#pragma once

#include <windows.h>

#include <deque>
#include <map>

#include "fq/FqApi.h"
#include "FqFrame.h"

namespace Util {
namespace Fq {

// Offers the record to the mode manager, then (unless noRoute) previews it from the root down to the
// target's parent, handles it at the target and bubbles it up to the root; hooks before handlers at
// every frame. The caller owns handled and result. The HRESULT of the last step that ran; E_FAIL for
// a null or invalid target.
FQ_API HRESULT DispatchFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                BOOL noRoute);

// Ids of the two modes the mode manager starts with.
const int FQMODE_NORMAL = 1;
const int FQMODE_EDIT = 2;

// Mode exports: -1 and TRUE when no mode manager can be had.
FQ_API int GetCurrentModeId();
// Asks the window frame alone (FQMSG_QUERYWINDOWREGION) for its window region and gives a copy of the
// answer, or no region when nobody answered, to the window's SetWindowRgn. The HRESULT of the dispatch.
FQ_API HRESULT UpdateWindowRegion(IFqFrame *window);
FQ_API BOOL IsFrameReachable(IFqFrame *frame);
FQ_API HRESULT SetCurrentMode(int id);
FQ_API HRESULT SetModeAttr(int id, IJvData *attrs);

} // namespace Fq

namespace MsgEvt {

// Each sends through the full route and returns the result value the handlers left (0 when nobody
// wrote it); a null frame or equal old and new values send nothing and return 0.
FQ_API LRESULT DispatchMsg_SizeChange(IFqFrame *frame, tagSIZE oldSize, tagSIZE newSize);
FQ_API LRESULT DispatchMsg_LocationChange(IFqFrame *frame, tagPOINT oldPoint, tagPOINT newPoint);
FQ_API LRESULT DispatchMsg_PaddingChange(IFqFrame *frame, tagRECT oldRect, tagRECT newRect);
// Sends on every call.
FQ_API LRESULT DispatchMsg_Lock(IFqFrame *frame, int lock);

} // namespace MsgEvt
} // namespace Util

// The frame a screen point addresses (descent search in the normal mode, topmost of all otherwise),
// with a reference; NULL and E_FAIL when the point is not over the tree.
HRESULT FrameFromPoint(IFqFrame *root, const POINT *screenPoint, IFqElement **out);
// Every frame under the point, in the order of the current mode's search; one reference each.
void CollectFramesFromPoint(IFqFrame *root, const POINT *screenPoint, std::deque<IFqFrame *> &frames);
BOOL IsWindowInForeground(IFqFrame *frame);
// Owner window -> popup window of each running modal loop, in insertion order.
std::multimap<HWND, HWND> &GetModalOwnerMap();

// Live frames and frames ever constructed.
extern "C" FQ_API float GetFqFrameCount();
extern "C" FQ_API float GetTotalFqFrameCount();
