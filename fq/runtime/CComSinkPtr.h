// The holder of a sink that calls its owner back. Create makes the sink (one reference, held here)
// with its owner; the creator then binds the callback. Going away (or Reset) clears the owner and the
// callback before the reference is released, so a sink that an outside party still holds does nothing
// when it is called later. Sink provides SetOwner(Owner *) and Unbind().
#pragma once

#include "atl/ComPtr.h"

template <class Sink>
class CComSinkPtr {
public:
    CComSinkPtr() = default;
    CComSinkPtr(const CComSinkPtr &) = delete;
    CComSinkPtr &operator=(const CComSinkPtr &) = delete;
    ~CComSinkPtr() { Reset(); }

    template <class Owner>
    Sink *Create(Owner *owner)
    {
        Reset();
        m_sink.Attach(new Sink());
        m_sink->SetOwner(owner);
        return m_sink;
    }
    void Reset()
    {
        if (m_sink)
            m_sink->Unbind();
        m_sink = nullptr;
    }
    Sink *Get() const { return m_sink; }
    Sink *operator->() const { return m_sink; }
    explicit operator bool() const { return m_sink != nullptr; }

private:
    atl::CComPtr<Sink> m_sink;
};
