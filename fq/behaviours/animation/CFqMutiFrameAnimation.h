// The key-frame animation: the value at time t is the last key frame's at or before t, without
// interpolation. A key frame holds a value text, or a data node applied whole where no text frame does.
#pragma once

#include <map>
#include <string>

#include "CFqAnimation.h"

class CFqMutiFrameAnimation : public CFqAnimation {
public:
    CFqMutiFrameAnimation();
    ~CFqMutiFrameAnimation();

    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT GetValueAt(UINT time, BSTR *value) override;
    HRESULT GetEndTime(UINT *end) override;
    // Text frames first; where none applies, the node frame in force under prop.
    HRESULT Apply() override;

    HRESULT put_timeValues(IJvArray *values);
    HRESULT ReservedMutiFrameOperation(LONG_PTR) { return E_NOTIMPL; }
    HRESULT GetFrameNode(UINT time, IJvData **node);

private:
    UINT MaxKeyTime() const;
    // The key time cache, set at first use; false when t lies beyond it.
    bool WithinKeyTimes(UINT time);

    std::map<int, std::wstring> m_textFrames;
    std::map<int, atl::CComPtr<IJvData>> m_nodeFrames;
};
