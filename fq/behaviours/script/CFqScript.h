// The script element: markup's code ("code", "file", and code handed over later through its proxy) run
// by one script engine, with the element itself published as "me" and the frame it is attached to and
// every element attached below that frame published under their names (their script proxies). Code
// given before the engine starts is queued and runs once at the start.
#pragma once

#include <string>
#include <vector>

#include "runtime/CComSinkPtr.h"
#include "elements/base/CFqElement.h"

#include "CFqAttachFuncSink.h"
#include "CFqScriptSite.h"

class CFqScript : public CFqElement {
public:
    CFqScript();
    ~CFqScript();

    HRESULT Init() override;
    HRESULT Detach() override;
    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT put_language(BSTR language);
    HRESULT ReservedScriptOperation(LONG_PTR) { return E_NOTIMPL; }
    // Declared for scripts; publishing the value is left out on purpose (it would hand scripts objects
    // the markup never named).
    HRESULT AddObject(BSTR, VARIANT) { return S_OK; }
    HRESULT LoadCodeFile(BSTR path);
    HRESULT LoadCode(BSTR code);
    HRESULT get_bin(VARIANT *value);

    bool HasEngine() const { return m_site.HasEngine(); }

private:
    enum Kind { kFile, kCode };
    struct Pending {
        std::wstring text; // a path or code
        bool done;
        Kind kind;
    };

    HRESULT Load(BSTR text, Kind kind);
    void Run(const Pending &item);
    void RegisterElement(IFqElement *element);
    void RegisterAttachedTree(IFqElement *element);
    HRESULT OnElementAttached(IFqElement *element, BOOL direct);
    HRESULT OnElementDetached(IFqElement *element, BOOL direct);

    CComSinkPtr<CFqAttachFuncSink<CFqScript>> m_attachListener;
    CFqScriptSite m_site;
    std::vector<Pending> m_pending;
};

// The whole of a file of the virtual file system as text (UTF-8 in the file); empty when it cannot be read.
std::wstring ReadScriptFile(LPCWSTR path);
