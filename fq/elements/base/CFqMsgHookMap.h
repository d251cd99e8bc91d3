// The member object through which an element watches the frame messages of another frame without
// subclassing it: one hook on the watched frame's hook chain calls the owner's member handler of each
// (message id, frame) pair the owner registered. The watched frame's detach unhooks the map and forgets
// every handler.
//
// Handlers run in the target-and-bubble pass, before the hooked frame's own handling, for messages
// targeted at the registered frame; they may end the route through its continue flag but cannot keep
// the frame's later hooks out. Hooking a second frame unhooks the first.
#pragma once

#include <map>
#include <utility>

#include "atl/ComPtr.h"
#include "runtime/CComSinkPtr.h"
#include "CFqDestroySink.h"
#include "CFqMsgHookFuncSink.h"
#include "FqElement.h"
#include "FqFrame.h"

template <class Owner>
class CFqMsgHookMap {
public:
    typedef HRESULT (Owner::*Handler)(tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute);

    explicit CFqMsgHookMap(Owner *owner) : m_owner(owner)
    {
        m_hook.Create(this)->BindHandle(&CFqMsgHookMap::Dispatch);
        m_destroy.Create(static_cast<void *>(this))->Bind(&CFqMsgHookMap::DetachThunk);
    }
    CFqMsgHookMap(const CFqMsgHookMap &) = delete;
    CFqMsgHookMap &operator=(const CFqMsgHookMap &) = delete;

    ~CFqMsgHookMap()
    {
        UnhookAll();
        m_destroy.Reset();
        m_hook.Reset();
    }

    // E_FAIL, nothing changed, for a frame without a hook chain.
    HRESULT HookFrame(IFqFrame *frame)
    {
        atl::CComQIPtr<IFqMsgHookSupporter> supporter(frame);
        if (!supporter)
            return E_FAIL;
        if (supporter == m_hooked)
            return S_OK;
        UnhookAll();
        frame->AddDetachListener(m_destroy.Get());
        m_hooked = supporter;
        m_hookedFrame = frame;
        return supporter->AddMsgHook(m_hook.Get());
    }

    // Replaces the handler of the pair.
    BOOL AddHandler(IFqFrame *frame, DWORD messageId, Handler handler)
    {
        m_handlers[Key(messageId, Identity(frame))] = handler;
        return TRUE;
    }

    void UnhookAll()
    {
        if (m_hooked) {
            atl::CComPtr<IFqMsgHookSupporter> hooked = std::move(m_hooked);
            atl::CComPtr<IFqFrame> frame = std::move(m_hookedFrame);
            hooked->DelMsgHook(m_hook.Get());
            if (frame)
                frame->RemoveDetachListener(m_destroy.Get());
        }
        m_handlers.clear();
    }

    bool IsHooked() const { return m_hooked != nullptr; }
    size_t HandlerCount() const { return m_handlers.size(); }

private:
    typedef std::pair<DWORD, IFqElement *> PairKey;

    static PairKey Key(DWORD id, IFqElement *frame) { return PairKey(id, frame); }

    static IFqElement *Identity(IUnknown *object)
    {
        atl::CComQIPtr<IFqElement> element(object);
        return element; // borrowed identity: compared, never called
    }

    HRESULT Dispatch(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute,
                     BOOL * /*passOn: a handler cannot keep the later hooks out*/)
    {
        if (!record || !m_owner)
            return S_OK;
        auto found = m_handlers.find(Key(record->dwMsgId, Identity(target)));
        if (found == m_handlers.end() || !found->second)
            return S_OK;
        return (m_owner->*(found->second))(record, handled, result, continueRoute);
    }

    static HRESULT DetachThunk(void *self, IFqElement *)
    {
        static_cast<CFqMsgHookMap *>(self)->UnhookAll();
        return S_OK;
    }

    CComSinkPtr<CFqMsgHookFuncSink<CFqMsgHookMap>> m_hook;
    std::map<PairKey, Handler> m_handlers;
    Owner *m_owner; // borrowed: the map is a member of its owner
    atl::CComPtr<IFqMsgHookSupporter> m_hooked;
    atl::CComPtr<IFqFrame> m_hookedFrame;
    CComSinkPtr<CFqDestroySink> m_destroy;
};
