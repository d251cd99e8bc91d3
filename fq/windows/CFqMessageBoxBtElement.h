// Describes one button of a message box: its name, caption, rectangle and, once made, the button
// itself. An element without a frame; attached to a message box it becomes a real button.
#pragma once

#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "FqButton.h"
#include "jv/JvString.h"

class CFqMessageBoxBtElement : public CFqElement {
public:
    HRESULT get_button(IFqButton **button);
    HRESULT put_button(IFqButton *button);
    HRESULT get_id(BSTR *id);
    HRESULT put_id(BSTR id);
    HRESULT get_text(BSTR *text);
    HRESULT put_text(BSTR text);
    HRESULT get_rect(int *left, int *top, int *right, int *bottom);
    HRESULT put_rect(int left, int top, int right, int bottom);

    // Borrowed views for the box.
    IFqButton *Button() const { return m_button; }
    const CJvStringW &Id() const { return m_id; }

private:
    atl::CComPtr<IFqButton> m_button;
    CJvStringW m_id;
    RECT m_rect = {0, 0, 0, 0};
    CJvStringW m_text;
};
