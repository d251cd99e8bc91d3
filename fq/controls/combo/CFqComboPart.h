// The combo box's text part: the one interface of its two forms, the edit part (a native edit window,
// styles 0 and 2) and the text part (a font string, style 1). The box owns its part and tells it where
// to sit; an operation a form has no use for answers S_OK without effect.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include "FqDraw.h"
#include "FqFont.h"
#include "FqFrame.h"

class CFqComboBox;

class CFqComboPart {
public:
    virtual ~CFqComboPart() {}
    virtual HRESULT Create(IFqFrame *parent)
    {
        (void)parent;
        return S_OK;
    }
    virtual HRESULT Destroy() = 0;
    // The box that owns the part (borrowed: the box destroys the part before it goes).
    virtual HRESULT SetOwner(CFqComboBox *box)
    {
        m_box = box;
        return S_OK;
    }
    virtual HRESULT Place(RECT rect) = 0;
    virtual HRESULT Paint(UINT_PTR canvas, RECT rect) = 0;
    virtual HRESULT SetParentElement(IFqFrame *parent)
    {
        (void)parent;
        return S_OK;
    }
    virtual HRESULT SetState(int state)
    {
        m_state = state;
        return S_OK;
    }
    virtual HRESULT CalcSize(SIZE *size) = 0;
    virtual HRESULT SetFocus() { return S_OK; }
    virtual HRESULT Show(int command)
    {
        (void)command;
        return S_OK;
    }
    virtual HRESULT Enable(BOOL enable)
    {
        (void)enable;
        return S_OK;
    }
    virtual HRESULT SetText(BSTR text) = 0;
    virtual HRESULT GetText(BSTR *text) = 0;
    virtual HRESULT SetDefaultText(BSTR text)
    {
        (void)text;
        return S_OK;
    }
    virtual HRESULT SetNumberOnly(BOOL on)
    {
        (void)on;
        return S_OK;
    }
    virtual HRESULT SetStyle(DWORD style)
    {
        (void)style;
        return S_OK;
    }
    virtual HRESULT GetStyle(DWORD *style)
    {
        (void)style;
        return S_OK;
    }
    virtual HRESULT SetFont(IFqFont *font)
    {
        (void)font;
        return S_OK;
    }
    virtual HRESULT GetFont(IFqFont **font)
    {
        (void)font;
        return S_OK;
    }
    virtual HRESULT GetHwnd(HWND *hwnd)
    {
        if (hwnd)
            *hwnd = nullptr;
        return S_OK;
    }
    virtual HRESULT GetSel(int *start, int *end)
    {
        (void)start;
        (void)end;
        return S_OK;
    }
    virtual HRESULT SetSel(int start, int end, BOOL noScroll)
    {
        (void)start;
        (void)end;
        (void)noScroll;
        return S_OK;
    }
    virtual HRESULT SetLimit(int type, int length)
    {
        (void)type;
        (void)length;
        return S_OK;
    }
    virtual HRESULT SetLimitLength(int length)
    {
        (void)length;
        return S_OK;
    }
    virtual HRESULT SetLimitType(int type)
    {
        (void)type;
        return S_OK;
    }
    HRESULT SetFilter(BOOL on)
    {
        m_filter = on;
        return S_OK;
    }
    BOOL GetFilter() const { return m_filter; }

protected:
    CFqComboBox *m_box = nullptr; // borrowed
    int m_state = 0;
    BOOL m_filter = FALSE;
};
