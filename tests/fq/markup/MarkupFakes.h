// Stand-ins of the theme manager and the config-agent manager: they record what they are handed in one
// list of calls. The markup test program registers them in place of any real service before a test runs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "FqMarkupServices.h"
#include "TestDispatchObject.h"

// What the services were handed, in order, as "service:file".
inline std::vector<std::wstring> &Calls()
{
    static std::vector<std::wstring> calls;
    return calls;
}

inline std::wstring Text(BSTR text) { return text ? text : L""; }

class ThemeMgrFake : public TestDispatchObject<IFqThemeMgr, &IID_IFqThemeMgr> {
public:
    STDMETHOD(ParseThemeGroup)(BSTR path, BSTR defaultNamespace) override
    {
        Calls().push_back(L"theme:" + Text(path) + L"@" + Text(defaultNamespace));
        return E_FAIL; // the manager ignores results
    }
    STDMETHOD(GetThemeValue)(BSTR, BSTR *) override { return E_NOTIMPL; }
    STDMETHOD(Subscribe)(BSTR, IFqThemeValueListener *) override { return E_NOTIMPL; }
    STDMETHOD(Unsubscribe)(BSTR, IFqThemeValueListener *) override { return E_NOTIMPL; }
    STDMETHOD(UnsubscribeAll)(IFqThemeValueListener *) override { return E_NOTIMPL; }
    STDMETHOD(ClearSubscriptions)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(Reserved)() override { return E_NOTIMPL; }
};

// The config agents: their change count is kChangeCount; preparing metadata writes kAgentAlpha as
// "alpha" into the prepared properties and records the names.
class ConfigAgentMgrFake : public TestDispatchObject<IFqConfigAgentMgr, &IID_IFqConfigAgentMgr> {
public:
    static constexpr DWORD kChangeCount = 7;
    static constexpr BYTE kAgentAlpha = 200;
    STDMETHOD(LoadBaseConfig)(BSTR file, BSTR) override
    {
        Calls().push_back(L"config:" + Text(file));
        return S_OK;
    }
    STDMETHOD(LoadSkinConfig)(BSTR file, BSTR) override
    {
        Calls().push_back(L"skinConfig:" + Text(file));
        return S_OK;
    }
    STDMETHOD(ApplySkinConfig)(long mode) override
    {
        Calls().push_back(L"applySkin:" + std::to_wstring(mode));
        return S_OK;
    }
    STDMETHOD(PrepareMetadata)(BSTR names, IJvData *configs) override
    {
        Calls().push_back(L"prepare:" + Text(names));
        IJvData *props = nullptr;
        if (configs && SUCCEEDED(configs->GetData(L"properties", &props)) && props) {
            props->PutByte(L"alpha", kAgentAlpha);
            props->Release();
        }
        return S_OK;
    }
    STDMETHOD(ApplyToElement)(IFqElement *) override { return E_NOTIMPL; }
    STDMETHOD(NotifyAgent)(IFqElement *, BSTR) override { return E_NOTIMPL; }
    STDMETHOD(RegisterAgent)(IFqConfigAgent *) override { return E_NOTIMPL; }
    STDMETHOD(RemoveAgent)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(FindAgent)(BSTR, IFqConfigAgent **) override { return E_NOTIMPL; }
    STDMETHOD(GetAgent)(BSTR, IFqConfigAgent **) override { return E_NOTIMPL; }
    STDMETHOD(IsModified)(DWORD modifyTime, BOOL *modified) override
    {
        *modified = modifyTime != kChangeCount;
        return S_OK;
    }
};
