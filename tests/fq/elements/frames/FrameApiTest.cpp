// Enumeration attribute reads, the window-region query and the frame interfaces in the type library.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "FrameTestSupport.h"
#include "elements/windows/CFqCoWin.h"
#include "elements/windows/CFqWin.h"
#include "FqDraw.h"
#include "FqWin.h"
#include "fq/FqObjectApi.h"
#include "runtime/FqModule.h"

namespace {

// Checks how stored attribute values read as an enumeration, how a region answered by a hook
// reaches the window, and how the frame interfaces behave when called by name. The attribute test
// fills fresh nodes from NewNode, whose single reference the caller releases, and reads them both
// directly and through a frame. In the region test RegionHook answers the query,
// UpdateWindowRegion carries the answer over, and RegionWin records what arrives in SetWindowRgn.
// The last test goes through IDispatch as a script would, then reads the result with the typed
// getters.
IJvData *NewNode()
{
    IJvData *node = nullptr;
    Util::Data::CreateJvData(&node);
    return node;
}

} // namespace

TEST(FrameAttributes, EnumerationReads)
{
    struct Case {
        const char *form;
        // A lambda without captures converts to this plain pointer. The key is a parameter so that
        // the same store can fill "v" for the direct read and "clipChild" for the frame.
        void (*store)(IJvData *, LPCWSTR);
        bool reads;
        int value; // read value, or the untouched output
    };
    const Case cases[] = {
        {"int field", [](IJvData *n, LPCWSTR k) { n->PutInt(k, 3); }, true, 3},
        {"zero int", [](IJvData *n, LPCWSTR k) { n->PutInt(k, 0); }, true, 0},
        {"negative int", [](IJvData *n, LPCWSTR k) { n->PutInt(k, -2); }, true, -2},
        {"DWORD field", [](IJvData *n, LPCWSTR k) { n->PutDWORD(k, 4); }, true, 4},
        {"BYTE field", [](IJvData *n, LPCWSTR k) { n->PutByte(k, 2); }, true, 2},
        {"BOOL field", [](IJvData *n, LPCWSTR k) { n->PutBOOL(k, TRUE); }, true, 1},
        {"typed value of one int",
         [](IJvData *n, LPCWSTR k) {
             int v = 1;
             n->PutBinary(k, &v, 4);
         },
         true, 1},
        {"integer text", [](IJvData *n, LPCWSTR k) { n->PutString(k, L"0"); }, true, 0},
        {"typed value of two ints",
         [](IJvData *n, LPCWSTR k) {
             // Eight bytes are not one int, so the read must fail and not settle for the first
             // element: the output stays 99, not 1.
             int v[2] = {1, 2};
             n->PutBinary(k, v, 8);
         },
         false, 99},
        {"other text", [](IJvData *n, LPCWSTR k) { n->PutString(k, L"clip"); }, false, 99},
        {"nested node",
         [](IJvData *n, LPCWSTR k) {
             IJvData *inner = NewNode();
             n->PutData(k, inner);
             inner->Release();
         },
         false, 99},
        {"absent", [](IJvData *n, LPCWSTR) { n->PutInt(L"other", 1); }, false, 99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        IJvData *node = NewNode();
        c.store(node, L"v");
        // 99 is stored by none of the cases, so finding it afterwards proves that a failed read
        // left the output alone.
        int value = 99;
        HRESULT hr = ReadEnumAttribute(node, L"v", &value);
        EXPECT_EQ(c.reads, SUCCEEDED(hr));
        EXPECT_EQ(c.value, value);
        node->Release();

        // The frame reads "clipChild" this way; a value that does not read leaves it automatic (no
        // draws: 3 once asked).
        IJvData *attrs = NewNode();
        c.store(attrs, L"clipChild");
        IFqFrame *f = NewFrame();
        f->ParseAttributes(attrs);
        // Starts at -1, which no case expects, so a getter that writes nothing is noticed.
        int clip = -1;
        f->get_clipChild(&clip);
        // The condition groups as (reads and not 4) ? value : 3. Stored -2 comes back as -2 and
        // the text "0" as 0; the DWORD 4 reads well but still ends as 3, as do the values that do
        // not read.
        EXPECT_EQ(c.reads && c.value != 4 ? c.value : 3, clip); // 4 is the undecided value
        f->Release();
        attrs->Release();
    }
    int untouched = 5;
    // A null node fails like an absent value and leaves the output untouched.
    EXPECT_TRUE(FAILED(ReadEnumAttribute(nullptr, L"v", &untouched)));
    EXPECT_EQ(5, untouched);
}

namespace {

// A window element whose native window is the test's own: records what SetWindowRgn receives.
class RegionWin : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                  public atl::CComCoClass<RegionWin>,
                  public IFqWinImpl<RegionWin, IFqWin, &IID_IFqWin>,
                  public IFqMsgHookSupporterImpl<RegionWin>,
                  public IFqFrameMsgHandlerImpl<RegionWin>,
                  public IFqEventSupporterImpl<RegionWin> {
public:
    // The base interfaces are all answered through IFqWin, which gives each cast a single path and
    // a query for any of them the same object pointer.
    BEGIN_COM_MAP(RegionWin)
        COM_INTERFACE_ENTRY(IFqWin)
        COM_INTERFACE_ENTRY2(IFqControl, IFqWin)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqWin)
        COM_INTERFACE_ENTRY2(IFqElement, IFqWin)
        COM_INTERFACE_ENTRY2(IDispatch, IFqWin)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
    END_COM_MAP()
    RegionWin() { m_impl.SetOwner(static_cast<IFqWin *>(this)); }
    CFqWin &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }

    // Stands in for the real window call and takes over the region, as the Win32 function of that
    // name does, so it has to delete it once the box is read.
    STDMETHOD(SetWindowRgn)(HRGN region) override
    {
        ++calls;
        // Reset on every call, so that a box from an earlier call cannot pass for the current one.
        box = {-1, -1, -1, -1};
        if (region) {
            GetRgnBox(region, &box);
            DeleteObject(region);
        }
        gotRegion = region != nullptr;
        return S_OK;
    }
    int calls = 0;
    bool gotRegion = false;
    RECT box = {};

private:
    CFqWin m_impl;
};

// Answers the region query with a given region (null: handled but no region), or not at all.
class RegionHook : public RecordingHook {
public:
    RegionHook(IFqFrame *at, std::vector<SeenMsg> *log) : RecordingHook(at, log) {}
    // When false the query is only recorded and goes on unhandled.
    bool answer = true;
    RECT region = {0, 0, 0, 0};
    bool nullRegion = false;
    // Kept only so the test can ask later whether the handle is still alive; the hook does not
    // free it.
    HRGN handedOut = nullptr;
    STDMETHOD(HandleHookedMsg)(IFqFrame *t, tagBaseArg *record, BOOL *handled, LRESULT *r, BOOL *cont,
                               BOOL *passOn) override
    {
        // The message id is what makes the cast below valid: only this query's record has the hrgn
        // field behind the common header.
        if (record->dwMsgId == FQMSG_QUERYWINDOWREGION && answer) {
            *handled = TRUE;
            handedOut = nullRegion ? nullptr : CreateRectRgnIndirect(&region);
            reinterpret_cast<tagQueryWindowRegionArg *>(record)->hrgn = handedOut;
        }
        // The base is called whether or not the query was answered, since it does the recording
        // that the test reads from the log.
        return RecordingHook::HandleHookedMsg(t, record, handled, r, cont, passOn);
    }
};

} // namespace

TEST(FrameWindowRegion, AnsweredRegionIsCopiedToTheWindow)
{
    atl::CComObject<RegionWin> *win = nullptr;
    ASSERT_EQ(S_OK, atl::CComObject<RegionWin>::CreateInstance(&win));
    // CreateInstance of CComObject returns an object with a count of zero, so this takes the first
    // reference; without it a passing AddRef and Release pair would destroy the window.
    win->AddRef();
    IFqFrame *child = NewFrame({0, 0, 10, 10});
    // The child and its hook are there only to show that the query does not reach them.
    win->InsertChild(child, nullptr);
    std::vector<SeenMsg> log;
    RegionHook *hook = new RegionHook(win, &log);
    win->AddMsgHook(hook);
    RegionHook *childHook = new RegionHook(child, &log);
    atl::CComPtr<IFqMsgHookSupporter> childHooks;
    childHooks.QueryFrom(child);
    childHooks->AddMsgHook(childHook);

    hook->region = {0, 0, 50, 40};
    EXPECT_EQ(S_OK, Util::Fq::UpdateWindowRegion(win));
    EXPECT_EQ(1, win->calls);
    EXPECT_TRUE(win->gotRegion);
    RECT expected = {0, 0, 50, 40};
    EXPECT_TRUE(EqualRect(&expected, &win->box));
    // The window got a copy; the answered region itself was freed.
    EXPECT_EQ(0, GetRgnBox(hook->handedOut, &expected));
    // Only the window frame is asked: the child never sees the query.
    EXPECT_TRUE(TargetIds(log, child).empty());

    // Handled with a null region: SetWindowRgn is still called, with null, which on a real window
    // removes the region.
    hook->nullRegion = true;
    Util::Fq::UpdateWindowRegion(win);
    EXPECT_EQ(2, win->calls);
    EXPECT_FALSE(win->gotRegion);

    // An unanswered query ends the same way, with a third call that passes null, so a window does
    // not keep the shape of an earlier answer.
    hook->answer = false;
    Util::Fq::UpdateWindowRegion(win);
    EXPECT_EQ(3, win->calls);
    EXPECT_FALSE(win->gotRegion);

    EXPECT_EQ(E_FAIL, Util::Fq::UpdateWindowRegion(nullptr));

    // The smart pointer holds a reference to the child, so it is let go before the child's own is
    // released.
    childHooks.Release();
    childHook->Release();
    hook->Release();
    win->Detach();
    child->Release();
    win->Release();
}

TEST(FrameTypeLibrary, FrameControlAndWindowInterfacesAreScriptable)
{
    ITypeLib *library = nullptr;
    ASSERT_EQ(S_OK, _Module.LoadTypeLib(&library));
    for (const IID *iid : {&IID_IFqFrame, &IID_IFqControl, &IID_IFqWin, &IID_IFqDraw, &IID_IFqShape,
                           &IID_IFqModeMgr, &IID_IFqMsgHook}) {
        // Stays null when the lookup fails, so the guard below lets the loop go on and report the
        // other interfaces too.
        ITypeInfo *info = nullptr;
        EXPECT_EQ(S_OK, library->GetTypeInfoOfGuid(*iid, &info));
        if (info)
            info->Release();
    }
    library->Release();

    // What a script does: names to ids, then a property get and put through IDispatch.
    auto callByName = [](IDispatch *object, const wchar_t *name, WORD flags, VARIANT *arg, VARIANT *out) {
        // GetIDsOfNames takes non-const strings, though it only reads them, hence the cast.
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = 0;
        HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr))
            return hr;
        DISPID named = DISPID_PROPERTYPUT;
        // A property put must pass its value as an argument named DISPID_PROPERTYPUT, so with arg
        // there is one argument and one name; a get has neither, and both counts are 0.
        DISPPARAMS params = {arg, arg ? &named : nullptr, arg ? 1u : 0u, arg ? 1u : 0u};
        return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, out, nullptr, nullptr);
    };
    IFqFrame *frame = NewFrame();
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(S_OK, callByName(frame, L"zOrder", DISPATCH_PROPERTYGET, nullptr, &out));
    EXPECT_EQ(VT_I4, out.vt);
    EXPECT_EQ(10, out.lVal);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = 1;
    EXPECT_EQ(S_OK, callByName(frame, L"hidden", DISPATCH_PROPERTYPUT, &value, nullptr));
    // Read back through the typed getter, to show that the put by name reached the frame's own
    // state.
    BOOL hidden = FALSE;
    frame->get_hidden(&hidden);
    EXPECT_TRUE(hidden);
    // Draw-valued properties come back as objects a script can go on with.
    IFqShape *shape = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqShape, IID_IFqShape, reinterpret_cast<void **>(&shape)));
    frame->put_background(shape);
    // Cleared before each reuse, because Invoke overwrites the result without releasing what it
    // held.
    VariantClear(&out);
    ASSERT_EQ(S_OK, callByName(frame, L"background", DISPATCH_PROPERTYGET, nullptr, &out));
    // Fatal, because the next call goes through pdispVal, which is only meaningful for this type.
    ASSERT_EQ(VT_DISPATCH, out.vt);
    VARIANT kind;
    VariantInit(&kind);
    EXPECT_EQ(S_OK, callByName(out.pdispVal, L"shape", DISPATCH_PROPERTYGET, nullptr, &kind));
    EXPECT_EQ(VT_I4, kind.vt);
    // Here the clear releases the background object that the get returned, before the frame and
    // the shape are let go.
    VariantClear(&out);
    frame->put_background(nullptr);
    shape->Release();
    frame->Release();

    IFqWin *win = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqWin, IID_IFqWin, reinterpret_cast<void **>(&win)));
    // The window's boolean attributes hold TRUE for exactly 1 (a VARIANT_TRUE, -1, stores FALSE).
    value.vt = VT_I4;
    value.lVal = 1;
    EXPECT_EQ(S_OK, callByName(win, L"ownerDraw", DISPATCH_PROPERTYPUT, &value, nullptr));
    BOOL ownerDraw = FALSE;
    win->get_ownerDraw(&ownerDraw);
    EXPECT_TRUE(ownerDraw);
    VariantClear(&out);
    EXPECT_EQ(S_OK, callByName(win, L"zOrder", DISPATCH_PROPERTYGET, nullptr, &out)); // inherited from the frame
    win->Release();
}
