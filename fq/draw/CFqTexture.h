// The texture draw object: paints an image file stretched, as a nine-grid, tiled or centred, from a
// source part given in image pixels (coordMode 0) or fractions of the image (coordMode 1), and turns
// the image's opaque pixels into window regions.
//
// Images come from the texture cache (one decoded, colorized, keyed and greyed texture per
// description) or from memory (SetImageData). Setters only mark the object dirty; the next draw, size or
// region request realises it. The texture listens to skin changes for the skin's replacement images.
#pragma once

#include "atl/ComPtr.h"

#include "CFqCachedTexture.h"
#include "CFqDraw.h"
#include "CFqTextureSkinListener.h"

class CFqTextureEntry;

class CFqTexture : public CFqDraw {
public:
    CFqTexture();
    ~CFqTexture();

    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT put_colorize(BOOL value) override;
    HRESULT put_skinDraw(BOOL value) override;
    HRESULT Draw(HPCANVAS canvas, const RECT *rect) override;
    HRESULT OnColorizeChanged() override;

    // The full image size whatever the hints; E_FAIL without an image or an output.
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size);

    HRESULT get_drawMode(int *value);
    HRESULT put_drawMode(int value);
    HRESULT get_file(BSTR *value);
    HRESULT put_file(BSTR value);
    HRESULT get_gray(BOOL *value);
    HRESULT put_gray(BOOL value);
    HRESULT get_mask(DWORD *value);
    HRESULT put_mask(DWORD value);
    HRESULT get_trans(BOOL *value);
    HRESULT put_trans(BOOL value);
    HRESULT get_coordMode(int *value);
    HRESULT put_coordMode(int value);
    HRESULT get_texCoord(FqDoubleRect *value);
    HRESULT put_texCoord(double left, double top, double right, double bottom);
    HRESULT get_internalMargins(FqDoubleRect *value);
    HRESULT put_internalMargins(double left, double top, double right, double bottom);
    HRESULT get_smooth(BOOL *value);
    HRESULT put_smooth(BOOL value);
    HRESULT get_cache(BOOL *value);
    HRESULT put_cache(BOOL value);
    HRESULT CreateRegion(HRGN *region, const RECT *rect);
    HRESULT SetImageData(IUnknown *image);
    HRESULT Reload();
    HRESULT HasAlpha(BOOL *value);
    HRESULT IsLoaded(BOOL *value);

    // The skin listener's callback: the replacement of the current path may have changed.
    HRESULT OnSkinChanged();

    // The source part in image pixels; FALSE when no image size is known or the mode has none.
    BOOL GetSourceRect(RECT *out);
    // The nine-grid margin widths (left, top, right, bottom) within the source part.
    BOOL GetNineGridMargins(const RECT &source, RECT *out);
    // For tests and diagnostics: the cache key of the current description.
    CJvStringW GetCacheKey() const { return m_desc.BuildKey(); }

private:
    void MarkDirty() { m_dirty = true; }
    void Realize();
    void RealizeIfDirty()
    {
        if (m_dirty)
            Realize();
    }
    void DropRegion();
    void DropMemoryImage();
    // The texture drawn and its size: the image from memory while present, else the held entry's.
    HPTEXTURE GetImage(int *width, int *height) const;
    CFqTextureEntry *GetEntry() const;
    // A source rectangle property: the stored one when set, else the default part from low to high.
    HRESULT ReadCoordRect(bool set, const FqDoubleRect &stored, double low, double high, FqDoubleRect *value);
    HRGN ComposeNineGridRegion(const RECT &target);

    FqDoubleRect m_texCoord;
    FqDoubleRect m_internalMargins;
    bool m_hasTexCoord;
    bool m_hasInternalMargins;
    int m_drawMode;
    int m_coordMode;
    bool m_smooth;
    bool m_dirty;
    bool m_trans;
    HRGN m_region; // opaque pixels of the source part, source coordinates
    HPTEXTURE m_memTexture;
    int m_memWidth;
    int m_memHeight;
    CFqCachedTexture m_desc;
    atl::CComPtr<CFqTextureSkinListener> m_skinListener; // registered while it lives
};
