#pragma once

#include <windows.h>

// The device-context state at the start of a paint pass, read once for the pass: between the frames of
// a pass every frame's keeper has put the DC back to it, so a keeper made while the pass runs (and no
// other keeper of its DC is open) starts from it instead of reading the clip, the objects and every
// attribute again. One per pass and thread; passes nest (an inner pass over another DC hides an outer
// one for its lifetime).
class CFqDCPassState {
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

    const State &Before() const { return m_state; }
    HRGN Clip() const { return m_clip; } // null when the DC had none; owned by the pass
    // A region for a keeper's clip rectangle, made on first use and kept for the pass; null on failure.
    HRGN Scratch();
    // A keeper of the DC is open (keepers made meanwhile read the DC themselves).
    void Enter() { ++m_open; }
    void Leave() { --m_open; }

private:
    HDC m_hdc;
    HRGN m_clip;
    HRGN m_scratch = nullptr;
    State m_state;
    int m_open = 0;
    CFqDCPassState *m_outer;
};
