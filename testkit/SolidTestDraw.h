// A draw object that fills its rectangle with one colour (obeying the canvas's clip) and keeps its
// colorize flag: the stand-in background of the frame and painting tests. It counts its draws, in
// itself and, when given, in an outside counter, and keeps the last rectangle it was given.
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "elements/base/CFqElement.h"
#include "elements/base/FqCoElementT.h"
#include "pentrix/Pentrix.h"
#include "FqDraw.h"

class SolidTestDraw : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<SolidTestDraw>,
                      public IFqElementImpl<SolidTestDraw, IFqDraw, &IID_IFqDraw> {
public:
    BEGIN_COM_MAP(SolidTestDraw)
        COM_INTERFACE_ENTRY(IFqDraw)
        COM_INTERFACE_ENTRY2(IFqElement, IFqDraw)
        COM_INTERFACE_ENTRY2(IDispatch, IFqDraw)
    END_COM_MAP()
    SolidTestDraw() { m_impl.SetOwner(static_cast<IFqDraw *>(this)); }
    CFqElement &GetImpl() { return m_impl; }

    STDMETHOD(Draw)(UINT_PTR canvas, const RECT *rect) override
    {
        lastRect = *rect;
        ++draws;
        if (drawCounter)
            ++*drawCounter;
        FillSolidRect(canvas, color, rect);
        return S_OK;
    }
    STDMETHOD(OnColorizeChanged)() override { return S_OK; }
    STDMETHOD(get_colorize)(BOOL *v) override
    {
        *v = colorize;
        return S_OK;
    }
    STDMETHOD(put_colorize)(BOOL v) override
    {
        colorize = v;
        return S_OK;
    }
    STDMETHOD(get_skinDraw)(BOOL *v) override
    {
        *v = FALSE;
        return S_OK;
    }
    STDMETHOD(put_skinDraw)(BOOL) override { return S_OK; }

    DWORD color = 0;
    BOOL colorize = FALSE;
    int draws = 0;
    int *drawCounter = nullptr;
    RECT lastRect = {};

private:
    CFqElement m_impl;
};
