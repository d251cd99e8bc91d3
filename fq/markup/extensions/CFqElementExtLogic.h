// The element that binds one extension point to its owner (the element receiving the point's items):
// it makes the point's logic, subscribes to the point, turns the logic's add, remove and refresh calls
// into the kind's operations, fires what happened to its own listeners and carries the items' events
// back to their agents. The plain kind makes nothing itself; the container, control, menu, tab control
// and toolbar kinds derive from it and override the kind operations.
//
// Agents are outside code: each call into one holds a reference of our own; an agent that fails or
// answers nothing usable ends the build of its item with a log line, and the point keeps working.
#pragma once

#include "atl/ComPtr.h"
#include "runtime/CComSinkPtr.h"
#include "elements/base/CFqElement.h"
#include "elements/base/CFqEventSupporter.h"
#include "jv/JvString.h"
#include "CFqExtLogicSinks.h"
#include "FqExtensions.h"

class CFqElementExtLogic : public CFqElement {
public:
    CFqElementExtLogic();
    ~CFqElementExtLogic();

    CFqEventSupporter &EventSupporter() { return m_events; }

    // The attach ("Create"): keeps the owner, reads "bForceDynamic" of the creation data, builds the
    // list when loaded is set (E_FAIL, without attaching, when that fails), then the base's attach and
    // FQEVT_EXTCREATED.
    HRESULT AttachTo(IFqElement *owner, IJvData *creationData) override;
    HRESULT Uninit() override;

    HRESULT get_extPointId(GUID *id);
    HRESULT put_extPointId(const GUID *id);
    HRESULT get_param(IJvDataRead **param);
    HRESULT put_param(IJvDataRead *param);
    HRESULT put_loaded(int loaded);
    HRESULT get_loaded(int *loaded);
    HRESULT SetLogicValue(int value);
    HRESULT GetLogicValue(int *value);
    HRESULT put_listen(int listen);
    HRESULT get_listen(int *listen);
    HRESULT CallLogic(int a, int b);
    HRESULT SetLogicOptionA(int value);
    HRESULT SetLogicOptionB(int value);
    // The kind operations.
    virtual HRESULT OnAddExtension(IJvExtensionAgent *agent, int *added);
    virtual HRESULT OnRemoveExtension(IJvExtensionAgent *agent);
    HRESULT OnUpdateExtension(IJvExtensionAgent *agent, LPCWSTR type, IJvData *info, int *respond);
    virtual HRESULT OnRefreshExtension(IJvExtensionAgent *agent, LPCWSTR kind, int value, int *done);
    HRESULT UtilGetProperties(IJvExtensionAgent *agent, LPCWSTR kind, int forceDynamic, IJvData **properties);
    HRESULT UtilGetControl(IJvExtensionAgent *agent, LPCWSTR kind, IFqElement *parent, IFqControl **control);
    HRESULT FireExtEvent(const GUID *extId, int eventId, IJvDataRead *args);

    // The point listener's calls.
    HRESULT OnExtensionRegister(IJvExtensionAgent *agent);
    HRESULT OnExtensionUnregister(IJvExtensionAgent *agent);
    HRESULT OnExtensionUpdate(IJvExtensionAgent *agent, LPCWSTR type, IJvData *info);
    // The logic sink's calls: through the element's own interface, so the kind's version runs.
    HRESULT SinkAddExtension(IJvExtensionAgent *agent, int *added);
    HRESULT SinkRemoveExtension(IJvExtensionAgent *agent);
    HRESULT SinkRefreshExtension(IJvExtensionAgent *agent, LPCWSTR kind, int value, int *done);
    HRESULT SinkListChanged();

    // The extension id of an agent; GUID_NULL when it has none or cannot say.
    static GUID ExtensionIdOf(IJvExtensionAgent *agent);
    // The name every item of an extension carries.
    static CJvStringW ItemName(REFGUID extId);
    // The extension id an item's name carries; GUID_NULL for any other name.
    static GUID ExtensionIdOfName(IFqElement *item);
    // Whether an update or refresh is of the kind the framework's items answer ("default").
    static bool IsDefaultKind(LPCWSTR kind);

protected:
    // Fires an event whose bag holds "guidExtId" only.
    void FireItemEvent(int eventId, REFGUID extId);
    // One log line about an extension whose item could not be made.
    static void LogItemFailure(LPCWSTR what, REFGUID extId, HRESULT hr);
    // The owner's element of that name (an extension's item), or null.
    atl::CComPtr<IFqElement> FindOwnerItem(const CJvStringW &name);
    // The point's agent of an extension, or null.
    atl::CComPtr<IJvExtensionAgent> FindAgent(REFGUID extId);
    // The own interface, from the outer object; null when it does not answer.
    atl::CComPtr<IFqElementExtLogic> OwnInterface();

    atl::CComPtr<IFqElement> m_extOwner;
    atl::CComPtr<IJvData> m_param;
    int m_loaded = 1;
    int m_listen = 1;
    int m_forceDynamic = 0;

private:
    HRESULT LoadExtensionList();
    HRESULT ClearExtensionList();
    void Listen(bool on);

    CFqElementEventSupporter m_events;
    GUID m_extPointId = GUID_NULL;
    atl::CComPtr<IJvExtensionLogic> m_logic;
    CComSinkPtr<CFqExtPointListenerSink<CFqElementExtLogic>> m_listener;
    CComSinkPtr<CFqExtLogicSink<CFqElementExtLogic>> m_logicSink;
};
