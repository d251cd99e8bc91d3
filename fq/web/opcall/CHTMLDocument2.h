// Proxy of the document served by Velkin.
#pragma once

#include <string>
#include <vector>

#include "CFqOPCallObjectT.h"

class CHTMLDocument2 : public CFqOPCallObjectT<CHTMLDocument2, FqClass_CHTMLDocument2, true> {
public:
    FQ_OPCALL_COM_MAP(CHTMLDocument2)

    // "ExecCommondTarget" with the group as text.
    HRESULT ExecCommand(REFGUID group, DWORD id, DWORD option, VARIANT *in, VARIANT *out);
    HRESULT PutCookie(LPCWSTR cookie);
    // "CallJavaScript"; each argument travels with its length, so any text may be one.
    HRESULT CallScript(LPCWSTR function, const std::vector<std::wstring> &args, VARIANT *result);
};
