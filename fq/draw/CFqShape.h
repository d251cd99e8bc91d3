// The shape draw object: the outline of a rectangle (shape 0) or a round rectangle (shape 1) drawn with
// a cached GDI pen, and optionally a fill draw object painted one pixel inside it, clipped to the round
// shape. The pen is realised lazily at the next draw after any of its parameters changed.
#pragma once

#include "atl/ComPtr.h"

#include "CFqCachedPen.h"
#include "CFqDraw.h"

class CFqShape : public CFqDraw {
public:
    CFqShape();
    ~CFqShape();

    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT put_colorize(BOOL value) override;
    HRESULT put_skinDraw(BOOL value) override;
    HRESULT Draw(HPCANVAS canvas, const RECT *rect) override;
    HRESULT OnColorizeChanged() override;

    HRESULT get_shape(int *value);
    HRESULT put_shape(int value);
    HRESULT get_fill(IFqDraw **value);
    HRESULT put_fill(IFqDraw *value);
    HRESULT get_clrBorder(DWORD *value);
    HRESULT put_clrBorder(DWORD value);
    HRESULT get_borderWidth(int *value);
    HRESULT put_borderWidth(int value);
    HRESULT get_borderStyle(int *value);
    HRESULT put_borderStyle(int value);
    HRESULT get_roundHeight(int *value);
    HRESULT put_roundHeight(int value);
    HRESULT get_roundWidth(int *value);
    HRESULT put_roundWidth(int value);

    // The pen drawn with; 0 while none was realised.
    HPEN GetPen() const { return m_pen.GetPen(); }

private:
    CFqCachedPen m_pen;
    int m_shape;
    bool m_dirty;
    int m_roundWidth;
    int m_roundHeight;
    atl::CComPtr<IFqDraw> m_fill;
};
