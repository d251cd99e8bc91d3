// The site of one Active Scripting engine (JScript or VBScript): creates and closes the engine, publishes
// named items (the proxies of elements), parses code and reports script errors. The engine runs with
// the safety options for untrusted callers and data and without a security manager, so scripts cannot
// create ActiveX objects (JScript's ActiveXObject, VBScript's CreateObject) or bind to files and
// monikers (GetObject); they reach only the named items.
//
// Embedded in the script element and not counted: AddRef and Release answer 1.
#pragma once

#include <windows.h>
#include <activscp.h>

#include <map>
#include <string>
#include <vector>

#include "atl/ComPtr.h"

class CFqScriptSite : public IActiveScriptSite {
public:
    enum Language { kJScript, kVBScript };

    // The error box: asked with the text and caption, it answers IDYES to go on running the script,
    // anything else to stop it. The tests replace it; the default is a Yes/No message box.
    typedef int (*ErrorPrompt)(LPCWSTR text, LPCWSTR caption);
    // Puts a new prompt in place (null: the default) and answers the one it replaced.
    static ErrorPrompt SetErrorPrompt(ErrorPrompt prompt);

    CFqScriptSite();
    ~CFqScriptSite();
    CFqScriptSite(const CFqScriptSite &) = delete;
    CFqScriptSite &operator=(const CFqScriptSite &) = delete;

    // Only while no engine exists.
    void SetLanguage(Language language) { m_language = language; }
    Language GetLanguage() const { return m_language; }

    // Makes the engine of the language, once; on any failure there is none. True when one exists.
    bool CreateEngine();
    bool HasEngine() const { return m_engine != nullptr; }
    // Closes the engine and drops the named items.
    void Close();
    HRESULT Connect();
    HRESULT Disconnect();

    // A name the engine asks about but that has no object (GetItemInfo answers not found).
    void AddBareName(LPCWSTR name);
    // Publishes object under name; false when a name, object or engine is missing or the name is taken.
    bool AddNamedItem(LPCWSTR name, IDispatch *object);
    bool HasName(LPCWSTR name) const;

    // Parses and runs text; source names it in the error log (a file path, or "code").
    void Parse(const std::wstring &text, const std::wstring &source);
    // The engine's global object, or null.
    atl::CComPtr<IDispatch> GetScriptDispatch();

    // IActiveScriptSite
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetLCID)(LCID *lcid) override;
    STDMETHOD(GetItemInfo)(LPCOLESTR name, DWORD mask, IUnknown **unknown, ITypeInfo **info) override;
    STDMETHOD(GetDocVersionString)(BSTR *version) override { return E_NOTIMPL; }
    STDMETHOD(OnScriptTerminate)(const VARIANT *, const EXCEPINFO *) override { return S_OK; }
    STDMETHOD(OnStateChange)(SCRIPTSTATE) override { return S_OK; }
    STDMETHOD(OnScriptError)(IActiveScriptError *error) override;
    STDMETHOD(OnEnterScript)() override { return S_OK; }
    STDMETHOD(OnLeaveScript)() override { return S_OK; }

private:
    void ConfigureEngine();
    std::wstring SourceOf(DWORD cookie) const;

    Language m_language = kJScript;
    atl::CComPtr<IActiveScript> m_engine;
    atl::CComPtr<IActiveScriptParse32> m_parser;
    std::map<std::wstring, atl::CComPtr<IDispatch>> m_items;
    std::vector<std::wstring> m_sources; // per parsed text: cookie - 1
};
