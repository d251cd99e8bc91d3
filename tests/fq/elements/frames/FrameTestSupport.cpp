/*
 * Builds the frames, hooks and native windows that the frame tests work with. Plain frames come
 * from the object factory, while window frames come from a local COM class whose implementation
 * object answers a settable HWND. Hooks append their entries to a log owned by the test, and
 * TargetIds later picks one frame's handle steps out of it. The log must therefore outlive the
 * hooks, and the caller releases the frames and destroys the windows.
 */
#include "FrameTestSupport.h"

#include "elements/frames/FqFrameIids.h"
#include "fq/FqObjectApi.h"

IFqFrame *NewFrame(RECT rect)
{
    IFqFrame *frame = nullptr;
    Util::Fq::CreateObject(IID_IFqFrame, IID_IFqFrame, reinterpret_cast<void **>(&frame));
    if (frame)
        frame->put_rect(rect);
    return frame;
}

CFqFrame *Impl(IFqFrame *frame) { return FqFrameImpl(frame); }

STDMETHODIMP RecordingHook::QueryInterface(REFIID iid, void **out)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IFqMsgHook) {
        *out = static_cast<IFqMsgHook *>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP RecordingHook::HandleHookedMsg(IFqFrame *, tagBaseArg *record, BOOL *, LRESULT *, BOOL *cont,
                                            BOOL *passOn)
{
    // Logged before the callback runs, so messages that the callback sets off stand after the one
    // that caused them.
    m_log->push_back({m_at, record->dwMsgId, false, true});
    if (during)
        during(record);
    // An id of 0 means the option is off. The flags are only ever cleared here, otherwise the
    // caller's values stand.
    if (stopId && record->dwMsgId == stopId)
        *cont = FALSE;
    if (passOffId && record->dwMsgId == passOffId)
        *passOn = FALSE;
    return S_OK;
}

STDMETHODIMP RecordingHook::PreviewHookedMsg(IFqFrame *, tagBaseArg *record, BOOL *, LRESULT *, BOOL *cont,
                                             BOOL *)
{
    m_log->push_back({m_at, record->dwMsgId, true, true});
    if (stopPreviewId && record->dwMsgId == stopPreviewId)
        *cont = FALSE;
    return S_OK;
}

std::vector<DWORD> TargetIds(const std::vector<SeenMsg> &log, IFqFrame *frame)
{
    std::vector<DWORD> ids;
    // Keeps the log's order and its repeats, so a test can check both the sequence and the number
    // of messages.
    for (const SeenMsg &m : log)
        if (m.at == frame && !m.preview)
            ids.push_back(m.id);
    return ids;
}

namespace {

class CTestWinFrame : public CFqFrame {
public:
    HWND m_window = nullptr;
    // Answers from its own field without asking a parent. Without a window it still writes null
    // and returns E_FAIL.
    HRESULT GetHwnd(HWND *hwnd) override
    {
        if (!hwnd)
            return E_FAIL;
        *hwnd = m_window;
        return m_window ? S_OK : E_FAIL;
    }
    HRESULT GetWinHwnd(HWND *hwnd) override { return GetHwnd(hwnd); }
    // A window's frame rectangle is its own client area.
    HRESULT UpdateWindowRect() override
    {
        // Only the size is taken over and the origin becomes zero: {10, 20, 110, 70} gives {0, 0,
        // 100, 50}.
        RECT r = {0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top};
        SetWindowRectInternal(r);
        return S_OK;
    }
};

// The COM shell around CTestWinFrame. The constructor makes this object the owner of m_impl, and
// the interface map answers the window id with the plain IFqFrame pointer.
class CTestCoWin : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                   public atl::CComCoClass<CTestCoWin>,
                   public IFqFrameImpl<CTestCoWin, IFqFrame, &IID_IFqFrame>,
                   public IFqMsgHookSupporterImpl<CTestCoWin>,
                   public IFqFrameMsgHandlerImpl<CTestCoWin>,
                   public IFqCalcSizeSupporterImpl<CTestCoWin> {
public:
    BEGIN_COM_MAP(CTestCoWin)
        COM_INTERFACE_ENTRY(IFqFrame)
        COM_INTERFACE_ENTRY(IFqElement)
        COM_INTERFACE_ENTRY2(IDispatch, IFqFrame)
        COM_INTERFACE_ENTRY_IID(kIidFqWin, IFqFrame)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
    END_COM_MAP()
    CTestCoWin() { m_impl.SetOwner(static_cast<IFqFrame *>(this)); }
    CTestWinFrame &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }
    CTestWinFrame m_impl;
};

} // namespace

IFqFrame *NewWindowFrame(HWND hwnd, RECT rect)
{
    IFqFrame *frame = nullptr;
    CTestCoWin::_CreatorClass::CreateInstance(nullptr, IID_IFqFrame, reinterpret_cast<void **>(&frame));
    if (!frame)
        return nullptr;
    // The window is set before put_rect, so anything the new rectangle sets off already finds the
    // handle.
    static_cast<CTestCoWin *>(frame)->m_impl.m_window = hwnd;
    frame->put_rect(rect);
    return frame;
}

// The cast is unchecked: the frame has to be one that NewWindowFrame made.
void SetWindowFrameHwnd(IFqFrame *frame, HWND hwnd) { static_cast<CTestCoWin *>(frame)->m_impl.m_window = hwnd; }

HWND CreateTestWindow(int width, int height)
{
    static bool registered = false;
    // A window class name can be registered only once per module, so later calls reuse the first
    // registration.
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FqFrameTestWindow";
        RegisterClassW(&wc);
        registered = true;
    }
    // A popup without a border has a client area of exactly width by height, so frame coordinates
    // match it.
    HWND hwnd = CreateWindowExW(0, L"FqFrameTestWindow", L"frames", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    return hwnd;
}
