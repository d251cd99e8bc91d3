// The COM class of CFqImageStatic: forwards the element, frame and control interfaces to it and the
// image properties to its texture.
#pragma once

#include "elements/controls/CFqCoControl.h"
#include "runtime/FqComClass.h"
#include "CFqImageStatic.h"

// No forwarding template covers IFqImageStatic here, so its image operations are written out below
// and a new one needs a body in this class. They act on the texture that Image() returns and give
// E_FAIL when there is none. Properties marked as measuring call InvalidateAutoSize before the
// texture is changed: put_file does so, then sets the file and repaints, while put_gray only sets
// and repaints.
class CFqCoImageStatic : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<CFqCoImageStatic>,
                    public CFqScriptableT<IFqControlImpl<CFqCoImageStatic, IFqImageStatic, &IID_IFqImageStatic>>,
                    public IFqMsgHookSupporterImpl<CFqCoImageStatic>,
                    public IFqFrameMsgHandlerImpl<CFqCoImageStatic>,
                    public IFqCalcSizeSupporterImpl<CFqCoImageStatic>,
                    public IFqEventSupporterImpl<CFqCoImageStatic>,
                    public CFqProvideClassInfoImpl<FqClass_CFqCoImageStatic> {
public:
    // The image operations belong to IFqImageStatic itself, so the texture's own interface gets no
    // entry here.
    BEGIN_COM_MAP(CFqCoImageStatic)
        FQ_CONTROL_COM_ENTRIES(CFqCoImageStatic, IFqImageStatic)
    END_COM_MAP()

    FQ_CONTROL_COCLASS_BODY(CFqCoImageStatic, CFqImageStatic, IFqImageStatic)

#define FQ_IMAGE_PROPERTY(name, type, measures)                                                               \
    STDMETHOD(get_##name)(type * value) override { return Image() ? Image()->get_##name(value) : E_FAIL; } \
    STDMETHOD(put_##name)(type value) override                                                                \
    {                                                                                                         \
        if (!Image())                                                                                         \
            return E_FAIL;                                                                                    \
        if (measures)                                                                                         \
            m_impl.InvalidateAutoSize();                                                                      \
        HRESULT hr = Image()->put_##name(value);                                                              \
        m_impl.Invalidate(nullptr);                                                                           \
        return hr;                                                                                            \
    }
    FQ_IMAGE_PROPERTY(drawMode, int, true)
    FQ_IMAGE_PROPERTY(file, BSTR, true)
    FQ_IMAGE_PROPERTY(gray, BOOL, false)
    FQ_IMAGE_PROPERTY(mask, DWORD, false)
    FQ_IMAGE_PROPERTY(trans, BOOL, false)
    FQ_IMAGE_PROPERTY(coordMode, int, true)
    FQ_IMAGE_PROPERTY(smooth, BOOL, false)
    FQ_IMAGE_PROPERTY(colorize, BOOL, false)
    FQ_IMAGE_PROPERTY(cache, BOOL, false)
#undef FQ_IMAGE_PROPERTY

    STDMETHOD(get_texCoord)(FqDoubleRect *value) override { return Image() ? Image()->get_texCoord(value) : E_FAIL; }
    // Four separate edges come in, while the getter fills one FqDoubleRect. The type differs
    // between the two directions, which is why FQ_IMAGE_PROPERTY cannot generate this pair.
    STDMETHOD(put_texCoord)(double l, double t, double r, double b) override
    {
        if (!Image())
            return E_FAIL;
        m_impl.InvalidateAutoSize();
        return Image()->put_texCoord(l, t, r, b);
    }
    // Without a texture the caller's rectangle is left untouched, so the result code has to be
    // tested before the value is read.
    STDMETHOD(get_internalMargins)(FqDoubleRect *value) override
    {
        return Image() ? Image()->get_internalMargins(value) : E_FAIL;
    }
    STDMETHOD(put_internalMargins)(double l, double t, double r, double b) override
    {
        return Image() ? Image()->put_internalMargins(l, t, r, b) : E_FAIL;
    }
    // The image comes as a bare IUnknown and is handed on unexamined; which objects are accepted
    // is decided by SetImageData, whose result is returned.
    STDMETHOD(put_imageData)(IUnknown *image) override
    {
        if (!Image())
            return E_FAIL;
        m_impl.InvalidateAutoSize();
        return Image()->SetImageData(image);
    }
    STDMETHOD(Reload)() override { return Image() ? Image()->Reload() : E_FAIL; }

private:
    // May be null, so callers test it before use. They do not release the pointer, and they fetch
    // it anew for each access instead of keeping it.
    IFqTexture *Image() { return m_impl.Image(); }
};
