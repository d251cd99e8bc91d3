// Embedded objects in the rich edit element: a test object of ours placed through the services' OLE
// interface takes the real clicks over it (event 674), then the keys while it is the active object; a
// press outside every object lets it go; a double click on the selected object opens it.
#include <richole.h>

#include <set>

#include "controls/richedit/FqTextServices.h"
#include "RichEditTestSupport.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

// An embedded object: IOleObject for the services, IFqRichEditObject for the element. It logs the
// frame messages it was offered and takes those of the ids it is told to.
class TestObject : public IOleObject, public IFqRichEditObject {
public:
    // IUnknown
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // IUnknown is answered with the IOleObject pointer each time, because COM tells objects
        // apart by comparing their IUnknown pointers. The click test's IsSameObject rests on this:
        // it starts from two different interface pointers and must still see one object.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleObject))
            *out = static_cast<IOleObject *>(this);
        else if (IsEqualIID(iid, IID_IFqRichEditObject) && answersFq)
            *out = static_cast<IFqRichEditObject *>(this);
        // Reached with null for an unknown interface, and also for IID_IFqRichEditObject once a
        // test has cleared answersFq.
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // The count is a plain increment, not an interlocked one, so references may be taken and
    // dropped on one thread only.
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++refs); }
    STDMETHOD_(ULONG, Release)() override
    {
        // The new count is kept in a local because refs is gone once delete has run, and the
        // return value is still needed after it.
        const LONG left = --refs;
        if (!left)
            delete this;
        return static_cast<ULONG>(left);
    }

    // IFqRichEditObject
    STDMETHOD(ObjectOperation1)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation2)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation3)() override { return E_NOTIMPL; }
    STDMETHOD(OnDeactivated)() override
    {
        ++deactivated;
        return S_OK;
    }
    STDMETHOD(ObjectOperation5)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation6)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation7)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation8)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation9)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation10)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation11)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation12)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation13)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation14)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation15)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation16)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation17)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation18)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation19)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation20)() override { return E_NOTIMPL; }
    STDMETHOD(ObjectOperation21)() override { return E_NOTIMPL; }
    STDMETHOD(OnFrameMessage)(tagBaseArg *record, BOOL *handled, LRESULT *) override
    {
        // Logged before the decision below, so offered holds refused messages as well as taken
        // ones, in order of arrival. A null record is logged as 0.
        offered.push_back(record ? static_cast<int>(record->dwMsgId) : 0);
        // Taking a message means both S_OK and *handled set to TRUE. For an id not in takes the
        // answer is S_FALSE and *handled stays as the caller left it.
        if (record && takes.count(static_cast<int>(record->dwMsgId))) {
            if (handled)
                *handled = TRUE;
            return S_OK;
        }
        return S_FALSE;
    }

    // IOleObject: what the services call; the rest answers E_NOTIMPL.
    STDMETHOD(SetClientSite)(IOleClientSite *clientSite) override
    {
        // The smart pointer takes its own reference, so the site outlives the caller's pointer
        // until another site, or null, is set.
        site = clientSite;
        return S_OK;
    }
    STDMETHOD(GetClientSite)(IOleClientSite **clientSite) override
    {
        if (!clientSite)
            return E_POINTER;
        *clientSite = site;
        // The caller receives a reference of its own and must release it. Without a site it gets
        // null and E_FAIL.
        if (site)
            site->AddRef();
        return site ? S_OK : E_FAIL;
    }
    STDMETHOD(SetHostNames)(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHOD(Close)(DWORD) override { return S_OK; }
    STDMETHOD(SetMoniker)(DWORD, IMoniker *) override { return E_NOTIMPL; }
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker **) override { return E_NOTIMPL; }
    STDMETHOD(InitFromData)(IDataObject *, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetClipboardData)(DWORD, IDataObject **) override { return E_NOTIMPL; }
    STDMETHOD(DoVerb)(LONG verb, LPMSG, IOleClientSite *, LONG, HWND, LPCRECT) override
    {
        // Verbs are only recorded, nothing is opened. The double-click test reads this list to see
        // which verb arrived and how often.
        verbs.push_back(verb);
        return S_OK;
    }
    STDMETHOD(EnumVerbs)(IEnumOLEVERB **) override { return E_NOTIMPL; }
    STDMETHOD(Update)() override { return S_OK; }
    STDMETHOD(IsUpToDate)() override { return S_OK; }
    STDMETHOD(GetUserClassID)(CLSID *) override { return E_NOTIMPL; }
    STDMETHOD(GetUserType)(DWORD, LPOLESTR *) override { return E_NOTIMPL; }
    STDMETHOD(SetExtent)(DWORD, SIZEL *) override { return S_OK; }
    STDMETHOD(GetExtent)(DWORD, SIZEL *size) override
    {
        if (size)
            *size = extent;
        return S_OK;
    }
    STDMETHOD(Advise)(IAdviseSink *, DWORD *) override { return E_NOTIMPL; }
    STDMETHOD(Unadvise)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumAdvise)(IEnumSTATDATA **) override { return E_NOTIMPL; }
    STDMETHOD(GetMiscStatus)(DWORD, DWORD *status) override
    {
        // Zero sets none of the OLEMISC flags, so the object asks for no special treatment.
        if (status)
            *status = 0;
        return S_OK;
    }
    STDMETHOD(SetColorScheme)(LOGPALETTE *) override { return E_NOTIMPL; }

    // The count starts at the creator's reference. The tests work with a raw pointer and read
    // offered and verbs through it, so it has to stay valid after others have released theirs.
    LONG refs = 1;
    // When false, QueryInterface denies IFqRichEditObject and the object is an ordinary OLE object
    // to whoever asks.
    bool answersFq = true;
    std::set<int> takes;
    std::vector<int> offered;
    std::vector<LONG> verbs;
    int deactivated = 0;
    // OLE extents are in hundredths of a millimetre, 2540 to the inch, so 1270 comes to 48 pixels
    // at 96 dpi.
    SIZEL extent = {1270, 1270}; // half an inch square
    CComPtr<IOleClientSite> site;

    int Offered(int id) const
    {
        // Each comparison adds 0 or 1, so repeats count: with ids 5, 7, 5 in offered, Offered(5)
        // is 2. That lets a test tell a single offer from a doubled one.
        int n = 0;
        for (int o : offered)
            n += o == id;
        return n;
    }

protected:
    // Protected, so that Release is the way to destroy the object; one on the stack or an outside
    // delete does not compile.
    virtual ~TestObject() = default;
};

// Fixture for a rich edit with one object between letters. OpenWithObject has to run before
// ObjectCentre, which looks up character 2 of the text built there.
class RichEditObjects : public RichEditFixture {
protected:
    // "ab", the object, "cd"; the object sits at character 2.
    void OpenWithObject(TestObject *object)
    {
        // A failed ASSERT returns from this helper only, which is why the tests wrap their call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_NO_FATAL_FAILURE(OpenRichEdit(""));
        SetText(L"abcd");
        // An empty selection marks the insertion point. InsertObject with REO_CP_SELECTION puts
        // the object in place of the selection, so a range here would lose letters; as it is, four
        // letters and the object make five characters.
        m_edit->SetSel(2, 2);
        CComPtr<IUnknown> unknown;
        ASSERT_EQ(S_OK, m_edit->GetOleInterface(&unknown));
        CComPtr<IRichEditOle> ole;
        ASSERT_EQ(S_OK, ole.QueryFrom(unknown, IID_IRichEditOle));
        CComPtr<IOleClientSite> site;
        ole->GetClientSite(&site);
        REOBJECT reo = {};
        reo.cbStruct = sizeof(reo);
        reo.cp = REO_CP_SELECTION;
        reo.poleobj = object;
        reo.polesite = site;
        reo.dvaspect = DVASPECT_CONTENT;
        reo.sizel = object->extent;
        ASSERT_EQ(S_OK, ole->InsertObject(&reo));
        // The same site that went into the REOBJECT is set on the object, which keeps its own
        // reference after the local pointer goes.
        object->SetClientSite(site);
        // Events raised while building the text are dropped, so later counts cover the test's own
        // actions.
        m_log->events.clear();
    }
    // The object's centre in window client coordinates.
    POINT ObjectCentre()
    {
        // The point is worked out from the current layout on each call, so it is right only while
        // the object is still character 2.
        const POINT at = CharPoint(2);
        return {at.x + 9, at.y + 9};
    }
};

TEST_F(RichEditObjects, AnObjectTakesTheClicksOverItAndThenTheKeys)
{
    TestObject *object = new TestObject();
    object->takes = {FQMSG_LBUTTONDOWN, FQMSG_LBUTTONUP, FQMSG_CHAR};
    ASSERT_NO_FATAL_FAILURE(OpenWithObject(object));
    // The caret is parked at 0, away from the object. A press that reached the text would move it
    // next to character 2, and the check of start below would see that.
    m_edit->SetSel(0, 0);
    int length = 0;
    m_edit->GetTextLength(&length);
    EXPECT_EQ(5, length) << "the object is one character";

    const POINT centre = ObjectCentre();
    ASSERT_NO_FATAL_FAILURE(RealClick(centre.x, centre.y));
    EXPECT_EQ(1, object->Offered(FQMSG_LBUTTONDOWN));
    EXPECT_GE(m_log->Count(FQEVT_RICHEDIT_OBJECTMSG), 1);
    // One click can report several object messages, so the loop picks out the press by its id. The
    // interface in the event differs from the pointer held here, hence a comparison by identity
    // and not by address.
    bool pressReported = false;
    for (const auto &e : m_log->events) {
        int id = 0;
        CComPtr<IFqRichEditObject> reported;
        if (e.first == FQEVT_RICHEDIT_OBJECTMSG && SUCCEEDED(e.second->GetInt(L"pIOLEMsgID", &id)) && id == FQMSG_LBUTTONDOWN &&
            SUCCEEDED(e.second->GetInterface(L"pIOleInterface", IID_IFqRichEditObject, reinterpret_cast<void **>(&reported.p))))
            pressReported = atl::IsSameObject(reported, static_cast<IOleObject *>(object));
    }
    EXPECT_TRUE(pressReported) << "674 names the object and the press";
    int start = -1, end = -1;
    m_edit->GetSel(&start, &end);
    EXPECT_EQ(0, start) << "the press the object took never reached the text";

    // Active now: the typed character goes to the object first, which takes it.
    TypeText(L"z");
    EXPECT_EQ(1, object->Offered(FQMSG_CHAR));
    m_edit->GetTextLength(&length);
    EXPECT_EQ(5, length) << "the object kept the character";

    // A press outside every object lets it go: characters reach the text again.
    const POINT outside = CharPoint(0);
    ASSERT_NO_FATAL_FAILURE(RealClick(outside.x + 1, outside.y + 4));
    TypeText(L"y");
    // Still 1, the count from the earlier "z": the "y" was not offered to the object. It went into
    // the text, taking the length from 5 to 6.
    EXPECT_EQ(1, object->Offered(FQMSG_CHAR));
    m_edit->GetTextLength(&length);
    EXPECT_EQ(6, length);
}

TEST_F(RichEditObjects, AnObjectWithoutTheInterfaceIsNoObject)
{
    TestObject *object = new TestObject();
    object->answersFq = false;
    // The object would take the press if it were offered, so the empty log shows that it was not
    // even asked.
    object->takes = {FQMSG_LBUTTONDOWN};
    ASSERT_NO_FATAL_FAILURE(OpenWithObject(object));
    const POINT centre = ObjectCentre();
    ASSERT_NO_FATAL_FAILURE(RealClick(centre.x, centre.y));
    EXPECT_TRUE(object->offered.empty());
    EXPECT_EQ(0, m_log->Count(FQEVT_RICHEDIT_OBJECTMSG));
}

TEST_F(RichEditObjects, ADoubleClickOnTheSelectedObjectOpensIt)
{
    // Nothing is put in takes, so the object declines whatever frame message it is offered.
    TestObject *object = new TestObject();
    ASSERT_NO_FATAL_FAILURE(OpenWithObject(object));
    // The range 2 to 3 covers exactly the object's one character, which is what lets the services
    // report an object selection.
    m_edit->SetSel(2, 3);
    WORD type = 0;
    m_edit->GetSelectionType(&type);
    if (!(type & SEL_OBJECT))
        GTEST_SKIP() << "the services do not report an object selection here";
    CRichEditHost *host = m_impl->Host();
    const POINT centre = ObjectCentre();
    LRESULT result = 0;
    // The handler is called directly with client coordinates packed into the LPARAM, so this step
    // does not depend on double-click timing.
    EXPECT_EQ(S_OK, host->OnLButtonDblClk(0, MAKELPARAM(centre.x, centre.y), &result));
    ASSERT_EQ(1u, object->verbs.size());
    EXPECT_EQ(OLEIVERB_OPEN, object->verbs[0]);
}

} // namespace

namespace {

// Drops reach the text services' drop target while the element takes drops; read-only refuses them.
class RichEditDrops : public RichEditFixture {
protected:
    // S_FALSE, for a thread where OLE is already initialised, also counts as success and needs its
    // own OleUninitialize.
    void SetUp() override { m_ole = SUCCEEDED(OleInitialize(nullptr)); }
    void TearDown() override
    {
        // The fixture is torn down while OLE is still running; uninitialising first would pull OLE
        // away from whatever the window still holds.
        RichEditFixture::TearDown();
        if (m_ole)
            OleUninitialize();
    }
    // The frame message straight to the element, as the window's drop target hands it on.
    HRESULT Send(tagBaseArg *record, BOOL *continueRoute)
    {
        CComQIPtr<IFqFrameMsgHandler> handler(m_edit);
        CComQIPtr<IFqFrame> self(m_edit);
        BOOL handled = FALSE;
        LRESULT result = 0;
        *continueRoute = TRUE;
        // Route is preset to TRUE, so FALSE afterwards was set by the element. Handled and result
        // are dropped here; callers judge by the HRESULT, the route flag and the drop effect.
        return handler->HandleFrameMsg(self, record, &handled, &result, continueRoute);
    }
    bool m_ole = false;
};

TEST_F(RichEditDrops, ReadOnlyRefusesDropsAndAnEditableOneHandsThemToTheServices)
{
    ASSERT_NO_FATAL_FAILURE(OpenRichEdit("text='ab'"));
    // Text put on the clipboard gives a ready-made IDataObject to use as the dragged data.
    SetClipboardText(L"dropped");
    CComPtr<IDataObject> data;
    ASSERT_EQ(S_OK, OleGetClipboard(&data));
    const POINT at = CharPoint(1);
    POINT screen = at;
    // The drag records carry screen coordinates, while CharPoint answers in client ones.
    ClientToScreen(m_hwnd, &screen);

    struct Case {
        const char *name;
        BOOL readOnly;
        DWORD effectAfterEnter;
        BOOL routeGoesOn;
    } cases[] = {
        {"read-only", TRUE, DROPEFFECT_NONE, TRUE},
        {"editable", FALSE, DROPEFFECT_COPY, FALSE},
    };
    for (const Case &c : cases) {
        m_edit->put_readOnly(c.readOnly);
        // Starts as COPY in each pass, so finding NONE after the enter shows that the element
        // refused.
        DWORD effect = DROPEFFECT_COPY;
        tagOleDragEnterArg enter = {};
        FqInitFrameMsg(&enter, FQMSG_OLEDRAGENTER);
        enter.pDataObject = data;
        enter.x = screen.x;
        enter.y = screen.y;
        enter.pdwEffect = &effect;
        BOOL route = TRUE;
        const HRESULT entered = Send(FqBaseArg(&enter), &route);
        EXPECT_EQ(c.routeGoesOn, route) << c.name;
        if (c.readOnly) {
            EXPECT_EQ(DROPEFFECT_NONE, effect) << c.name;
            continue;
        }
        // The services' drop target answers (Wine's: none, E_NOINTERFACE from the element).
        CComPtr<IUnknown> servicesUnknown;
        m_impl->Host()->GetTextServices(&servicesUnknown);
        CComPtr<ITextServices> services;
        services.QueryFrom(servicesUnknown, FqTextServices::kIidTextServices);
        IDropTarget *target = nullptr;
        // Only the answer matters: it tells whether these services have a drop target at all. A
        // returned pointer carries a reference, released at once.
        const HRESULT hasTarget = services->TxGetDropTarget(&target);
        if (target)
            target->Release();
        if (FAILED(hasTarget)) {
            EXPECT_EQ(E_NOINTERFACE, entered) << "no drop target under these services";
            continue;
        }
        // The drop follows the enter with the same data, point and effect variable, as in a real
        // drag, where the target sees the enter first.
        tagOleDropArg drop = {};
        FqInitFrameMsg(&drop, FQMSG_OLEDROP);
        drop.pDataObject = data;
        drop.x = screen.x;
        drop.y = screen.y;
        drop.pdwEffect = &effect;
        EXPECT_EQ(S_OK, Send(FqBaseArg(&drop), &route));
        // Searches the whole text, so the check does not depend on the exact character the drop
        // point maps to.
        EXPECT_NE(std::wstring::npos, Text().find(L"dropped")) << c.name;
    }
}

} // namespace
