// The select logic: a group element that keeps one of its named frames shown and the others hidden,
// so that choosing a name switches pages. Frames join by being attached to it and stay members until
// the logic is destroyed; the first frame to join is selected when no name was chosen before.
#pragma once

#include <map>
#include <string>

#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "FqFrame.h"

class CFqSelectLogic : public CFqElement {
public:
    CFqSelectLogic();
    ~CFqSelectLogic();

    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;
    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT AddFrame(IFqFrame *frame);
    HRESULT get_selectFrame(IFqFrame **frame);
    HRESULT put_selectFrame(BSTR name);
    HRESULT SelectFrameByName(BSTR name) { return put_selectFrame(name); }
    HRESULT SelectFrame(IFqElement *element);

private:
    std::map<std::wstring, atl::CComPtr<IFqFrame>> m_frames;
    std::wstring m_selected;
};
