// A row of a list control: texts, elements (icons) and check states per column, one data object for
// sorting, an enable flag (a disabled row paints grey) and the row's own text colours. The list keeps
// it as the row's item data for the life of the row. Placed in markup under a list, it appends itself as
// a row once its attributes are read; "texts" gives its cells, separated by "|".
#pragma once

#include <map>

#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "jv/JvString.h"
#include "FqList.h"

class CFqListItem : public CFqElement {
public:
    // What its getters answer for a null out pointer.
    static const HRESULT kNullOutAnswer = E_FAIL;

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT Init() override;

    HRESULT SetSubItemText(int column, BSTR text);
    HRESULT GetSubItemText(int column, BSTR *text);
    HRESULT SetData(IJvData *data);
    HRESULT GetData(IJvData **data);
    HRESULT SetSubItemElement(int column, IFqElement *element);
    HRESULT GetSubItemElement(int column, IFqElement **element);
    HRESULT GetSubItemTextCount(int *count);
    HRESULT GetSubItemCheck(int column, int *state);
    HRESULT SetSubItemCheck(int column, int state);
    HRESULT get_style(DWORD *value);
    HRESULT put_style(DWORD value);
    HRESULT get_enable(BOOL *value);
    HRESULT put_enable(BOOL value);
    HRESULT get_clrText(DWORD *value);
    HRESULT put_clrText(DWORD value);
    HRESULT get_clrHText(DWORD *value);
    HRESULT put_clrHText(DWORD value);
    HRESULT get_applyTextColor(BOOL *value);
    HRESULT put_applyTextColor(BOOL value);

private:
    DWORD m_style = 0;
    BOOL m_enable = TRUE;
    DWORD m_clrText = 0xFF000000u;
    DWORD m_clrHText = 0xFFFFFFFFu;
    BOOL m_applyTextColor = FALSE;
    atl::CComPtr<IJvData> m_data;
    std::map<int, atl::CComPtr<IFqElement>> m_elements; // a cleared column keeps a null entry
    std::map<int, CJvStringW> m_texts;
    std::map<int, int> m_checks;
    atl::CComPtr<IFqListCtrl> m_list; // the markup list until the row is in it
};
