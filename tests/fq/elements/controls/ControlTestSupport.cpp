/*
 * Builds the objects the control tests work on and carries their messages and events. The test
 * window wraps a real control implementation and adds a shortcut table, a focus frame and a
 * default frame. When its focus changes, it sends value messages to the old and the new frame by
 * the same dispatch route that the tests use. The recorders append what they hear to lists that
 * grow until a test clears them, and the pointers in those lists carry no reference.
 */
#include "ControlTestSupport.h"

#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "runtime/FqClassTable.h"
#include "WinStubs.h"

IFqControl *NewControl(RECT rect)
{
    IFqControl *control = nullptr;
    if (FAILED(Util::Fq::CreateObject(IID_IFqControl, IID_IFqControl, reinterpret_cast<void **>(&control))))
        return nullptr;
    control->put_rect(rect);
    return control;
}

CFqControl *ControlImpl(IFqControl *control)
{
    return FqControlImpl(control);
}

namespace {

class CTestWindow : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                    public atl::CComCoClass<CTestWindow>,
                    public WinStubs<IFqControlImpl<CTestWindow, IFqWin, &IID_IFqWin>>,
                    public IFqMsgHookSupporterImpl<CTestWindow>,
                    public IFqFrameMsgHandlerImpl<CTestWindow>,
                    public IFqEventSupporterImpl<CTestWindow>,
                    public IFqWinFocus {
public:
    // The shared base interfaces are all answered through IFqWin. For IDispatch the branch must be
    // named, since IFqWinFocus brings a second one and a plain cast would be ambiguous.
    BEGIN_COM_MAP(CTestWindow)
        COM_INTERFACE_ENTRY(IFqWin)
        COM_INTERFACE_ENTRY2(IFqControl, IFqWin)
        COM_INTERFACE_ENTRY2(IFqFrame, IFqWin)
        COM_INTERFACE_ENTRY2(IFqElement, IFqWin)
        COM_INTERFACE_ENTRY2(IDispatch, IFqWin)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqEventSupporter)
        COM_INTERFACE_ENTRY(IFqWinFocus)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CTestWindow::QueryImplementation)
    END_COM_MAP()

    CTestWindow()
    {
        m_impl.SetOwner(static_cast<IFqWin *>(this));
        Util::Fq::CreateObject(IID_IFqShortcutMgr, IID_IFqShortcutMgr, reinterpret_cast<void **>(&m_shortcuts));
    }
    // Only drops references; unlike a change through SetFocusFrame, it sends the focus frame no
    // notice.
    ~CTestWindow()
    {
        if (m_shortcuts) {
            m_shortcuts->ClearShortcuts();
            m_shortcuts->Release();
        }
        if (m_focus)
            m_focus->Release();
        if (m_default)
            m_default->Release();
    }

    // These accessors all lead to m_impl, so control calls, hooks and events work on one and the
    // same object.
    CFqControl &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CFqEventSupporter &GetEventSupporter() { return m_impl.EventSupporter(); }
    // Serves the kIidFqFrameImpl entry of the map, which passes the window as self. The result
    // points into the window and gets no reference, so the caller must not release it and has to
    // keep the window alive.
    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        *out = static_cast<CFqFrame *>(&static_cast<CTestWindow *>(self)->m_impl);
        return S_OK;
    }

    // IFqWinFocus
    STDMETHOD(SetFocusFrame)(IFqControl *frame) override
    {
        // Setting the current focus frame again sends no notices.
        if (frame == m_focus)
            return S_OK;
        IFqControl *old = m_focus;
        // The new frame is stored and referenced before any notice goes out, so a handler that
        // asks for the focus already sees the new one. The old frame hears 0 and only then loses
        // the window's reference; the new one hears 1 last. With null, only the old frame is told.
        m_focus = frame;
        if (frame)
            frame->AddRef();
        if (old) {
            SendValueMsg(old, FQMSG_FOCUSCHANGE, 0);
            old->Release();
        }
        if (frame)
            SendValueMsg(frame, FQMSG_FOCUSCHANGE, 1);
        return S_OK;
    }
    STDMETHOD(GetFocusFrame)(IFqControl **frame) override { return Give(m_focus, frame); }
    STDMETHOD(SetDefaultFrame)(IFqControl *frame) override { return Store(m_default, frame); }
    STDMETHOD(GetDefaultFrame)(IFqControl **frame) override { return Give(m_default, frame); }
    // Replaces the focus frame silently, where SetFocusFrame would notify both frames.
    STDMETHOD(PutFocusFrame)(IFqControl *frame) override { return Store(m_focus, frame); }

    // IFqWin: the shortcut table; nothing else is needed of a window here.
    STDMETHOD(AddShortcut)(BSTR text, IFqControl *control) override
    {
        return m_shortcuts ? m_shortcuts->AddShortcut(text, control) : E_FAIL;
    }
    STDMETHOD(RemoveShortcut)(IFqControl *control) override
    {
        return m_shortcuts ? m_shortcuts->RemoveShortcut(control) : E_FAIL;
    }
    STDMETHOD(FindShortcut)(WORD vk, IFqControl **control) override
    {
        return m_shortcuts ? m_shortcuts->FindShortcut(vk, control) : E_FAIL;
    }
    // IDispatch of IFqWinFocus: not used.
    STDMETHOD(GetTypeInfoCount)(UINT *) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }

private:
    // With nothing to give, the result is still S_OK and the output stays untouched, so callers
    // must set their pointer to null beforehand, as FocusOf does.
    static HRESULT Give(IFqControl *have, IFqControl **out)
    {
        if (!out)
            return E_FAIL;
        if (have) {
            have->AddRef();
            *out = have;
        }
        return S_OK;
    }
    // The new frame is referenced before the old one is released, so storing the frame that is
    // already in the slot cannot destroy it. Null empties the slot.
    static HRESULT Store(IFqControl *&slot, IFqControl *frame)
    {
        if (frame)
            frame->AddRef();
        if (slot)
            slot->Release();
        slot = frame;
        return S_OK;
    }

    CFqControl m_impl;
    IFqShortcutMgr *m_shortcuts = nullptr;
    IFqControl *m_focus = nullptr;
    IFqControl *m_default = nullptr;
};

} // namespace

IFqWin *NewTestWindow(RECT rect)
{
    IFqWin *window = nullptr;
    if (FAILED(CTestWindow::_CreatorClass::CreateInstance(nullptr, IID_IFqWin,
                                                           reinterpret_cast<void **>(&window))))
        return nullptr;
    window->put_rect(rect);
    return window;
}

IFqControl *FocusOf(IFqWin *window)
{
    CComPtr<IFqWinFocus> focus;
    focus.QueryFrom(window);
    IFqControl *frame = nullptr;
    if (focus)
        focus->GetFocusFrame(&frame);
    return frame;
}

STDMETHODIMP EventRecorder::OnEvent(int eventId, IFqEventSupporter *, IJvData *args)
{
    // The focus flag starts at -1, which is neither TRUE nor FALSE, so an event without "bFocus"
    // can be told from one that reports lost focus.
    HeardEvent e = {eventId, args, 0, 0, false, -1};
    if (args) {
        // Both coordinates must be present for hasPoint; if "nX" is missing, "nY" is not even
        // read.
        e.hasPoint = SUCCEEDED(Util::Metadata::Get(args, L"nX", &e.x)) &&
                     SUCCEEDED(Util::Metadata::Get(args, L"nY", &e.y));
        Util::Metadata::GetBOOL(args, L"bFocus", &e.focus);
    }
    heard.push_back(e);
    return S_OK;
}

// The control is given this recorder itself and not a copy, so the recorder must live until the
// control has dropped its listeners. An object without event support is passed over silently.
void EventRecorder::Listen(IUnknown *control)
{
    CComPtr<IFqEventSupporter> events;
    events.QueryFrom(control);
    if (events)
        events->AddAllEventListener(this);
}

std::vector<int> EventRecorder::Ids() const
{
    std::vector<int> ids;
    for (const auto &e : heard)
        ids.push_back(e.id);
    return ids;
}

// None of the outputs is written, so recording a message does not mark it as handled.
STDMETHODIMP MsgRecorder::HandleHookedMsg(IFqFrame *target, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *)
{
    seen.push_back({target, record->dwMsgId, record->dwParam[0]});
    return S_OK;
}

// Only the HRESULT of the dispatch is passed on; whether a handler took the message, and its
// result, are dropped.
HRESULT SendValueMsg(IFqFrame *frame, DWORD id, DWORD value)
{
    tagBaseArg24 arg;
    FqInitFrameMsg(&arg, id);
    arg.dwParam[0] = value;
    BOOL handled = FALSE;
    LRESULT result = 0;
    return Util::Fq::DispatchFrameMsg(frame, FqBaseArg(&arg), &handled, &result, FALSE);
}

HRESULT SendMouseMsg(IFqFrame *frame, DWORD id, int x, int y)
{
    tagMouseArg arg;
    FqInitFrameMsg(&arg, id);
    arg.x = x;
    arg.y = y;
    BOOL handled = FALSE;
    LRESULT result = 0;
    return Util::Fq::DispatchFrameMsg(frame, FqBaseArg(&arg), &handled, &result, FALSE);
}
