// Owning pointers, strings and variants, and connecting sinks to connection points.
#include <gtest/gtest.h>

#include <ocidl.h>
#include <olectl.h>

#include <memory>
#include <utility>

#include "atl/ComLayer.h"

using namespace atl;

namespace {

// A connection point with room for a single sink, known by cookie 5 while connected. That is
// enough to produce success, a full point and an unknown cookie on demand.
class CFakePoint : public CComObjectRootEx<CComSingleThreadModel>, public IConnectionPoint {
public:
    BEGIN_COM_MAP(CFakePoint)
        COM_INTERFACE_ENTRY(IConnectionPoint)
    END_COM_MAP()
    void FinalRelease()
    {
        // Gives back the reference of a sink that was still connected when the point died.
        if (sink)
            sink->Release();
    }
    STDMETHOD(GetConnectionInterface)(IID*) override { return E_NOTIMPL; }
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer**) override { return E_NOTIMPL; }
    // The sink is stored as a plain IUnknown and never asked for the event interface, so an object
    // that implements just IPersist will do as a sink.
    STDMETHOD(Advise)(IUnknown* unknown, DWORD* cookie) override
    {
        // The refusal leaves the cookie untouched, so the 0 the test sees after a second advise
        // must come from AtlAdvise.
        if (sink)
            return CONNECT_E_ADVISELIMIT;
        sink = unknown;
        sink->AddRef();
        *cookie = 5;
        return S_OK;
    }
    STDMETHOD(Unadvise)(DWORD cookie) override
    {
        if (cookie != 5 || !sink)
            return CONNECT_E_NOCONNECTION;
        sink->Release();
        sink = nullptr;
        return S_OK;
    }
    STDMETHOD(EnumConnections)(IEnumConnections**) override { return E_NOTIMPL; }
    IUnknown* sink = nullptr;
};

class CFakeContainer : public CComObjectRootEx<CComSingleThreadModel>, public IConnectionPointContainer {
public:
    BEGIN_COM_MAP(CFakeContainer)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    // Offers its point for IPropertyNotifySink alone; another id gets a null pointer and
    // CONNECT_E_NOCONNECTION.
    STDMETHOD(FindConnectionPoint)(REFIID iid, IConnectionPoint** point) override
    {
        *point = nullptr;
        if (!::IsEqualIID(iid, IID_IPropertyNotifySink))
            return CONNECT_E_NOCONNECTION;
        // The parameter hides the member of the same name, hence this->. CopyTo gives the caller a
        // reference of its own.
        return this->point.CopyTo(point);
    }
    CComPtr<IConnectionPoint> point;
};

// A counted object to watch references.
class CCounted : public CComObjectRootEx<CComSingleThreadModel>, public IPersist {
public:
    BEGIN_COM_MAP(CCounted)
        COM_INTERFACE_ENTRY(IPersist)
    END_COM_MAP()
    STDMETHOD(GetClassID)(CLSID* clsid) override
    {
        *clsid = CLSID_NULL;
        return S_OK;
    }
};

// The object comes back with a count of zero, so the first CComPtr built on it brings the count to
// 1 and becomes its owner.
CComObject<CCounted>* NewCounted()
{
    CComObject<CCounted>* object = nullptr;
    CComObject<CCounted>::CreateInstance(&object);
    return object;
}

// Release returns the count that remains, so with two holders the count goes to 3 and back, and 2
// is returned. At least one reference must already be held, or the Release here would delete the
// object.
LONG RefsOf(IUnknown* unknown)
{
    unknown->AddRef();
    return static_cast<LONG>(unknown->Release());
}

// Records, on its last release, what a watched field holds at that moment.
class CWatcher : public CComObjectRootEx<CComSingleThreadModel>, public IPersist {
public:
    BEGIN_COM_MAP(CWatcher)
        COM_INTERFACE_ENTRY(IPersist)
    END_COM_MAP()
    void FinalRelease()
    {
        // Only the pointer value is copied, with no reference taken, so the check does not disturb
        // the counts.
        if (watched && seen)
            *seen = watched->p;
    }
    STDMETHOD(GetClassID)(CLSID* clsid) override
    {
        *clsid = CLSID_NULL;
        return S_OK;
    }
    // Not owned: the watched field is the one that owns this object, and both pointers must be
    // valid when it is released.
    CComPtr<IPersist>* watched = nullptr;
    IPersist** seen = nullptr;
};

}  // namespace

// A release that re-enters (a listener unhooking itself, a frame detaching) must find the field
// already holding its new value, whatever form the assignment takes.
TEST(ComPtr, FieldHoldsItsNewValueWhileTheOldOneIsReleased)
{
    enum Form { kAssign, kMove, kAttach };
    for (Form form : {kAssign, kMove, kAttach}) {
        CComObject<CWatcher>* old = nullptr;
        ASSERT_EQ(S_OK, CComObject<CWatcher>::CreateInstance(&old));
        CComObject<CCounted>* next = NewCounted();
        ASSERT_TRUE(next);
        // The field holds the only reference to the old object, so replacing it runs FinalRelease
        // in the middle of the assignment.
        CComPtr<IPersist> field(old);
        // Starts as neither null nor the new object, so the check also fails if FinalRelease never
        // ran.
        IPersist* seen = reinterpret_cast<IPersist*>(1);
        // CComPtr's own & operator yields the address of the raw pointer inside, so std::addressof
        // is needed to reach the CComPtr itself.
        old->watched = std::addressof(field);
        old->seen = &seen;
        CComPtr<IPersist> source(next);
        // Assigning the raw pointer adds a reference and leaves source with its own; the other two
        // forms hand over the one source held. The old object is gone after the switch and must
        // not be touched.
        switch (form) {
        case kAssign:
            field = source.p;
            break;
        case kMove:
            field = std::move(source);
            break;
        case kAttach:
            field.Attach(source.Detach());
            break;
        }
        EXPECT_EQ(static_cast<IPersist*>(next), seen) << form;
        EXPECT_EQ(static_cast<IPersist*>(next), field.p) << form;
    }
    // A count of 0 shows that none of the three forms leaked an object.
    EXPECT_EQ(0, GetModule()->GetLockCount());
}

TEST(ComPtr, HoldsOneReferencePerPointer)
{
    CComObject<CCounted>* object = NewCounted();
    ASSERT_TRUE(object);
    {
        CComPtr<IPersist> first(object);
        EXPECT_EQ(1, RefsOf(object));
        CComPtr<IPersist> second = first;
        EXPECT_EQ(2, RefsOf(object));
        // A move passes the reference along: second becomes null and the count stays at 2.
        CComPtr<IPersist> moved(std::move(second));
        EXPECT_EQ(nullptr, second.p);
        EXPECT_EQ(2, RefsOf(object));
        moved = first;  // same object: no change
        EXPECT_EQ(2, RefsOf(object));
        first = first;
        EXPECT_EQ(2, RefsOf(object));
        CComQIPtr<IPersist> queried(static_cast<IUnknown*>(object));
        EXPECT_EQ(3, RefsOf(object));
        // The object does not implement IStream, so the query leaves the pointer null and adds
        // nothing to the count.
        CComQIPtr<IStream> none(static_cast<IUnknown*>(object));
        EXPECT_EQ(nullptr, none.p);
        CComPtr<IUnknown> unknown;
        EXPECT_EQ(S_OK, first.QueryInterface(&unknown));
        EXPECT_EQ(4, RefsOf(object));
        // Detach gives up the pointer without releasing it, and Attach takes it back without
        // adding a reference, so the count stays at 4: raw or first, moved, queried and unknown.
        IPersist* raw = first.Detach();
        EXPECT_EQ(4, RefsOf(object));
        first.Attach(raw);
        EXPECT_EQ(4, RefsOf(object));
    }
    // The last pointer's release deleted the object; the module's lock went with it.
    EXPECT_EQ(0, GetModule()->GetLockCount());
}

TEST(ComBSTR, OwnsCopiesAndAppends)
{
    CComBSTR text(L"界面");
    // Length counts UTF-16 units, not bytes: two characters here, four bytes.
    EXPECT_EQ(2u, text.Length());
    CComBSTR copy = text;
    // The buffers must differ, since each object frees its own.
    EXPECT_NE(text.m_str, copy.m_str);
    EXPECT_STREQ(L"界面", copy);
    EXPECT_EQ(S_OK, copy.Append(L" Fq"));
    EXPECT_STREQ(L"界面 Fq", copy);
    CComBSTR empty;
    EXPECT_EQ(0u, empty.Length());
    EXPECT_EQ(S_OK, empty.Append(L"x", 1));
    EXPECT_STREQ(L"x", empty);
    BSTR out = nullptr;
    // The caller receives a separate copy and has to free it.
    EXPECT_EQ(S_OK, text.CopyTo(&out));
    EXPECT_STREQ(L"界面", out);
    ::SysFreeString(out);
    CComBSTR moved(std::move(text));
    EXPECT_EQ(nullptr, text.m_str);
    EXPECT_STREQ(L"界面", moved);
}

TEST(ComVariant, ClearsAndCopiesItsValue)
{
    CComObject<CCounted>* object = NewCounted();
    CComPtr<IUnknown> holder(static_cast<IPersist*>(object));
    {
        CComVariant value(static_cast<IUnknown*>(holder));
        EXPECT_EQ(VT_UNKNOWN, value.vt);
        // One reference belongs to holder and one to the variant; copying the variant adds a
        // third.
        EXPECT_EQ(2, RefsOf(holder));
        CComVariant copy = value;
        EXPECT_EQ(3, RefsOf(holder));
        VARIANT out;
        ::VariantInit(&out);
        // Detach moves the reference into out and leaves copy empty, so the count stays at 3.
        // VariantClear then brings it to 2, and the end of value's scope to 1.
        EXPECT_EQ(S_OK, copy.Detach(&out));
        EXPECT_EQ(VT_EMPTY, copy.vt);
        EXPECT_EQ(3, RefsOf(holder));
        ::VariantClear(&out);
    }
    EXPECT_EQ(1, RefsOf(holder));

    CComVariant number(42);
    EXPECT_EQ(S_OK, number.ChangeType(VT_BSTR));
    EXPECT_STREQ(L"42", number.bstrVal);
    CComVariant flag(true);
    EXPECT_EQ(VT_BOOL, flag.vt);
    // VARIANT_TRUE is -1, not 1, so storing a plain C++ true in the field would not match.
    EXPECT_EQ(VARIANT_TRUE, flag.boolVal);
}

TEST(ConnectionPoint, AdvisesAndUnadvisesASink)
{
    CComObject<CFakeContainer>* container = nullptr;
    CComObject<CFakePoint>* point = nullptr;
    ASSERT_EQ(S_OK, CComObject<CFakeContainer>::CreateInstance(&container));
    CComPtr<IUnknown> holdContainer(static_cast<IConnectionPointContainer*>(container));
    ASSERT_EQ(S_OK, CComObject<CFakePoint>::CreateInstance(&point));
    container->point = point;
    CComPtr<IUnknown> sink(static_cast<IPersist*>(NewCounted()));

    // Starts at a value no call is expected to write, so the 5 and the 0 checked below were really
    // stored.
    DWORD cookie = 99;
    EXPECT_EQ(S_OK, AtlAdvise(holdContainer, sink, IID_IPropertyNotifySink, &cookie));
    EXPECT_EQ(5u, cookie);
    // One reference is held by sink and one by the connected point; AtlAdvise itself keeps none.
    EXPECT_EQ(2, RefsOf(sink));
    EXPECT_EQ(CONNECT_E_ADVISELIMIT, AtlAdvise(holdContainer, sink, IID_IPropertyNotifySink, &cookie));
    EXPECT_EQ(0u, cookie);
    EXPECT_EQ(CONNECT_E_NOCONNECTION, AtlAdvise(holdContainer, sink, IID_IDispatch, &cookie));
    // Here the sink object is passed as the source, and it has no IConnectionPointContainer to
    // offer.
    EXPECT_EQ(E_NOINTERFACE, AtlAdvise(sink, sink, IID_IPropertyNotifySink, &cookie));
    EXPECT_EQ(E_INVALIDARG, AtlAdvise(nullptr, sink, IID_IPropertyNotifySink, &cookie));
    EXPECT_EQ(E_POINTER, AtlAdvise(holdContainer, sink, IID_IPropertyNotifySink, nullptr));

    // A wrong cookie must leave the connection in place, which the successful call with 5 then
    // confirms.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, AtlUnadvise(holdContainer, IID_IPropertyNotifySink, 6));
    EXPECT_EQ(S_OK, AtlUnadvise(holdContainer, IID_IPropertyNotifySink, 5));
    EXPECT_EQ(1, RefsOf(sink));
}

namespace {

// A callee that breaks the out-parameter rule: its failed calls write a pointer that is no reference
// (releasing it would crash).
class CScribbler : public IPersist {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        if (::IsEqualIID(iid, IID_IUnknown) || ::IsEqualIID(iid, IID_IPersist)) {
            *out = static_cast<IPersist*>(this);
            AddRef();
            return S_OK;
        }
        *out = kGarbage;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    // Counts without ever deleting, because the object lives on the test's stack.
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    STDMETHOD(GetClassID)(CLSID* clsid) override
    {
        *clsid = CLSID_NULL;
        return S_OK;
    }
    HRESULT FailedCall(IPersist** out)
    {
        *out = static_cast<IPersist*>(kGarbage);
        return E_FAIL;
    }
    // Not null, so a null check alone would take it for a real result; only the returned HRESULT
    // tells the two apart.
    static inline void* const kGarbage = reinterpret_cast<void*>(0x10);
    // Starts at 1 for the test itself, so each count expected below is the number of holding
    // pointers plus one.
    ULONG refs = 1;
};

}  // namespace

// Whatever a failed call wrote, the pointer it filled is left empty and nothing is released; a
// successful query holds one reference and lets go of what was held before.
TEST(ComPtr, FailedCallsHandNothingOver)
{
    CScribbler scribbler;
    CComPtr<IPersist> held(&scribbler);
    EXPECT_EQ(2u, scribbler.refs);

    CComPtr<IStream> stream;
    EXPECT_EQ(E_NOINTERFACE, held.QueryInterface(&stream));
    EXPECT_EQ(nullptr, stream.p);
    // The query is tried with the interface implied by the pointer's type, then with an explicit
    // id, and then through CComQIPtr's constructor and assignment, as each has to discard the
    // garbage.
    EXPECT_EQ(E_NOINTERFACE, stream.QueryFrom(&scribbler));
    EXPECT_EQ(nullptr, stream.p);
    EXPECT_EQ(E_NOINTERFACE, stream.QueryFrom(&scribbler, IID_IStream));
    EXPECT_EQ(nullptr, stream.p);
    CComQIPtr<IStream> qi(static_cast<IUnknown*>(&scribbler));
    EXPECT_EQ(nullptr, qi.p);
    qi = static_cast<IUnknown*>(&scribbler);
    EXPECT_EQ(nullptr, qi.p);

    CComPtr<IPersist> filled;
    // The call fills the raw pointer first, then KeepIfSucceeded judges its HRESULT. On failure it
    // empties the pointer without a Release and passes the code on.
    EXPECT_EQ(E_FAIL, filled.KeepIfSucceeded(scribbler.FailedCall(&filled)));
    EXPECT_EQ(nullptr, filled.p);
    EXPECT_EQ(2u, scribbler.refs);

    CComPtr<IPersist> queried;
    EXPECT_EQ(S_OK, queried.QueryFrom(&scribbler));
    EXPECT_EQ(static_cast<IPersist*>(&scribbler), queried.p);
    EXPECT_EQ(3u, scribbler.refs);
    // A success code changes nothing: the pointer and its single reference stay.
    EXPECT_EQ(S_OK, queried.KeepIfSucceeded(S_OK));
    EXPECT_EQ(static_cast<IPersist*>(&scribbler), queried.p);
    EXPECT_EQ(E_POINTER, queried.QueryFrom(nullptr));  // a null source empties the pointer
    EXPECT_EQ(nullptr, queried.p);
    EXPECT_EQ(2u, scribbler.refs);

    // Self-query: the new reference is taken before the old one goes.
    queried.QueryFrom(&scribbler);
    // The count goes from 3 to 4 and back to 3. Releasing first could destroy an object whose sole
    // owner is the pointer being refilled.
    EXPECT_EQ(S_OK, queried.QueryFrom(queried));
    EXPECT_EQ(3u, scribbler.refs);
    queried.Release();
    held.Release();
    // The two releases take the count from 3 to 1, the value it started with, so no reference was
    // lost or left over.
    EXPECT_EQ(1u, scribbler.refs);
}
