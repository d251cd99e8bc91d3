// Hand-made COM objects for the element tests: listeners and hooks that record what they hear, elements
// with an event registry, a control and a trigger, a frame with hooks and its own handler, and the
// markup services the creation exports call (explain, type definitions, config agents), which exist
// only here and never in the product.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"

#include "elements/base/CFqElement.h"
#include "elements/base/CFqEventSupporter.h"
#include "elements/base/CFqMsgHookSupporter.h"
#include "elements/base/FqCoElementT.h"
#include "elements/base/FqElementIids.h"
#include "FqMarkupServices.h"

using atl::CComPtr;

// IUnknown and an empty IDispatch over one interface I; deletes itself at the last release.
template <class I>
class TestComObject : public I {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&m_refs); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0)
            delete this;
        return (ULONG)refs;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, __uuidof(I))) {
            *out = static_cast<I *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    virtual ~TestComObject() = default;

    LONG refs() const { return m_refs; }

private:
    LONG m_refs = 1;
};

// Records each event as "tag:id"; onEvent runs afterwards.
class RecordingListener : public TestComObject<IFqEventListener> {
public:
    RecordingListener(std::vector<std::string> *log, std::string tag) : m_log(log), m_tag(std::move(tag)) {}
    HRESULT STDMETHODCALLTYPE OnEvent(int id, IFqEventSupporter *sender, IJvData *args) override
    {
        if (m_log)
            m_log->push_back(m_tag + ":" + std::to_string(id));
        lastSender = sender;
        lastArgs = args;
        ++calls;
        if (onEvent)
            onEvent(id, sender, args);
        return E_FAIL; // the source ignores it
    }

    std::function<void(int, IFqEventSupporter *, IJvData *)> onEvent;
    IFqEventSupporter *lastSender = nullptr;
    IJvData *lastArgs = nullptr;
    int calls = 0;

private:
    std::vector<std::string> *m_log;
    std::string m_tag;
};

class RecordingDestroyListener : public TestComObject<IFqDestroyListener> {
public:
    explicit RecordingDestroyListener(std::vector<std::string> *log, std::string tag = "destroy")
        : m_log(log), m_tag(std::move(tag)) {}
    HRESULT STDMETHODCALLTYPE OnDestroy(IFqElement *element) override
    {
        destroyed = element;
        if (m_log)
            m_log->push_back(m_tag);
        if (onDestroy)
            onDestroy(element);
        return S_OK;
    }
    IFqElement *destroyed = nullptr;
    std::function<void(IFqElement *)> onDestroy;

private:
    std::vector<std::string> *m_log;
    std::string m_tag;
};

struct AttachNotice {
    std::string listener;
    bool attached;
    IFqElement *element;
    BOOL direct;
};

class RecordingAttachListener : public TestComObject<IFqAttachListener> {
public:
    RecordingAttachListener(std::vector<AttachNotice> *log, std::string tag) : m_log(log), m_tag(std::move(tag)) {}
    HRESULT STDMETHODCALLTYPE OnElementAttached(IFqElement *element, BOOL direct) override
    {
        m_log->push_back({m_tag, true, element, direct});
        if (onNotice)
            onNotice(element);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnElementDetached(IFqElement *element, BOOL direct) override
    {
        m_log->push_back({m_tag, false, element, direct});
        if (onNotice)
            onNotice(element);
        return S_OK;
    }
    std::function<void(IFqElement *)> onNotice;

private:
    std::vector<AttachNotice> *m_log;
    std::string m_tag;
};

// A hook that records "tag" per call and then lets behaviour decide the flags.
class RecordingHook : public TestComObject<IFqMsgHook> {
public:
    RecordingHook(std::vector<std::string> *log, std::string tag) : m_log(log), m_tag(std::move(tag)) {}
    HRESULT STDMETHODCALLTYPE HandleHookedMsg(IFqFrame *, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                              BOOL *continueRoute, BOOL *passOn) override
    {
        return Step("handle", record, handled, result, continueRoute, passOn);
    }
    HRESULT STDMETHODCALLTYPE PreviewHookedMsg(IFqFrame *, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                               BOOL *continueRoute, BOOL *passOn) override
    {
        return Step("preview", record, handled, result, continueRoute, passOn);
    }

    bool clearPassOn = false;
    bool clearContinue = false;
    HRESULT answer = S_OK;
    std::function<void()> during;

private:
    HRESULT Step(const char *kind, tagBaseArg *, BOOL *, LRESULT *, BOOL *continueRoute, BOOL *passOn)
    {
        m_log->push_back(m_tag + "." + kind);
        if (during)
            during();
        if (clearPassOn)
            *passOn = FALSE;
        if (clearContinue)
            *continueRoute = FALSE;
        return answer;
    }
    std::vector<std::string> *m_log;
    std::string m_tag;
};

// An element with an event registry, as controls have one.
class TestEventElement : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                         public atl::CComCoClass<TestEventElement>,
                         public IFqElementImpl<TestEventElement, IFqElement, &IID_IFqElement>,
                         public IFqEventSupporterImpl<TestEventElement> {
public:
    BEGIN_COM_MAP(TestEventElement)
        COM_INTERFACE_ENTRY(IFqElement)
        COM_INTERFACE_ENTRY2(IDispatch, IFqElement)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
    END_COM_MAP()

    TestEventElement() : m_events(&m_impl) { m_impl.SetOwner(static_cast<IFqElement *>(this)); }
    CFqElement &GetImpl() { return m_impl; }
    CFqEventSupporter &GetEventSupporter() { return m_events; }

private:
    CFqElement m_impl;
    CFqElementEventSupporter m_events;
};

// A plain element that also answers the control interface id, as controls do.
class TestControlElement : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                           public atl::CComCoClass<TestControlElement>,
                           public IFqElementImpl<TestControlElement, IFqElement, &IID_IFqElement> {
public:
    BEGIN_COM_MAP(TestControlElement)
        COM_INTERFACE_ENTRY(IFqElement)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY_IID(kIidFqControl, IFqElement)
    END_COM_MAP()

    TestControlElement() { m_impl.SetOwner(static_cast<IFqElement *>(this)); }
    CFqElement &GetImpl() { return m_impl; }

private:
    CFqElement m_impl;
};

// An element answering the trigger marker; its Detach is logged.
class TestTriggerElement : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                           public atl::CComCoClass<TestTriggerElement>,
                           public IFqElementImpl<TestTriggerElement, IFqElement, &IID_IFqElement> {
public:
    BEGIN_COM_MAP(TestTriggerElement)
        COM_INTERFACE_ENTRY(IFqElement)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY_IID(kIidFqTriggerBase, IFqElement)
    END_COM_MAP()

    TestTriggerElement() { m_impl.SetOwner(static_cast<IFqElement *>(this)); }
    CFqElement &GetImpl() { return m_impl; }
    STDMETHOD(Detach)() override
    {
        if (log)
            log->push_back("trigger.Detach");
        return m_impl.Detach();
    }
    std::vector<std::string> *log = nullptr;

private:
    CFqElement m_impl;
};

// A frame stand-in for route steps: a hook chain and a handler of its own that records its calls.
class TestHookFrame : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                      public atl::CComCoClass<TestHookFrame>,
                      public IFqMsgHookSupporterImpl<TestHookFrame>,
                      public atl::IDispatchImpl<IFqFrameMsgHandler, &IID_IFqFrameMsgHandler, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(TestHookFrame)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY2(IDispatch, IFqMsgHookSupporter)
    END_COM_MAP()

    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_hooks; }

    STDMETHOD(HandleFrameMsg)(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *continueRoute) override
    {
        if (log)
            log->push_back("own.handle");
        if (clearContinue)
            *continueRoute = FALSE;
        return answer;
    }
    STDMETHOD(PreviewFrameMsg)(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *continueRoute) override
    {
        if (log)
            log->push_back("own.preview");
        if (clearContinue)
            *continueRoute = FALSE;
        return answer;
    }

    std::vector<std::string> *log = nullptr;
    bool clearContinue = false;
    HRESULT answer = S_OK;

private:
    CFqMsgHookSupporter m_hooks;
};

// One new object of a test class with one reference, as its interface I.
template <class T, class I = IFqElement>
I *MakeTestObject(T **object = nullptr)
{
    atl::CComObject<T> *created = nullptr;
    if (FAILED(atl::CComObject<T>::CreateInstance(&created)) || !created)
        return nullptr;
    created->AddRef();
    if (object)
        *object = created;
    return static_cast<I *>(created);
}

IFqElement *NewPlainElement(LPCWSTR name = nullptr);
IFqElement *NewControlElement(LPCWSTR name = nullptr);
IJvData *NewData();
IJvArray *NewArray();

// What the explain double saw while it built the last tree.
struct ExplainObservation {
    int calls = 0;
    BOOL parentLocked = FALSE;
    bool sawParentKey = false;
    IFqEnvironment *environment = nullptr; // the current environment during the top call (no reference)
    HRESULT answer = S_OK;                 // forced result of the top node; S_OK builds
};
ExplainObservation &ExplainSeen();

// The config agents the agent-manager double knows: agent name -> elements added, in order.
struct AgentRecord {
    std::vector<IFqElement *> added;
    std::vector<IFqElement *> removed;
};
std::map<std::wstring, AgentRecord> &AgentsSeen();
// Each ApplyToElement call, and whatever the test wants to log beside it.
std::vector<std::string> &AgentMgrLog();

// Folder of this run's scratch files (ends with a backslash).
std::wstring ScratchFolder();
