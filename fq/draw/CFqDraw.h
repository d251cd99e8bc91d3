// The implementation base of every draw object: an element that paints itself into a rectangle of a
// graphics-library canvas. It adds the colorize and skinDraw flags, the process-wide count of live draw
// objects, and the rule that a draw object never holds its host.
//
// Slot order after CFqElement's: put_colorize, get_colorize, put_skinDraw, get_skinDraw, Draw,
// OnColorizeChanged. Subclasses override Draw, and the flag setters where the flags feed cached
// resources (calling these as well). A subclass that answers colorize changes overrides
// OnColorizeChanged and calls ListenToColorize in its constructor: the subscription then lasts the
// object's whole life. The others (a brush, a text, a blend) subscribe to nothing.
#pragma once

#include <windows.h>

#include "atl/ComPtr.h"
#include "fq/FqApi.h"
#include "pentrix/Pentrix.h"
#include "elements/base/CFqElement.h"
#include "FqDraw.h"
#include "CFqDrawColorizeListener.h"


class CFqDraw : public CFqElement {
public:
    CFqDraw();
    ~CFqDraw();

    // Attaches to the host as any element does, then lets the host reference go; S_OK whatever the host
    // answered.
    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    // The element's attributes, then "colorize" and "skinDraw" through the (virtual) setters. S_FALSE
    // without a node.
    HRESULT ParseAttributes(IJvData *node) override;

    virtual HRESULT put_colorize(BOOL value);
    virtual HRESULT get_colorize(BOOL *value);
    virtual HRESULT put_skinDraw(BOOL value);
    virtual HRESULT get_skinDraw(BOOL *value);
    // E_NOTIMPL here.
    virtual HRESULT Draw(HPCANVAS canvas, const RECT *rect);
    virtual HRESULT OnColorizeChanged();

    // A COLORREF shifted by the colorize triples when colorize is set (the user triple alone when
    // skinDraw is set); unchanged otherwise.
    COLORREF ColorizeColor(COLORREF color) const;
    // The same for a 0xAARRGGBB colour; its alpha is kept.
    DWORD ColorizeColorSwapped(DWORD argb) const;

    BOOL IsColorize() const { return m_colorize ? TRUE : FALSE; }
    BOOL IsSkinDraw() const { return m_skinDraw ? TRUE : FALSE; }

    static unsigned int GetLiveCount();

protected:
    // Subscribes OnColorizeChanged to colorize changes until the object goes; once.
    void ListenToColorize();

    BYTE m_colorize;
    BYTE m_skinDraw;
    atl::CComPtr<CFqDrawColorizeListener> m_colorizeListener; // registered while it lives; or null
};

// The number of draw objects alive in the process.
extern "C" FQ_API unsigned int GetFqDrawCount();
