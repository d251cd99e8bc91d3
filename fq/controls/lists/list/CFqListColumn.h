// A column of a list control: a header text, a width and a style word. The list copies text and width
// into a native column and keeps nothing of the element. Placed in markup under a list, it inserts
// itself as the list's last column once its attributes are read.
#pragma once

#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "jv/JvString.h"
#include "FqList.h"

class CFqListColumn : public CFqElement {
public:
    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT Init() override;

    HRESULT get_text(BSTR *value);
    HRESULT put_text(BSTR value);
    HRESULT get_width(int *value);
    HRESULT put_width(int value);
    HRESULT get_style(DWORD *value);
    HRESULT put_style(DWORD value);

private:
    CJvStringW m_text;
    int m_width = 0;
    DWORD m_style = 0;
    atl::CComPtr<IFqListCtrl> m_list; // the markup list until the column is in it
};
