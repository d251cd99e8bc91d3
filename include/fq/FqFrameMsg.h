// Frame messages: the ids and the record layouts of every family.
//
// A record is 32-bit words: id, 0, size of the whole record in bytes (24, 32, 40, 48 or 56 by family),
// 0, then the payload. The sender builds it on its own stack, zero-filled (the initialisers below),
// sets the id and the payload, and keeps ownership; handlers never keep the pointer. Every payload
// word a layout does not name stays 0. tagBaseArg (the 32-byte family) is declared with the interfaces
// (FqElement.idl); the typed records below share its first four words and are passed as tagBaseArg*.
// Mouse positions in records built by the message route are screen coordinates.
#pragma once

#include <windows.h>
#include <stddef.h>
#include <string.h>

#include "FqElement.h"

enum FQMSG_ID : DWORD {
    // Mouse (32 bytes)
    FQMSG_MOUSEMOVE = 101,
    FQMSG_MOUSEENTER = 102,
    FQMSG_MOUSELEAVE = 103,
    FQMSG_MOUSEWHEEL = 104,
    FQMSG_LBUTTONDOWN = 105,
    FQMSG_LBUTTONUP = 106,
    FQMSG_RBUTTONDOWN = 107,
    FQMSG_RBUTTONUP = 108,
    FQMSG_LCLICK = 109,
    FQMSG_RCLICK = 110,
    FQMSG_SETCURSOR = 111,
    FQMSG_LDBLCLICK = 113,
    FQMSG_RDBLCLICK = 114,
    FQMSG_MOUSEACTIVATE = 115,
    // Keyboard (32 bytes)
    FQMSG_CHAR = 201,
    FQMSG_HOTKEY = 202,
    FQMSG_KEYDOWN = 203,
    FQMSG_KEYUP = 204,
    FQMSG_SYSKEYDOWN = 205,
    FQMSG_SYSKEYUP = 206,
    // Frame drag (56 bytes)
    FQMSG_DRAGBEGIN = 401,
    FQMSG_DRAGEND = 402,
    FQMSG_DRAGMOVE = 403,
    // Press tracking (48 bytes)
    FQMSG_TRACKBEGIN = 501,
    FQMSG_TRACKEND = 502,
    FQMSG_TRACKMOVE = 503,
    // OLE drag source (32 bytes)
    FQMSG_OLEDRAGBEGIN = 601,
    FQMSG_OLEDRAGEND = 602,
    FQMSG_OLEDRAGQUERYFRAME = 603,
    // OLE drop target (48 bytes)
    FQMSG_OLEDRAGENTER = 701,
    FQMSG_OLEDRAGLEAVE = 702,
    FQMSG_OLEDRAGOVER = 703,
    FQMSG_OLEDROP = 704,
    // Non-client (32 bytes)
    FQMSG_NCACTIVATE = 801,
    FQMSG_NCCALCSIZE = 802,
    FQMSG_NCHITTEST = 803,
    FQMSG_NCLBUTTONDOWN = 804,
    FQMSG_NCLBUTTONUP = 805,
    FQMSG_NCLBUTTONDBLCLK = 806,
    FQMSG_NCRBUTTONDOWN = 807,
    FQMSG_NCRBUTTONUP = 808,
    FQMSG_NCPAINT = 811,
    // Window (40 bytes)
    FQMSG_PAINT = 901,
    FQMSG_SIZE = 903,
    FQMSG_MINMAXINFO = 905,
    FQMSG_CLOSE = 906,
    FQMSG_SETFOCUS = 907,
    FQMSG_KILLFOCUS = 908,
    FQMSG_NOTIFY = 909,
    FQMSG_COMMAND = 910,
    FQMSG_WINDOWDESTROYED = 911,
    FQMSG_WINDOWPOSCHANGING = 912,
    FQMSG_ACTIVATE = 913,
    FQMSG_ENABLEWINDOW = 914,
    FQMSG_ACTIVATEAPP = 915,
    FQMSG_DISPLAYCHANGE = 916,
    FQMSG_CTLCOLOR = 917,
    FQMSG_DRAWITEM = 918,
    FQMSG_MEASUREITEM = 919,
    FQMSG_DELETEITEM = 920,
    FQMSG_COMPAREITEM = 921,
    FQMSG_ERASEBACKGROUND = 922,
    FQMSG_PAINTOVER = 923,
    FQMSG_PARENTCHANGE = 924,
    FQMSG_SETTEXT = 925,
    FQMSG_LOCK = 926,
    FQMSG_BACKGROUNDCHANGE = 927,
    FQMSG_ALPHACHANGE = 928,
    FQMSG_SHOWWINDOW = 929,
    FQMSG_SYSCOMMAND = 930,
    FQMSG_SIZEMOVEBEGIN = 931,
    FQMSG_SIZEMOVEEND = 932,
    FQMSG_PREPAINT = 933,
    FQMSG_MOVING = 934,
    // Control (24 bytes)
    FQMSG_DEFAULTACTION = 1001,
    FQMSG_DEFAULTCHANGE = 1002,
    FQMSG_FOCUSCHANGE = 1003,
    // Geometry and state notices (48 bytes)
    FQMSG_SIZECHANGE = 1101,
    FQMSG_LOCATIONCHANGE = 1102,
    FQMSG_ZORDERCHANGE = 1103,
    FQMSG_PADDINGCHANGE = 1104,
    FQMSG_BORDERCHANGE = 1106,
    FQMSG_QUERYWINDOWREGION = 1107,
    FQMSG_HIDDENCHANGE = 1108,
    FQMSG_WINDOWRECTCHANGE = 1109,
    FQMSG_INHERITEDSHOWCHANGE = 1110,
    FQMSG_INHERITEDENABLECHANGE = 1111,
    FQMSG_ENABLECHANGE = 1112,
    // IME (24 bytes)
    FQMSG_IMESETCONTEXT = 1201,
    FQMSG_IMENOTIFY = 1202,
    FQMSG_IMECONTROL = 1203,
    FQMSG_IMECOMPOSITIONFULL = 1204,
    FQMSG_IMESELECT = 1205,
    FQMSG_IMECHAR = 1206,
    FQMSG_IMEREQUEST = 1207,
    FQMSG_IMEKEYDOWN = 1208,
    FQMSG_IMEKEYUP = 1209,
    FQMSG_IMESTARTCOMPOSITION = 1210,
    FQMSG_IMEENDCOMPOSITION = 1211,
    FQMSG_IMECOMPOSITION = 1212,
    // Clipboard (24 bytes, no payload)
    FQMSG_COPY = 1301,
    FQMSG_PASTE = 1302,
    FQMSG_CUT = 1303,
    FQMSG_CLEAR = 1304,
    FQMSG_UNDO = 1305,
    // Owner-draw request for one item, sent to the sender alone before the item is painted; each
    // sender defines its payload (48 bytes). Marked handled, it replaces the item's default painting.
    FQMSG_CUSTOMDRAWITEM = 1401,
};

// Size in bytes of the record family of an id; 0 for an id that is not assigned.
inline DWORD FqFrameMsgSize(DWORD id)
{
    if ((id >= 1001 && id <= 1003) || (id >= 1201 && id <= 1212) || (id >= 1301 && id <= 1305))
        return 24;
    if ((id >= 101 && id <= 115 && id != 112) || (id >= 201 && id <= 206) || (id >= 601 && id <= 603) ||
        (id >= 801 && id <= 811 && id != 809 && id != 810))
        return 32;
    if (id >= 901 && id <= 934 && id != 902 && id != 904)
        return 40;
    if ((id >= 501 && id <= 503) || (id >= 701 && id <= 704) || (id >= 1101 && id <= 1112 && id != 1105) ||
        id == 1401)
        return 48;
    if (id >= 401 && id <= 403)
        return 56;
    return 0;
}

#define FQ_BASEARG_HEAD   \
    DWORD dwMsgId;        \
    DWORD dwReserved0;    \
    DWORD dwSize;         \
    DWORD dwReserved1

// The four families besides tagBaseArg, as plain payload words.
struct tagBaseArg24 { FQ_BASEARG_HEAD; DWORD dwParam[2]; };
struct tagBaseArg40 { FQ_BASEARG_HEAD; DWORD dwParam[6]; };
struct tagBaseArg48 { FQ_BASEARG_HEAD; DWORD dwParam[8]; };
struct tagBaseArg56 { FQ_BASEARG_HEAD; DWORD dwParam[10]; };

// Record initialisers: clear the whole record (id and reserved words included) and set the size word.
// The id is written after the call.
inline tagBaseArg24 *InitBaseArg24(tagBaseArg24 *arg)
{
    memset(arg, 0, sizeof(*arg));
    arg->dwSize = sizeof(*arg);
    return arg;
}
inline tagBaseArg *InitBaseArg(tagBaseArg *arg)
{
    memset(arg, 0, sizeof(*arg));
    arg->dwSize = sizeof(*arg);
    return arg;
}
inline tagBaseArg40 *InitBaseArg40(tagBaseArg40 *arg)
{
    memset(arg, 0, sizeof(*arg));
    arg->dwSize = sizeof(*arg);
    return arg;
}
inline tagBaseArg48 *InitBaseArg48(tagBaseArg48 *arg)
{
    memset(arg, 0, sizeof(*arg));
    arg->dwSize = sizeof(*arg);
    return arg;
}
inline tagBaseArg56 *InitBaseArg56(tagBaseArg56 *arg)
{
    memset(arg, 0, sizeof(*arg));
    arg->dwSize = sizeof(*arg);
    return arg;
}

// Typed views of one payload shape each; the comment names the ids that use it. Unnamed words are
// padding that stays 0.

// 101, 102, 106, 108, 109, 110, 113, 114 (103 carries none).
struct tagMouseArg { FQ_BASEARG_HEAD; int x; int y; DWORD dwKeyState; DWORD dwUnused; };
// 104
struct tagMouseWheelArg { FQ_BASEARG_HEAD; int x; int y; int nDelta; DWORD dwKeyState; };
// 105, 107
struct tagMouseButtonDownArg { FQ_BASEARG_HEAD; int x; int y; DWORD dwDoubleClick; DWORD dwKeyState; };
// 111
struct tagSetCursorArg { FQ_BASEARG_HEAD; DWORD dwHitTest; int x; int y; DWORD dwUnused; };
// 115
struct tagMouseActivateArg { FQ_BASEARG_HEAD; HWND hwndTop; DWORD dwHitTest; DWORD dwMouseMsg; DWORD dwUnused; };
// 201 (the character is a 16-bit value in its word)
struct tagCharArg { FQ_BASEARG_HEAD; DWORD dwChar; int nRepeat; DWORD dwUnused[2]; };
// 202
struct tagHotKeyArg { FQ_BASEARG_HEAD; int nHotKeyId; DWORD dwModifiers; DWORD dwVirtualKey; DWORD dwUnused; };
// 203-206: down is 1 for 203 and 205, 0 for 204 and 206.
struct tagKeyArg { FQ_BASEARG_HEAD; DWORD dwVirtualKey; DWORD dwDown; int nRepeat; DWORD dwFlags; };
// 401: limits valid is 1 when the frame has a parent; the limits are (0, 0, parent width, height).
struct tagDragBeginArg {
    FQ_BASEARG_HEAD;
    int x; int y; DWORD dwKeyState; DWORD dwUnused0;
    DWORD dwLimitsValid; RECT rcLimits; DWORD dwUnused1;
};
// 402, 403: the active word is 1 for 403 only.
struct tagDragMoveArg { FQ_BASEARG_HEAD; int x; int y; DWORD dwKeyState; DWORD dwUnused0; DWORD dwActive; DWORD dwUnused1[5]; };
// 501
struct tagTrackBeginArg { FQ_BASEARG_HEAD; int x; int y; DWORD dwKeyState; DWORD dwLimitsValid; RECT rcLimits; };
// 502, 503: the active word is 1 for 503 only.
struct tagTrackMoveArg { FQ_BASEARG_HEAD; int x; int y; DWORD dwKeyState; DWORD dwActive; DWORD dwUnused[4]; };
// 601: allow is 1 on entry, a handler clears it to cancel; length and data are the handler's answer
// (the data stays owned by the handler).
struct tagOleDragBeginArg { FQ_BASEARG_HEAD; DWORD dwAllow; DWORD dwLength; void *pData; DWORD dwUnused; };
// 602: the length and data answered to 601, so that the frame can free its data.
struct tagOleDragEndArg { FQ_BASEARG_HEAD; DWORD dwLength; void *pData; DWORD dwUnused[2]; };
// 603: out, a frame with a reference (released by the sender); null means the pressed frame.
struct tagOleDragQueryFrameArg { FQ_BASEARG_HEAD; IFqFrame *pFrame; DWORD dwUnused[3]; };
// 701
struct tagOleDragEnterArg {
    FQ_BASEARG_HEAD;
    IDataObject *pDataObject; DWORD dwKeyState; int x; int y; DWORD *pdwEffect; DWORD dwUnused[3];
};
// 703 (702 carries none)
struct tagOleDragOverArg { FQ_BASEARG_HEAD; DWORD dwKeyState; int x; int y; DWORD *pdwEffect; DWORD dwUnused[4]; };
// 704: the drop data are built and freed by the drag-and-drop objects.
struct tagOleDropArg {
    FQ_BASEARG_HEAD;
    IDataObject *pDataObject; DWORD dwKeyState; int x; int y; DWORD *pdwEffect; DWORD dwLength; void *pData;
    DWORD dwUnused;
};
// 801
struct tagNcActivateArg { FQ_BASEARG_HEAD; DWORD dwActive; DWORD dwUnused[3]; };
// 802
struct tagNcCalcSizeArg { FQ_BASEARG_HEAD; WPARAM wParam; LPARAM lParam; DWORD dwUnused[2]; };
// 803: the answer is the result value (an HT code).
struct tagNcHitTestArg { FQ_BASEARG_HEAD; int x; int y; DWORD dwUnused[2]; };
// 804, 807
struct tagNcButtonDownArg { FQ_BASEARG_HEAD; DWORD dwZero; int x; int y; DWORD dwHitTest; };
// 805, 806, 808
struct tagNcButtonArg { FQ_BASEARG_HEAD; int x; int y; DWORD dwHitTest; DWORD dwUnused; };
// 811
struct tagNcPaintArg { FQ_BASEARG_HEAD; HRGN hrgnUpdate; DWORD dwUnused[3]; };
// 901, 922, 923
struct tagPaintArg { FQ_BASEARG_HEAD; HANDLE hCanvas; RECT rcPaint; DWORD dwUnused; };
// 903
struct tagSizeArg { FQ_BASEARG_HEAD; DWORD dwType; int nWidth; int nHeight; DWORD dwUnused[3]; };
// 905
struct tagMinMaxInfoArg { FQ_BASEARG_HEAD; DWORD dwUnused0; MINMAXINFO *pInfo; DWORD dwUnused1[4]; };
// 906: out, the cancel flag (nonzero keeps the window).
struct tagCloseArg { FQ_BASEARG_HEAD; DWORD dwCancel; WPARAM wParam; DWORD dwUnused[4]; };
// 907 (the window that lost the focus), 908 (the window that gets it)
struct tagFocusWindowArg { FQ_BASEARG_HEAD; HWND hwndOther; DWORD dwUnused[5]; };
// 909
struct tagNotifyArg { FQ_BASEARG_HEAD; WPARAM wParam; NMHDR *pHeader; DWORD dwUnused[4]; };
// 910
struct tagCommandArg { FQ_BASEARG_HEAD; DWORD dwId; HWND hwndControl; DWORD dwCode; DWORD dwUnused[3]; };
// 912
struct tagWindowPosChangingArg { FQ_BASEARG_HEAD; DWORD dwUnused0; WINDOWPOS *pPos; DWORD dwUnused1[4]; };
// 913
struct tagActivateArg { FQ_BASEARG_HEAD; DWORD dwState; HWND hwndOther; DWORD dwMinimized; DWORD dwUnused[3]; };
// 914
struct tagEnableWindowArg { FQ_BASEARG_HEAD; DWORD dwEnabled; DWORD dwUnused[5]; };
// 915
struct tagActivateAppArg { FQ_BASEARG_HEAD; DWORD dwActive; DWORD dwThreadId; DWORD dwUnused[4]; };
// 916
struct tagDisplayChangeArg { FQ_BASEARG_HEAD; int nWidth; int nHeight; DWORD dwBitsPerPixel; DWORD dwUnused[3]; };
// 917: kind is CTLCOLOR_MSGBOX (0) to CTLCOLOR_STATIC (6).
struct tagCtlColorArg { FQ_BASEARG_HEAD; HANDLE hCanvas; HWND hwndControl; DWORD dwKind; DWORD dwUnused[3]; };
// 918-921: the wParam and the item structure of the native message.
struct tagItemArg { FQ_BASEARG_HEAD; WPARAM wParam; void *pItem; DWORD dwUnused[4]; };
// 924: the new parent (null when removed).
// 1401 from the third combo box list: one row, in the list's content coordinates, with its item data.
struct tagComboList2DrawItemArg {
    FQ_BASEARG_HEAD;
    DWORD dwReserved2;
    BOOL bHighlighted;
    UINT_PTR hCanvas;
    RECT rcItem;
    int nItemData;
};
struct tagParentChangeArg { FQ_BASEARG_HEAD; IFqFrame *pParent; DWORD dwUnused[5]; };
// 925
struct tagSetTextArg { FQ_BASEARG_HEAD; DWORD dwUnused0; LPCWSTR pszText; DWORD dwUnused1[4]; };
// 926
struct tagLockArg { FQ_BASEARG_HEAD; DWORD dwLock; DWORD dwUnused[5]; };
// 928 (8-bit value in the word)
struct tagAlphaChangeArg { FQ_BASEARG_HEAD; DWORD dwAlpha; DWORD dwUnused[5]; };
// 929
struct tagShowWindowArg { FQ_BASEARG_HEAD; DWORD dwShown; DWORD dwStatus; DWORD dwUnused[4]; };
// 930
struct tagSysCommandArg { FQ_BASEARG_HEAD; DWORD dwCommand; int x; int y; DWORD dwUnused[3]; };
// 933: the frame's visible rectangle in window coordinates.
struct tagPrePaintArg { FQ_BASEARG_HEAD; RECT rcVisible; DWORD dwUnused[2]; };
// 934: the proposed window rectangle.
struct tagMovingArg { FQ_BASEARG_HEAD; RECT *prcWindow; DWORD dwUnused[5]; };
// 1001 (the action argument), 1002 and 1003 (1 on, 0 off)
struct tagControlArg { FQ_BASEARG_HEAD; DWORD dwValue; DWORD dwUnused; };
// 1101
struct tagSizeChangeArg { FQ_BASEARG_HEAD; int nOldWidth; int nOldHeight; int nNewWidth; int nNewHeight; DWORD dwUnused[4]; };
// 1102
struct tagLocationChangeArg { FQ_BASEARG_HEAD; int nOldX; int nOldY; int nNewX; int nNewY; DWORD dwUnused[4]; };
// 1103
struct tagZOrderChangeArg { FQ_BASEARG_HEAD; IFqFrame *pFrame; DWORD dwUnused[7]; };
// 1104 (padding), 1109 (window rectangle, window coordinates)
struct tagRectChangeArg { FQ_BASEARG_HEAD; RECT rcOld; RECT rcNew; };
// 1106, 1108, 1110, 1111, 1112: one value (1110 and 1111 hand the parent's value down unconverted).
struct tagStateChangeArg { FQ_BASEARG_HEAD; DWORD dwValue; DWORD dwUnused[7]; };
// 1107: out, a region that the window frame answers; ownership passes to the sender.
struct tagQueryWindowRegionArg { FQ_BASEARG_HEAD; HRGN hrgn; DWORD dwUnused[7]; };
// 1201-1212 (1204, 1210 and 1211 carry none)
struct tagImeArg { FQ_BASEARG_HEAD; WPARAM wParam; LPARAM lParam; };

#undef FQ_BASEARG_HEAD

// Clears a typed record, sets its size word (its family's size) and its id.
template <class T>
inline T *FqInitFrameMsg(T *arg, DWORD id)
{
    memset(arg, 0, sizeof(T));
    arg->dwSize = sizeof(T);
    arg->dwMsgId = id;
    return arg;
}

template <class T>
inline tagBaseArg *FqBaseArg(T *arg)
{
    return reinterpret_cast<tagBaseArg *>(arg);
}

static_assert(sizeof(tagBaseArg) == 32 && sizeof(tagBaseArg24) == 24 && sizeof(tagBaseArg40) == 40 &&
                  sizeof(tagBaseArg48) == 48 && sizeof(tagBaseArg56) == 56,
              "record families");
