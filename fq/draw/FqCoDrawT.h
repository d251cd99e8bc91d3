// The COM side of draw objects, in the coclass wrapper pattern of elements/base/FqCoElementT.h:
// IFqDrawImpl forwards IFqElement and IFqDraw of an interface of the draw chain (IFqDraw or one derived
// from it) to the implementation's virtuals, so one piece of code serves every draw coclass. T provides
// GetImpl() (a CFqDraw or a class derived from it).
//
//     class CFqCoBrush : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
//                        public atl::CComCoClass<CFqCoBrush>,
//                        public IFqDrawImpl<CFqCoBrush, IFqBrush, &IID_IFqBrush>,
//                        public CFqProvideClassInfoImpl<FqClass_CFqCoBrush> { ... };
//
// with the methods of the class's own interface added by the coclass, and the COM map naming the chain:
//     COM_INTERFACE_ENTRY(IFqBrush)
//     COM_INTERFACE_ENTRY2(IFqDraw, IFqBrush)
//     COM_INTERFACE_ENTRY2(IFqElement, IFqBrush)
//     COM_INTERFACE_ENTRY2(IDispatch, IFqBrush)
#pragma once

#include "elements/base/FqCoElementT.h"
#include "FqDraw.h"

template <class T, class Itf, const IID *piid>
class IFqDrawImpl : public IFqElementImpl<T, Itf, piid> {
public:
    STDMETHOD(Draw)(UINT_PTR canvas, const RECT *rect) override { return DrawImpl().Draw(canvas, rect); }
    STDMETHOD(OnColorizeChanged)() override { return DrawImpl().OnColorizeChanged(); }
    STDMETHOD(get_colorize)(BOOL *value) override { return DrawImpl().get_colorize(value); }
    STDMETHOD(put_colorize)(BOOL value) override { return DrawImpl().put_colorize(value); }
    STDMETHOD(get_skinDraw)(BOOL *value) override { return DrawImpl().get_skinDraw(value); }
    STDMETHOD(put_skinDraw)(BOOL value) override { return DrawImpl().put_skinDraw(value); }

protected:
    decltype(auto) DrawImpl() { return static_cast<T *>(this)->GetImpl(); }
};
