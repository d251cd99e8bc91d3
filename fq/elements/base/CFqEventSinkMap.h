// The member object through which an element reacts to the events of other elements without being a
// listener itself: the owner subscribes (sender frame, event id) pairs to its own member handlers; the
// map registers one listener with each sender, routes each event to the handler of its pair and
// forgets a sender's pairs when the sender detaches from the element tree.
//
// A subscription lasts until its sender detaches or the map goes. The map does not unregister from
// senders when it goes: they keep its sinks, now inert, until they drop them.
#pragma once

#include <map>
#include <utility>

#include "atl/ComPtr.h"
#include "runtime/CComSinkPtr.h"
#include "CFqDestroySink.h"
#include "CFqEventSink.h"
#include "FqElement.h"
#include "FqFrame.h"

template <class Owner>
class CFqEventSinkMap {
public:
    typedef HRESULT (Owner::*BagHandler)(IJvData *args);
    typedef HRESULT (Owner::*FullHandler)(int eventId, IFqEventSupporter *sender, IJvData *args);

    explicit CFqEventSinkMap(Owner *owner) : m_owner(owner)
    {
        m_listener.Create(this)->Bind(&CFqEventSinkMap::OnEvent);
        m_destroy.Create(static_cast<void *>(this))->Bind(&CFqEventSinkMap::DetachThunk);
    }
    CFqEventSinkMap(const CFqEventSinkMap &) = delete;
    CFqEventSinkMap &operator=(const CFqEventSinkMap &) = delete;

    ~CFqEventSinkMap()
    {
        m_destroy.Reset();
        m_bagTable.clear();
        m_fullTable.clear();
        m_listener.Reset();
    }

    // 1 on success, 0 when the frame is null, has no event supporter or the pair is already subscribed
    // (the first handler stays).
    int Subscribe(IFqFrame *sender, int eventId, BagHandler handler) { return Store(m_bagTable, sender, eventId, handler); }
    int SubscribeEx(IFqFrame *sender, int eventId, FullHandler handler)
    {
        return Store(m_fullTable, sender, eventId, handler);
    }

    HRESULT OnEvent(int eventId, IFqEventSupporter *sender, IJvData *args)
    {
        auto key = Key(eventId, Identity(sender));
        auto bag = m_bagTable.find(key);
        if (bag != m_bagTable.end()) {
            if (m_owner && bag->second)
                (m_owner->*(bag->second))(args);
            return S_OK;
        }
        auto full = m_fullTable.find(key);
        if (full != m_fullTable.end() && m_owner && full->second)
            (m_owner->*(full->second))(eventId, sender, args);
        return S_OK;
    }

    HRESULT OnFrameDetached(IFqElement *frame)
    {
        atl::CComPtr<IFqEventSupporter> supporter;
        if (!frame || FAILED(supporter.QueryFrom(frame)) ||
            !supporter)
            return S_OK;
        IFqElement *identity = Identity(frame);
        frame->RemoveDetachListener(m_destroy.Get());
        // The listener is registered once per subscribed id; every registration goes, so that the same
        // frame can be subscribed afresh.
        HRESULT removed = S_OK;
        while ((removed = supporter->DelEventListenerAnyId(m_listener.Get())) == S_OK) {
        }
        if (FAILED(removed))
            return S_OK;
        Erase(m_bagTable, identity);
        Erase(m_fullTable, identity);
        return S_OK;
    }

    // Subscribed pairs, for diagnostics.
    size_t SubscriptionCount() const { return m_bagTable.size() + m_fullTable.size(); }

private:
    typedef std::pair<int, IFqElement *> PairKey;

    static PairKey Key(int eventId, IFqElement *sender) { return PairKey(eventId, sender); }

    // The element interface of the object: its identity in the tables (no reference kept).
    static IFqElement *Identity(IUnknown *object)
    {
        atl::CComPtr<IFqElement> element;
        if (object)
            element.QueryFrom(object);
        return element; // borrowed identity: compared, never called
    }

    static HRESULT DetachThunk(void *self, IFqElement *frame)
    {
        return static_cast<CFqEventSinkMap *>(self)->OnFrameDetached(frame);
    }

    template <class Table>
    static void Erase(Table &table, IFqElement *identity)
    {
        for (auto it = table.begin(); it != table.end();)
            it = it->first.second == identity ? table.erase(it) : std::next(it);
    }

    template <class Table, class Handler>
    int Store(Table &table, IFqFrame *sender, int eventId, Handler handler)
    {
        IFqElement *key = Register(sender, eventId);
        if (!key)
            return 0;
        table[Key(eventId, key)] = handler;
        return 1;
    }

    // Registers the listener for the id and the destroy sink with the frame; the frame's identity, or
    // null on failure.
    IFqElement *Register(IFqFrame *sender, int eventId)
    {
        if (!sender)
            return nullptr;
        atl::CComPtr<IFqEventSupporter> supporter;
        if (FAILED(supporter.QueryFrom(sender)) ||
            !supporter)
            return nullptr;
        if (FAILED(supporter->AddEventListener(eventId, m_listener.Get())))
            return nullptr;
        sender->AddDetachListener(m_destroy.Get());
        return Identity(sender);
    }

    CComSinkPtr<CFqEventSink<CFqEventSinkMap>> m_listener;
    std::map<PairKey, FullHandler> m_fullTable;
    std::map<PairKey, BagHandler> m_bagTable;
    CComSinkPtr<CFqDestroySink> m_destroy;
    Owner *m_owner; // borrowed: the map is a member of its owner
};
