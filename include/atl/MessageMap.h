// The message map of a window object: ProcessWindowMessage answers TRUE for a message it handled
// (with lResult set) and FALSE for one the default procedure is to see.
//     BEGIN_MSG_MAP(CMyWnd)
//         MESSAGE_HANDLER(WM_CREATE, OnCreate)          LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled)
//         COMMAND_ID_HANDLER(IDOK, OnOk)                LRESULT OnOk(WORD code, WORD id, HWND ctl, BOOL& bHandled)
//         NOTIFY_CODE_HANDLER(NM_CLICK, OnClick)        LRESULT OnClick(int id, NMHDR* hdr, BOOL& bHandled)
//         CHAIN_MSG_MAP(CBaseWnd)
//     ALT_MSG_MAP(1)                                    a second map, chosen by dwMsgMapID
//     END_MSG_MAP()
// A handler that sets bHandled to FALSE lets the search go on.
#pragma once
#include <windows.h>
#include <olectl.h>

namespace atl {

// Routes window messages to handler functions through a method that the macros below assemble
// piece by piece. BEGIN_MSG_MAP opens ProcessWindowMessage and a switch over the map id, each
// entry adds a test to the current case, and END_MSG_MAP closes it all. Entries run in the order
// written, and the first one whose handler leaves bHandled TRUE ends the search with TRUE. They
// share the parameters and the local bHandled, so they work only between those two macros. Chain
// entries pass the same message on to another class's map and carry on below when it answers
// FALSE.
class CMessageMap {
public:
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID) = 0;

protected:
    // Protected and not virtual: an object cannot be deleted through a CMessageMap pointer, only
    // as its own type.
    ~CMessageMap() = default;
};

}  // namespace atl

// Leaves the class in its public section, so members declared after the map need their own access
// label. The default map id of 0 applies to calls made through theClass; a call through
// CMessageMap has to pass the id. The void casts keep a map with few entries free of
// unused-parameter warnings.
#define BEGIN_MSG_MAP(theClass)                                                                       \
public:                                                                                               \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,   \
                              DWORD dwMsgMapID = 0)                                                   \
    {                                                                                                 \
        BOOL bHandled = TRUE;                                                                         \
        (void)hWnd;                                                                                   \
        (void)uMsg;                                                                                   \
        (void)wParam;                                                                                 \
        (void)lParam;                                                                                 \
        (void)lResult;                                                                                \
        (void)bHandled;                                                                               \
        switch (dwMsgMapID) {                                                                         \
        case 0:
// The break ends the map above, so a message unhandled there does not fall into this one. The id
// must be a constant, used once per map and not 0, which BEGIN_MSG_MAP has taken.
#define ALT_MSG_MAP(msgMapID) \
    break;                    \
    case msgMapID:
// bHandled is set again for each entry because an earlier handler may have left it FALSE. A
// handler that declines has still written lResult, and that value stays unless a later entry
// replaces it.
#define MESSAGE_HANDLER(msg, func)                           \
    if (uMsg == (msg)) {                                     \
        bHandled = TRUE;                                     \
        lResult = func(uMsg, wParam, lParam, bHandled);      \
        if (bHandled)                                        \
            return TRUE;                                     \
    }
// Both ends of the range are included.
#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)       \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {           \
        bHandled = TRUE;                                     \
        lResult = func(uMsg, wParam, lParam, bHandled);      \
        if (bHandled)                                        \
            return TRUE;                                     \
    }
// Splits wParam into the notification code (high word) and the control or menu id (low word):
// 0x00010002 reaches func as code 1, id 2. lParam is the control's window, null when the command
// comes from a menu or an accelerator.
#define ATL_COMMAND_HANDLER_IMPL(msg, cond, func)                                                      \
    if (uMsg == (msg) && (cond)) {                                                                     \
        bHandled = TRUE;                                                                               \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);      \
        if (bHandled)                                                                                  \
            return TRUE;                                                                               \
    }
#define COMMAND_HANDLER(id, code, func) \
    ATL_COMMAND_HANDLER_IMPL(WM_COMMAND, (id) == LOWORD(wParam) && (code) == HIWORD(wParam), func)
// Matches every notification code of that id, so a handler that cares about one code must check
// its first argument or use COMMAND_HANDLER.
#define COMMAND_ID_HANDLER(id, func) ATL_COMMAND_HANDLER_IMPL(WM_COMMAND, (id) == LOWORD(wParam), func)
#define COMMAND_CODE_HANDLER(code, func) ATL_COMMAND_HANDLER_IMPL(WM_COMMAND, (code) == HIWORD(wParam), func)
// Belongs in the child control's map: it sees the parent's WM_COMMAND after it has been sent back
// as OCM_COMMAND.
#define REFLECTED_COMMAND_CODE_HANDLER(code, func) \
    ATL_COMMAND_HANDLER_IMPL(OCM_COMMAND, (code) == HIWORD(wParam), func)
// The message test must stay ahead of cond: the conditions passed in read lParam as an NMHDR,
// which it is only for notification messages.
#define ATL_NOTIFY_HANDLER_IMPL(msg, cond, func)                                                      \
    if (uMsg == (msg) && (cond)) {                                                                    \
        bHandled = TRUE;                                                                              \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);        \
        if (bHandled)                                                                                 \
            return TRUE;                                                                              \
    }
// The id is compared with idFrom in the header, while func receives the one from wParam. The casts
// make both comparisons unsigned, so a code written as -2 matches 0xFFFFFFFE in the header.
#define NOTIFY_HANDLER(id, cd, func)                                                                   \
    ATL_NOTIFY_HANDLER_IMPL(WM_NOTIFY,                                                                 \
                            static_cast<UINT_PTR>(id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom &&  \
                                static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code,      \
                            func)
#define NOTIFY_ID_HANDLER(id, func) \
    ATL_NOTIFY_HANDLER_IMPL(WM_NOTIFY, static_cast<UINT_PTR>(id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom, func)
// Takes the code from any control; func can tell senders apart by its id argument or by the
// header.
#define NOTIFY_CODE_HANDLER(cd, func) \
    ATL_NOTIFY_HANDLER_IMPL(WM_NOTIFY, static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code, func)
#define REFLECTED_NOTIFY_CODE_HANDLER(cd, func) \
    ATL_NOTIFY_HANDLER_IMPL(OCM_NOTIFY, static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code, func)
// The qualified name calls that class's own map directly. A virtual call would come back to the
// map being run and recurse without end. Map 0 is used even when the entry stands in an alternate
// map.
#define CHAIN_MSG_MAP(theChainClass)                                                         \
    {                                                                                        \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0))     \
            return TRUE;                                                                     \
    }
// An id the chained map does not list reaches its default label and answers FALSE, so the search
// simply goes on here.
#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                             \
    {                                                                                          \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) \
            return TRUE;                                                                       \
    }
// Chains to another object rather than a base class; the parentheses allow an expression such as
// *m_p. The object receives this window's hWnd, not one of its own.
#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                 \
    {                                                                                        \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0))   \
            return TRUE;                                                                     \
    }
// Sends the parent's notifications back to the child control as OCM_ messages.
#define REFLECT_NOTIFICATIONS()                                        \
    {                                                                  \
        bHandled = TRUE;                                               \
        lResult = ReflectNotifications(uMsg, wParam, lParam, bHandled); \
        if (bHandled)                                                  \
            return TRUE;                                               \
    }
// Gives reflected messages the child did not handle their default answer.
#define DEFAULT_REFLECTION_HANDLER()                                              \
    if (DefaultReflectionHandler(hWnd, uMsg, wParam, lParam, lResult))            \
        return TRUE;
// Ends the last map and closes the switch and the method. Messages no entry handled, and map ids
// without a case, both arrive at the FALSE return.
#define END_MSG_MAP() \
    break;            \
    default:          \
        break;        \
        }             \
        return FALSE; \
        }
