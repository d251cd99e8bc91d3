// The animation base: the target frame, the attribute it writes ("prop"), how the value text is typed
// ("type") and the current time in ticks. Apply asks GetValueAt for the text at the current time, types
// it into one entry of a fresh data node and has the target read that node as its own markup.
#pragma once

#include <string>

#include "CFqAnimationElement.h"

class CFqAnimation : public CFqAnimationElement {
public:
    CFqAnimation();
    ~CFqAnimation();

    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT Detach() override;
    // The value text at a time; the base has none (E_NOTIMPL).
    virtual HRESULT GetValueAt(UINT time, BSTR *value);
    // The last time with a value; the base answers E_NOTIMPL and leaves *end alone.
    virtual HRESULT GetEndTime(UINT *end);
    // E_FAIL when there is no value at the current time or no frame to give it to.
    virtual HRESULT Apply();

    HRESULT put_curTime(UINT time);
    HRESULT get_curTime(UINT *time);
    HRESULT put_target(IUnknown *target);
    HRESULT get_target(IFqFrame **target);
    HRESULT put_prop(BSTR prop);
    HRESULT get_prop(BSTR *prop);
    HRESULT put_type(BSTR type);
    HRESULT get_type(BSTR *type);

protected:
    // The target, taken from the owner frame when none was given (kept from then on); null when neither.
    IFqFrame *ResolveTarget(); // borrowed

    atl::CComPtr<IFqFrame> m_target;
    UINT m_curTime = 0;
    UINT m_keyTimeCache = 0; // 0: not known (the key-frame animation's)
    std::wstring m_prop;
    std::wstring m_type = L"BSTR";
};

// Writes the value text under name into the node as the type says: "BSTR" or "value" a text, "RECT"
// four and "POINT" or "SIZE" two comma-separated integers as a binary value, "INT" an integer, "BYTE" the
// low 8 bits of a number, "BOOL" TRUE for "true" only. A text that does not fit, or another type,
// writes nothing (false).
bool FqWriteTypedValue(IJvData *node, const std::wstring &name, const std::wstring &type, const wchar_t *text);
