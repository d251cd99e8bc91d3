// One real OLE drag between two windows of this process: the framework's drop source and data object
// run the system's drag loop, and the target reads the drag data back with the reader. The pointer is
// moved with SetCursorPos; the button state is scripted through the key state handed to the drop source.
#include <gtest/gtest.h>

#include <string.h>

#include "DndTestSupport.h"
#include "elements/dnd/FqOleDragData.h"

namespace {

// Moves the pointer onto the target on the first question, then answers through the framework's drop
// source as if the left button were held for a few rounds and then released (or Escape pressed).
class ScriptedSource : public IDropSource {
public:
    // The inner source is borrowed without AddRef, so the caller must keep its own reference until
    // the drag is over.
    ScriptedSource(IDropSource *inner, POINT target, bool cancel) : m_inner(inner), m_target(target), m_cancel(cancel) {}
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDropSource)
            return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_ref; }
    STDMETHOD_(ULONG, Release)() override { return --m_ref; }
    // With a target x of 500 the pointer is set to 484, 488, 492 and 496 on calls 1 to 4 and to
    // 500 from call 5 on. That leaves it resting on the target for several rounds before the
    // release on call 12.
    STDMETHOD(QueryContinueDrag)(BOOL, DWORD keyState) override
    {
        ++calls;
        // Step towards the target so that the loop sees the pointer arrive.
        SetCursorPos(m_target.x - (calls < 5 ? 20 - calls * 4 : 0), m_target.y);
        if (calls > 400)
            return DRAGDROP_S_CANCEL; // never hang the test run
        bool released = calls >= kReleaseAfter;
        BOOL escape = m_cancel && released;
        // No real button is pressed, so MK_LBUTTON is added by hand to keep the drag going and
        // cleared on release. In the cancel run it stays set, so that Escape alone ends the drag.
        // The other key bits pass through unchanged.
        DWORD keys = released && !m_cancel ? keyState & ~MK_LBUTTON : keyState | MK_LBUTTON;
        // The framework's source makes the decision from the scripted input, so the result of the
        // drag tests its logic and not this wrapper's.
        return m_inner->QueryContinueDrag(escape, keys);
    }
    STDMETHOD(GiveFeedback)(DWORD effect) override { return m_inner->GiveFeedback(effect); }

    static constexpr int kReleaseAfter = 12;
    int calls = 0;

private:
    ULONG m_ref = 1;
    IDropSource *m_inner;
    POINT m_target;
    bool m_cancel;
};

// Counts the calls OLE makes and keeps the dropped bytes. Each effect is masked with
// DROPEFFECT_MOVE, so the target accepts a move only if the source offers one and otherwise
// answers with no effect.
class RecordingTarget : public IDropTarget {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDropTarget)
            return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_ref; }
    STDMETHOD_(ULONG, Release)() override { return --m_ref; }
    STDMETHOD(DragEnter)(IDataObject *, DWORD, POINTL, DWORD *effect) override
    {
        ++enters;
        *effect &= DROPEFFECT_MOVE;
        return S_OK;
    }
    STDMETHOD(DragOver)(DWORD, POINTL, DWORD *effect) override
    {
        *effect &= DROPEFFECT_MOVE;
        return S_OK;
    }
    STDMETHOD(DragLeave)() override
    {
        ++leaves;
        return S_OK;
    }
    STDMETHOD(Drop)(IDataObject *data, DWORD, POINTL, DWORD *effect) override
    {
        // Counted before the data is read, so a failed read shows up as one drop with empty bytes.
        ++drops;
        DWORD length = 0;
        tagFqDragData *record = nullptr;
        if (ReadDragData(data, &length, &record)) {
            const BYTE *p = reinterpret_cast<const BYTE *>(record);
            // The record is freed right after this, so its bytes are copied out for the test to
            // compare later.
            dropped.assign(p, p + length);
            FreeDragData(&record);
        }
        *effect &= DROPEFFECT_MOVE;
        return S_OK;
    }

    int enters = 0, leaves = 0, drops = 0;
    Bytes dropped;

private:
    ULONG m_ref = 1;
};

class DoDragDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RegisterDragDrop and DoDragDrop need OLE initialised on this thread, so this comes
        // first. SUCCEEDED also accepts S_FALSE, returned when it was initialised already.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FqDndTestWindow";
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        RegisterClassW(&wc);
        // The source covers x from 100 to 299 and the target from 400 to 599, both with y from 100
        // to 299. The point (200, 200) therefore lies in the source and (500, 200) in the middle
        // of the target, with a gap between them.
        m_source = MakeWindow(100, 100);
        m_target = MakeWindow(400, 100);
        ASSERT_NE(m_source, nullptr);
        ASSERT_NE(m_target, nullptr);
        ASSERT_EQ(RegisterDragDrop(m_target, &m_drop), S_OK);
        SetTimer(m_source, 1, 10, nullptr); // keeps messages flowing through the drag loop
        Pump();
    }
    void TearDown() override
    {
        // The target is revoked while its window still exists, and OLE is closed last because the
        // revoke depends on it.
        RevokeDragDrop(m_target);
        DestroyWindow(m_source);
        DestroyWindow(m_target);
        OleUninitialize();
    }
    static HWND MakeWindow(int x, int y)
    {
        // OLE looks for the drop target under the pointer, so the windows are topmost to keep
        // others from covering them.
        HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, L"FqDndTestWindow", L"", WS_POPUP | WS_VISIBLE, x, y, 200, 200,
                                    nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        UpdateWindow(hwnd);
        return hwnd;
    }
    static void Pump()
    {
        MSG msg;
        // Twenty rounds with a 5 ms sleep give the windows about 100 ms to appear and handle
        // messages that arrive late, where a single pass would only drain what is already queued.
        for (int i = 0; i < 20; ++i) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            Sleep(5);
        }
    }

    HWND m_source = nullptr, m_target = nullptr;
    RecordingTarget m_drop;
};

TEST_F(DoDragDropTest, FrameworkObjectsDropOnAnotherWindowOrCancel)
{
    const struct {
        const char *name;
        bool cancel;
        HRESULT result;
        DWORD effect;
        int drops;
    } cases[] = {
        {"released over the target", false, DRAGDROP_S_DROP, DROPEFFECT_MOVE, 1},
        {"Escape over the target", true, DRAGDROP_S_CANCEL, DROPEFFECT_NONE, 0},
    };
    const Bytes bytes = {'d', 'r', 'a', 'g', ' ', 'b', 'y', 't', 'e', 's'};
    for (const auto &c : cases) {
        m_drop = RecordingTarget();
        ASSERT_EQ(RevokeDragDrop(m_target), S_OK);
        ASSERT_EQ(RegisterDragDrop(m_target, &m_drop), S_OK);
        // Starting over the source means that the target is entered through the scripted movement.
        SetCursorPos(200, 200); // over the source window
        Pump();

        IDropSource *source = nullptr;
        IDataObject *data = nullptr;
        ASSERT_TRUE(CreateDragObjects(&source, &data, static_cast<DWORD>(bytes.size()), bytes.data()));
        ScriptedSource scripted(source, POINT{500, 200}, c.cancel);
        // Neither expected effect has this value, so the check below proves that DoDragDrop wrote
        // its output.
        DWORD effect = 0xFFFF;
        // Blocks and runs the drag loop on this thread, calling the scripted source and the
        // target, until QueryContinueDrag returns something other than S_OK.
        HRESULT hr = DoDragDrop(data, &scripted, DROPEFFECT_MOVE, &effect);
        EXPECT_EQ(hr, c.result) << c.name << " after " << scripted.calls << " questions";
        // Fewer calls would mean that the drag ended before the scripted release or Escape.
        EXPECT_GE(scripted.calls, ScriptedSource::kReleaseAfter) << c.name;
        EXPECT_EQ(effect, c.effect) << c.name;
        EXPECT_GE(m_drop.enters, 1) << c.name;
        EXPECT_EQ(m_drop.drops, c.drops) << c.name;
        if (c.drops) {
            // The reader may return a record longer than the ten source bytes, since short data is
            // padded up to the fixed record size. Only the first ten bytes are compared.
            ASSERT_GE(m_drop.dropped.size(), bytes.size()) << c.name;
            EXPECT_EQ(Bytes(m_drop.dropped.begin(), m_drop.dropped.begin() + bytes.size()), bytes) << c.name;
        } else {
            // Cancelling over the target must reach it as a single DragLeave, with no Drop.
            EXPECT_EQ(m_drop.leaves, 1) << c.name;
        }
        // A count of zero shows that OLE, the target and the scripted source kept no reference
        // once the drag was over.
        EXPECT_EQ(data->Release(), 0u);
        EXPECT_EQ(source->Release(), 0u);
    }
}

} // namespace
