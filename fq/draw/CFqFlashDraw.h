// The Flash draw object: hosts the Flash control windowless and transparent in the window of the canvas
// it is painted into, at the painted rectangle, and paints the control's view into the canvas on every
// paint. The control plays the movie by itself; the draw object has no timer, and the control's own
// repaint requests reach the window at most once per paint. Without the Flash control installed it
// paints nothing.
//
// The control is reached through its dispatch interface by member name (WMode, Movie, Play).
#pragma once

#include <ocidl.h>

#include "atl/ComPtr.h"

#include "CFqAnimateDraw.h"
#include "FqActiveX.h"

// The Flash control's interface (dual).
extern const IID IID_IShockwaveFlash;
extern const wchar_t kFlashProgId[];

class CFqFlashDraw : public CFqAnimateDraw {
public:
    CFqFlashDraw();
    ~CFqFlashDraw();

    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT Draw(HPCANVAS canvas, const RECT *rect) override;
    // "playCount" and "play" do nothing here: the control plays by itself.
    HRESULT Play() override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    HRESULT Pause() override { return S_OK; }

    // S_OK without writing a size.
    HRESULT CalcSize(int, int, SIZE *) { return S_OK; }

    HRESULT get_file(BSTR *value);
    HRESULT put_file(BSTR value);

    IActiveXContainer *GetContainer() const { return m_container; } // borrowed

private:
    // Creates the control for window at rect, or moves the existing one there.
    HRESULT EnsureControl(HWND window, const RECT &rect);
    // The control as its Flash interface, or null.
    atl::CComPtr<IDispatch> GetFlash();
    HRESULT LoadMovie(IDispatch *flash);
    void CloseControl();

    CJvStringW m_file;
    atl::CComPtr<IActiveXContainer> m_container;
    atl::CComPtr<IOleInPlaceObjectWindowless> m_windowless;
};
