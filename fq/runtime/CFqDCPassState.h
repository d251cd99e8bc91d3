#pragma once

#include <windows.h>

#include "CFqStackScopes.h"

// The device-context state at the start of a paint pass, read once for the pass: between the frames of
// a pass every frame's keeper has put the DC back to it, so a keeper made while the pass runs (and no
// other keeper of its DC is open) starts from it instead of reading the clip, the objects and every
// attribute again. Two things a keeper of the pass leaves as its frame had them, since the next frame
// sets them again anyway: the clip and the window origin; the pass puts them back (Settle) before
// anything else draws into the DC, at the latest at its end. Text draws on the DC of the innermost pass
// leave their font selected for the next one (Util::Fq::GetSharedFontDC). One per pass and thread, on
// its stack; passes nest (an inner pass over another DC hides an outer one for its lifetime). A pass
// whose scope was left without its destructor (a fault swallowed by the system's dispatch) is no
// longer counted (CFqStackScopes).
class CFqDCPassState : public CFqStackScope {
public:
    // What a keeper puts back (the clip apart).
    struct State {
        COLORREF textColor, bkColor;
        int bkMode, rop2, stretchMode, polyFillMode, mapMode, graphicsMode, arcDirection, charExtra;
        UINT textAlign;
        DWORD layout;
        POINT viewportOrg, windowOrg, brushOrg, position;
        SIZE viewportExt, windowExt;
        XFORM transform;
        HGDIOBJ brush, pen, bitmap;

        void Read(HDC hdc);
    };

    explicit CFqDCPassState(HDC hdc);
    ~CFqDCPassState();
    CFqDCPassState(const CFqDCPassState &) = delete;
    CFqDCPassState &operator=(const CFqDCPassState &) = delete;

    // The running pass over hdc whose DC no keeper holds now, or null.
    static CFqDCPassState *Idle(HDC hdc);
    // The DC of the innermost running pass, or null.
    static HDC Innermost();

    const State &Before() const { return m_state; }
    HRGN Clip() const { return m_clip; } // null when the DC had none; owned by the pass
    // A region for a keeper's clip rectangle, made on first use and kept for the pass; null on failure.
    HRGN Scratch();
    // A keeper of the DC is open (keepers made meanwhile read the DC themselves); it has set the clip
    // and the window origin of its scope.
    void Enter();
    // The keeper closed, leaving its clip selected and, when originLeft, its window origin.
    void Leave(bool originLeft);
    // The DC holds the window origin of the last keeper, not the pass's.
    bool OriginLeft() const { return m_originLeft; }
    // Puts back the clip and window origin the last keeper left (nothing while a keeper is open).
    void Settle();
    // Settles every running pass of the thread: before drawing into a pass's DC outside a keeper.
    static void SettleAll();

private:
    HDC m_hdc;
    HRGN m_clip;
    HRGN m_scratch = nullptr;
    State m_state;
    int m_open = 0;
    bool m_clipLeft = false, m_originLeft = false;
};
