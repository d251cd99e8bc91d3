/*
 * Sends each of the eight patched calls either to the kit or, through a trampoline, to the real
 * function, judging by the window and the bar kind. Install and Remove work through one table of
 * trampoline and replacement pairs and share a user count: the patches go in when it leaves zero
 * and come out when it returns there. No lock guards the count.
 */
#include "FqScrollBarApiHooks.h"

#include "coolsb/CoolScrollBar.h"
#include "runtime/CodeHook.h"

// The getter hands the trampoline the address of the real function. The used attribute keeps it in
// the object even where the compiler sees no caller.
#define FQ_SB_TARGET(fn)                                                                                   \
    extern "C" __attribute__((used)) void *FqSbTarget_##fn() { return reinterpret_cast<void *>(&::fn); } \
    FQ_CODEHOOK_TRAMPOLINE(FqSbTrampoline_##fn, FqSbTarget_##fn)

FQ_SB_TARGET(EnableScrollBar);
FQ_SB_TARGET(GetScrollInfo);
FQ_SB_TARGET(GetScrollPos);
FQ_SB_TARGET(GetScrollRange);
FQ_SB_TARGET(SetScrollInfo);
FQ_SB_TARGET(SetScrollPos);
FQ_SB_TARGET(SetScrollRange);
FQ_SB_TARGET(ShowScrollBar);

// A hook has to call through the trampoline: calling the function by name would land in the patch
// and come back to the hook without end.
#define FQ_SB_REAL(fn) reinterpret_cast<decltype(&::fn)>(&FqSbTrampoline_##fn)

namespace {

// Asked on every scroll call of every window: the kit's own table, not a window property (a trip to
// the window server under Wine).
bool Skinned(HWND window) { return CoolSB_IsInitialized(window) != FALSE; }
// SB_CTL fails this test, so calls for a scroll-bar control go to the real function.
bool OneBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }
// Only the enable and show calls accept SB_BOTH; reading or setting a position concerns one bar.
bool OneOrBoth(int bar) { return OneBar(bar) || bar == SB_BOTH; }

BOOL WINAPI HookedEnableScrollBar(HWND window, UINT bar, UINT arrows)
{
    if (Skinned(window) && OneOrBoth(static_cast<int>(bar)))
        return CoolSB_EnableScrollBar(window, static_cast<int>(bar), arrows);
    return FQ_SB_REAL(EnableScrollBar)(window, bar, arrows);
}

BOOL WINAPI HookedGetScrollInfo(HWND window, int bar, LPSCROLLINFO info)
{
    if (Skinned(window) && OneBar(bar))
        return CoolSB_GetScrollInfo(window, bar, info);
    return FQ_SB_REAL(GetScrollInfo)(window, bar, info);
}

int WINAPI HookedGetScrollPos(HWND window, int bar)
{
    if (Skinned(window) && OneBar(bar))
        return CoolSB_GetScrollPos(window, bar);
    return FQ_SB_REAL(GetScrollPos)(window, bar);
}

BOOL WINAPI HookedGetScrollRange(HWND window, int bar, LPINT minimum, LPINT maximum)
{
    if (Skinned(window) && OneBar(bar))
        return CoolSB_GetScrollRange(window, bar, minimum, maximum);
    return FQ_SB_REAL(GetScrollRange)(window, bar, minimum, maximum);
}

int WINAPI HookedSetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    if (Skinned(window) && OneBar(bar))
        return CoolSB_SetScrollInfo(window, bar, info, redraw);
    return FQ_SB_REAL(SetScrollInfo)(window, bar, info, redraw);
}

int WINAPI HookedSetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    if (Skinned(window) && OneBar(bar))
        return CoolSB_SetScrollPos(window, bar, position, redraw);
    return FQ_SB_REAL(SetScrollPos)(window, bar, position, redraw);
}

BOOL WINAPI HookedSetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw)
{
    if (Skinned(window) && OneBar(bar))
        return CoolSB_SetScrollRange(window, bar, minimum, maximum, redraw);
    return FQ_SB_REAL(SetScrollRange)(window, bar, minimum, maximum, redraw);
}

BOOL WINAPI HookedShowScrollBar(HWND window, int bar, BOOL show)
{
    if (Skinned(window) && OneOrBoth(bar))
        return CoolSB_ShowScrollBar(window, bar, show);
    return FQ_SB_REAL(ShowScrollBar)(window, bar, show);
}

// The trampoline's address also tells CodeHook which function to patch or restore.
struct HookPair {
    void (*trampoline)();
    void *replacement;
};

// In the order of the table of hooked functions.
const HookPair kHooks[] = {
    {&FqSbTrampoline_EnableScrollBar, reinterpret_cast<void *>(&HookedEnableScrollBar)},
    {&FqSbTrampoline_GetScrollInfo, reinterpret_cast<void *>(&HookedGetScrollInfo)},
    {&FqSbTrampoline_GetScrollPos, reinterpret_cast<void *>(&HookedGetScrollPos)},
    {&FqSbTrampoline_GetScrollRange, reinterpret_cast<void *>(&HookedGetScrollRange)},
    {&FqSbTrampoline_SetScrollInfo, reinterpret_cast<void *>(&HookedSetScrollInfo)},
    {&FqSbTrampoline_SetScrollPos, reinterpret_cast<void *>(&HookedSetScrollPos)},
    {&FqSbTrampoline_SetScrollRange, reinterpret_cast<void *>(&HookedSetScrollRange)},
    {&FqSbTrampoline_ShowScrollBar, reinterpret_cast<void *>(&HookedShowScrollBar)},
};
const int kHookCount = sizeof(kHooks) / sizeof(kHooks[0]);

int g_users = 0;

// Undoes entries 0 to count - 1: when installing entry 3 fails, a count of 3 takes out 0, 1 and 2.
void RemoveFirst(int count)
{
    for (int i = 0; i < count; ++i)
        CodeHook::Remove(reinterpret_cast<void *>(kHooks[i].trampoline), kHooks[i].replacement);
}

} // namespace

int InstallScrollBarApiHooks()
{
    if (!CodeHook::IsNtFamily())
        return 0;
    if (g_users == 0) {
        for (int i = 0; i < kHookCount; ++i) {
            if (!CodeHook::Install(reinterpret_cast<void *>(kHooks[i].trampoline), kHooks[i].replacement)) {
                // Half the functions patched would split a window's scroll state between the kit and
                // the system.
                RemoveFirst(i);
                // The count is still 0, so the refused caller holds nothing and owes no Remove.
                return 0;
            }
        }
    }
    ++g_users;
    return 1;
}

int RemoveScrollBarApiHooks()
{
    if (!CodeHook::IsNtFamily())
        return 0;
    // An extra Remove must not take the count to -1: the next Install would then skip patching and
    // still report 1.
    if (g_users > 0 && --g_users == 0)
        RemoveFirst(kHookCount);
    return 1;
}

int ScrollBarApiHookUsers() { return g_users; }
