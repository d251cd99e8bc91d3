// The config-agent manager service: the configurations of a running framework. It keeps the metadata
// of every agent in a base store (the configuration files the platform configuration lists) and a
// skin store (the current skin's files), creates each agent on first use (skin store first), keeps
// the created agents by name, applies them to metadata and to live elements, re-applies them when the
// skin changes, counts configuration changes ("ModifyTime" of prepared metadata), and every 5 s drops
// the agents that no element uses. One per process.
//
// Window thread only (the timer included); no lock.
#pragma once

#include <map>
#include <string>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"

#include "elements/base/FqCoElementT.h"
#include "runtime/FqTimerSink.h"
#include "FqMarkupServices.h"
#include "FqProxyLib.h"

class CFqCoConfigAgentMgr : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                            public atl::CComCoClass<CFqCoConfigAgentMgr>,
                            public atl::IDispatchImpl<IFqConfigAgentMgr, &IID_IFqConfigAgentMgr, &LIBID_FqProxyLib>,
                            public CFqProvideClassInfoImpl<FqClass_CFqCoConfigAgentMgr> {
public:
    BEGIN_COM_MAP(CFqCoConfigAgentMgr)
        COM_INTERFACE_ENTRY(IFqConfigAgentMgr)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    static const UINT kSweepTimerId = 1;
    static const UINT kSweepInterval = 5000; // milliseconds

    CFqCoConfigAgentMgr();
    ~CFqCoConfigAgentMgr();

    STDMETHOD(LoadBaseConfig)(BSTR file, BSTR coreName) override;
    STDMETHOD(LoadSkinConfig)(BSTR file, BSTR coreName) override;
    STDMETHOD(ApplySkinConfig)(long mode) override;
    STDMETHOD(PrepareMetadata)(BSTR names, IJvData *metadata) override;
    STDMETHOD(ApplyToElement)(IFqElement *element) override;
    STDMETHOD(NotifyAgent)(IFqElement *element, BSTR name) override;
    STDMETHOD(RegisterAgent)(IFqConfigAgent *agent) override;
    STDMETHOD(RemoveAgent)(BSTR name) override;
    STDMETHOD(FindAgent)(BSTR name, IFqConfigAgent **agent) override;
    STDMETHOD(GetAgent)(BSTR name, IFqConfigAgent **agent) override;
    STDMETHOD(IsModified)(DWORD modifyTime, BOOL *modified) override;

    // The sweep's timer callback as the timer service holds it (borrowed), so that a test can tick it.
    IJvTimerCallback *GetSweepSink() const { return m_sweepSink; }
    size_t GetAgentCount() const { return m_agents.size(); }
    // Borrowed.
    IJvData *GetBaseStore() const { return m_baseStore; }
    IJvData *GetSkinStore() const { return m_skinStore; }

private:
    typedef std::map<std::wstring, atl::CComPtr<IFqConfigAgent>> Agents;

    void OnSweep(UINT timerId);
    // S_OK with the registered agent (or nothing for a null name), S_FALSE when none is registered,
    // E_FAIL once stopped.
    HRESULT FindRegistered(BSTR name, IFqConfigAgent **agent);
    HRESULT LoadInto(BSTR file, BSTR coreName, IJvData *store);
    // A new agent from its metadata node, registered; E_FAIL when the node does not describe one.
    HRESULT CreateAgent(IJvData *description, IFqConfigAgent **agent);
    // The agent stops following theme values: the theme manager's subscriptions hold it.
    static void ReleaseThemeSubscriptions(IFqConfigAgent *agent);

    Agents m_agents;
    atl::CComPtr<IJvData> m_baseStore;
    atl::CComPtr<IJvData> m_skinStore;
    CFqTimerSinkPtr<CFqCoConfigAgentMgr> m_sweepSink;
    BOOL m_stopped;
    DWORD m_changeCount;
};
