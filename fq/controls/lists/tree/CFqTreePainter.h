// How the tree window paints: every paint goes to an offscreen surface first and reaches the screen in
// one copy. Native mode: the tree view paints into a memory bitmap and each label is painted again
// over it with the framework's text and draw objects (selection band, images, gray and coloured text).
// Own mode (a paint background is set): the background draw and the labels only, into one canvas.
// Nothing here calls the window server per item: the focus, the highlight colours and one canvas are
// taken once per paint.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "atl/ComPtr.h"
#include "pentrix/Pentrix.h"
#include "FqFrame.h"
#include "FqDraw.h"
#include "FqFontString.h"

class CFqTreeViewWnd;

class CFqTreePainter {
public:
    CFqTreePainter();
    ~CFqTreePainter();

    IFqFontString *FontString() const { return m_text; } // borrowed
    void SetSelectionBand(IFqDraw *draw) { m_band = draw; }
    IFqDraw *SelectionBand() const { return m_band; }
    void SetPaintBackground(IFqDraw *draw) { m_background = draw; }
    IFqDraw *PaintBackground() const { return m_background; }
    void StyleChanged() { m_styleValid = false; }
    void Release();

    // WM_PAINT of the window.
    void Paint(CFqTreeViewWnd &wnd);
    // NM_CUSTOMDRAW: the answer for the stage.
    LRESULT CustomDraw(CFqTreeViewWnd &wnd, NMTVCUSTOMDRAW *draw);

private:
    struct PaintState {
        bool focus = false;
        DWORD background = 0; // ARGB of the tree's background
        DWORD highlight = 0, highlightText = 0;
        RECT paint = {0, 0, 0, 0};
        HDC dc = nullptr;      // the offscreen context of this paint
        HPCANVAS canvas = 0;   // a canvas over it, made on first use
    };
    void BeginState(CFqTreeViewWnd &wnd, const RECT &paint);
    void EndState();
    void CacheStyle(CFqTreeViewWnd &wnd);
    // One label on the canvas; band spans bandLeft..bandRight for full-row selection.
    void PaintLabel(CFqTreeViewWnd &wnd, HPCANVAS canvas, DWORD item, RECT text, int bandLeft, int bandRight,
                    bool selectedForImage);
    void PaintOwn(CFqTreeViewWnd &wnd, HDC target, const RECT &update);
    void PaintNative(CFqTreeViewWnd &wnd, HDC target, const RECT &update);

    atl::CComPtr<IFqFontString> m_text;
    atl::CComPtr<IFqCalcSizeSupporter> m_measure;
    atl::CComPtr<IFqBrush> m_brush;
    atl::CComPtr<IFqDraw> m_band;
    atl::CComPtr<IFqDraw> m_background;
    bool m_styleValid;
    bool m_fullRow, m_showSelAlways;
    PaintState m_state;
    bool m_painting;
};
