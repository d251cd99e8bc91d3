// The coclass pattern of the extension-logic elements: IFqElementExtLogic's methods forwarded to the
// implementation (a CFqElementExtLogic or a kind derived from it), and the container's two. A coclass
// T provides GetImpl() and GetEventSupporter() as the element coclasses do (elements/base/FqCoElementT.h).
#pragma once

#include "elements/base/FqCoElementT.h"
#include "FqExtensions.h"

// Each method hands its arguments and result through unchanged, so null checks and defaults belong
// to the implementation. Itf must declare every method overridden here, or the override fails to
// compile. The this-> is needed because the base depends on the template parameters, and a plain
// Impl() would not be looked up there.
template <class T, class Itf, const IID *piid>
class IFqElementExtLogicImpl : public IFqElementImpl<T, Itf, piid> {
public:
    STDMETHOD(get_extPointId)(GUID *id) override { return this->Impl().get_extPointId(id); }
    STDMETHOD(put_extPointId)(const GUID *id) override { return this->Impl().put_extPointId(id); }
    STDMETHOD(get_param)(IJvDataRead **param) override { return this->Impl().get_param(param); }
    STDMETHOD(put_param)(IJvDataRead *param) override { return this->Impl().put_param(param); }
    STDMETHOD(put_loaded)(int loaded) override { return this->Impl().put_loaded(loaded); }
    STDMETHOD(get_loaded)(int *loaded) override { return this->Impl().get_loaded(loaded); }
    STDMETHOD(SetLogicValue)(int value) override { return this->Impl().SetLogicValue(value); }
    STDMETHOD(GetLogicValue)(int *value) override { return this->Impl().GetLogicValue(value); }
    STDMETHOD(put_listen)(int listen) override { return this->Impl().put_listen(listen); }
    STDMETHOD(get_listen)(int *listen) override { return this->Impl().get_listen(listen); }
    STDMETHOD(CallLogic)(int a, int b) override { return this->Impl().CallLogic(a, b); }
    STDMETHOD(SetLogicOptionA)(int value) override { return this->Impl().SetLogicOptionA(value); }
    STDMETHOD(SetLogicOptionB)(int value) override { return this->Impl().SetLogicOptionB(value); }
    // A null agent is passed on as well; the tab-control kind answers it with S_OK and leaves
    // added unwritten, so callers should set added beforehand.
    STDMETHOD(OnAddExtension)(IJvExtensionAgent *agent, int *added) override
    {
        return this->Impl().OnAddExtension(agent, added);
    }
    STDMETHOD(OnRemoveExtension)(IJvExtensionAgent *agent) override { return this->Impl().OnRemoveExtension(agent); }
    STDMETHOD(OnUpdateExtension)(IJvExtensionAgent *agent, LPCWSTR type, IJvData *info, int *respond) override
    {
        return this->Impl().OnUpdateExtension(agent, type, info, respond);
    }
    // The tab-control kind leaves done unwritten for a kind other than the default one, so its
    // starting value matters to the caller.
    STDMETHOD(OnRefreshExtension)(IJvExtensionAgent *agent, LPCWSTR kind, int value, int *done) override
    {
        return this->Impl().OnRefreshExtension(agent, kind, value, done);
    }
    // Success does not promise properties: the tab-control kind tests the returned pointer and
    // ignores the result. A set pointer carries a reference the caller releases.
    STDMETHOD(UtilGetProperties)(IJvExtensionAgent *agent, LPCWSTR kind, int forceDynamic, IJvData **props) override
    {
        return this->Impl().UtilGetProperties(agent, kind, forceDynamic, props);
    }
    // The tab-control kind's CreatePage uses the same implementation method and, here too, goes by
    // the pointer rather than the result.
    STDMETHOD(UtilGetControl)(IJvExtensionAgent *agent, LPCWSTR kind, IFqElement *parent, IFqControl **control) override
    {
        return this->Impl().UtilGetControl(agent, kind, parent, control);
    }
    // args may be null, as when the tab-control kind reports a pushed tab; the toolbar kind passes
    // a bag with the source frame.
    STDMETHOD(FireExtEvent)(const GUID *extId, int eventId, IJvDataRead *args) override
    {
        return this->Impl().FireExtEvent(extId, eventId, args);
    }
};

// For container kinds such as the menu and the toolbar. It sits on top of the element forwarders,
// so a coclass needs this one base, and its Itf must declare both methods below in addition to the
// element ones.
template <class T, class Itf, const IID *piid>
class IFqContainerExtLogicImpl : public IFqElementExtLogicImpl<T, Itf, piid> {
public:
    STDMETHOD(put_mode)(int mode) override { return this->Impl().put_mode(mode); }
    // The toolbar kind returns S_OK with a null item when it cannot build a button, so the item
    // must be tested. A returned item carries a reference for the caller.
    STDMETHOD(CreateItem)(IJvExtensionAgent *agent, IFqElement *owner, IJvData *props, IFqElement **item) override
    {
        return this->Impl().CreateItem(agent, owner, props, item);
    }
};

// The COM map lines every extension-logic coclass shares after its own interfaces.
#define FQ_EXT_LOGIC_COM_ENTRIES(primary)                \
    COM_INTERFACE_ENTRY2(IFqElementExtLogic, primary)   \
    COM_INTERFACE_ENTRY2(IFqElement, primary)           \
    COM_INTERFACE_ENTRY2(IDispatch, primary)            \
    COM_INTERFACE_ENTRY(IFqEventSupporter)              \
    COM_INTERFACE_ENTRY(IProvideClassInfo)
