// The brush draw object: fills a rectangle with one colour or a two- or three-colour linear gradient.
// Colours are 0xAARRGGBB, not premultiplied; they are colorized afresh at every draw.
#pragma once

#include "CFqDraw.h"

class CFqBrush : public CFqDraw {
public:
    CFqBrush();

    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT Draw(HPCANVAS canvas, const RECT *rect) override;

    HRESULT get_clrFrom(DWORD *value);
    HRESULT put_clrFrom(DWORD value);
    HRESULT get_clrTo(DWORD *value);
    HRESULT put_clrTo(DWORD value);
    HRESULT get_clrMiddle(DWORD *value);
    HRESULT put_clrMiddle(DWORD value);
    HRESULT get_drawType(int *value);
    HRESULT put_drawType(int value);
    HRESULT get_percentMiddle(double *value);
    HRESULT put_percentMiddle(double value);

    // Where a three-colour fill of [from, to) changes from the first gradient to the second.
    static int SplitAtFraction(int from, int to, double percent);

private:
    void FillSplit(HPCANVAS canvas, const RECT &rect, int split, bool vertical, DWORD from, DWORD middle, DWORD to);

    DWORD m_clrFrom;
    DWORD m_clrTo;
    DWORD m_clrMiddle;
    int m_drawType;
    double m_percentMiddle;
};
