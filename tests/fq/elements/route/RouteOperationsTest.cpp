// The route object and its operation table: which frame gets which message for each native message,
// the failure rules, forgetting dead frames, and the window operations with rules of their own.
#include <gtest/gtest.h>

#include "RouteTestSupport.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"

namespace {

// Each test starts with a real window recorded as "root", one control recorded as "focus" that is
// the window's focus frame, and empty message lists. The frames that tests add at {100, 50, 200,
// 150} do not overlap the control at {10, 10, 60, 40}, so points aimed at them cannot land on it.
class RouteOperations : public ::testing::Test, public RouteFixture {
protected:
    void SetUp() override
    {
        // The window comes first: AddControl puts the control under "root", which MakeWindow
        // adopts, and the focus frame is set through the same window.
        MakeWindow();
        focus = AddControl("focus", {10, 10, 60, 40});
        atl::CComPtr<IFqWinFocus> winFocus;
        ASSERT_EQ(S_OK, winFocus.QueryFrom(win));
        winFocus->PutFocusFrame(focus);
        winFocus.Release();
        // Drops whatever building the tree and setting the focus frame recorded, because several
        // tests expect no message at all without clearing first.
        Clear();
    }
    void TearDown() override { Teardown(); }

    // Borrowed: the fixture's frame map holds the reference and Teardown gives it back, so no test
    // may release it.
    IFqControl *focus = nullptr;
};

// One operation, called with the given handled flag and result pointer.
struct OperationCase {
    // Put into the trace of each loop pass, so that a failure in the shared loop body tells which
    // operation it belongs to.
    const char *name;
    DWORD id;
    // Compared with the names the hooks record under, so it has to match them exactly.
    const char *target; // "root" or "focus"
    // Binds every other argument of the operation. Operations without a result parameter leave the
    // third argument unused, which lets one signature serve all rows.
    std::function<HRESULT(IFqMessageRoute *, BOOL *, LRESULT *)> call;
};

// These three stand outside the table because its lambdas capture nothing, yet pass the structures
// by address.
RECT g_movingRect = {1, 2, 3, 4};
MINMAXINFO g_minMax = {};
WINDOWPOS g_pos = {};

// Built on the first call and then shared by each loop over the operations. OnEraseBkgnd has no
// row because it sends nothing, and a row is expected to produce exactly one message.
const std::vector<OperationCase> &Operations()
{
    // The key rows are not symmetric: OnKeyDown and OnSysKeyDown are expected at the focus frame,
    // but OnKeyUp and OnSysKeyUp at the root. Character, clipboard, undo and IME rows go with the
    // key downs.
    static const std::vector<OperationCase> table = {
        {"OnActivate", FQMSG_ACTIVATE, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnActivate(WA_ACTIVE, nullptr, FALSE, h); }},
        {"OnActivateApp", FQMSG_ACTIVATEAPP, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnActivateApp(TRUE, 7, h); }},
        {"OnChar", FQMSG_CHAR, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnChar(L'q', 1, h); }},
        {"OnClear", FQMSG_CLEAR, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnClear(h); }},
        {"OnClose", FQMSG_CLOSE, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { int c = 0; return r->OnClose(5, &c, h); }},
        {"OnCommand", FQMSG_COMMAND, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnCommand(3, nullptr, 4, h); }},
        {"OnCompareItem", FQMSG_COMPAREITEM, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnCompareItem(1, 2, h, res); }},
        {"OnCopy", FQMSG_COPY, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnCopy(h); }},
        {"OnCtlColor", FQMSG_CTLCOLOR, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnCtlColor(reinterpret_cast<HDC>(0x10), nullptr, 6, h, res); }},
        {"OnCut", FQMSG_CUT, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnCut(h); }},
        {"OnDeleteItem", FQMSG_DELETEITEM, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnDeleteItem(1, 2, h); }},
        {"OnDisplayChange", FQMSG_DISPLAYCHANGE, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnDisplayChange(32, 800, 600, h); }},
        {"OnDrawItem", FQMSG_DRAWITEM, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnDrawItem(1, 2, h); }},
        {"OnEnable", FQMSG_ENABLEWINDOW, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnEnable(TRUE, h, res); }},
        {"OnSizeMoveBegin", FQMSG_SIZEMOVEBEGIN, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnSizeMoveBegin(h, res); }},
        {"OnSizeMoveEnd", FQMSG_SIZEMOVEEND, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnSizeMoveEnd(h, res); }},
        {"OnMinMaxInfo", FQMSG_MINMAXINFO, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnMinMaxInfo(&g_minMax, h); }},
        {"OnHotKey", FQMSG_HOTKEY, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnHotKey(9, MOD_ALT, 'K', h); }},
        {"OnImeChar", FQMSG_IMECHAR, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnImeChar(1, 2, h, res); }},
        {"OnImeComposition", FQMSG_IMECOMPOSITION, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnImeComposition(1, 2, h); }},
        {"OnImeCompositionFull", FQMSG_IMECOMPOSITIONFULL, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnImeCompositionFull(h); }},
        {"OnImeControl", FQMSG_IMECONTROL, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnImeControl(1, 2, h, res); }},
        {"OnImeEndComposition", FQMSG_IMEENDCOMPOSITION, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnImeEndComposition(h); }},
        {"OnImeKeyDown", FQMSG_IMEKEYDOWN, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnImeKeyDown(1, 2, h, res); }},
        {"OnImeKeyUp", FQMSG_IMEKEYUP, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnImeKeyUp(1, 2, h, res); }},
        {"OnImeNotify", FQMSG_IMENOTIFY, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnImeNotify(1, 2, h, res); }},
        {"OnImeRequest", FQMSG_IMEREQUEST, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnImeRequest(1, 2, h, res); }},
        {"OnImeSelect", FQMSG_IMESELECT, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnImeSelect(1, 2, h); }},
        {"OnImeSetContext", FQMSG_IMESETCONTEXT, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnImeSetContext(1, 2, h, res); }},
        {"OnImeStartComposition", FQMSG_IMESTARTCOMPOSITION, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnImeStartComposition(h); }},
        {"OnKeyDown", FQMSG_KEYDOWN, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnKeyDown('Z', TRUE, 1, 0x2C, h); }},
        {"OnKeyUp", FQMSG_KEYUP, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnKeyUp('Z', FALSE, 1, 0xC02C, h); }},
        {"OnKillFocus", FQMSG_KILLFOCUS, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnKillFocus(nullptr, h); }},
        {"OnMeasureItem", FQMSG_MEASUREITEM, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnMeasureItem(1, 2, h); }},
        {"OnMouseActivate", FQMSG_MOUSEACTIVATE, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnMouseActivate(nullptr, HTCLIENT, WM_LBUTTONDOWN, h, res); }},
        {"OnMoving", FQMSG_MOVING, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnMoving(&g_movingRect, h); }},
        {"OnNcActivate", FQMSG_NCACTIVATE, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnNcActivate(TRUE, h, res); }},
        {"OnNcCalcSize", FQMSG_NCCALCSIZE, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnNcCalcSize(0, 0, h, res); }},
        {"OnNcHitTest", FQMSG_NCHITTEST, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnNcHitTest(130, 100, h, res); }},
        {"OnNcLButtonDblClk", FQMSG_NCLBUTTONDBLCLK, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnNcLButtonDblClk(5, 6, HTCAPTION, h); }},
        {"OnNcLButtonDown", FQMSG_NCLBUTTONDOWN, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnNcLButtonDown(FALSE, 5, 6, HTCAPTION, h); }},
        {"OnNcLButtonUp", FQMSG_NCLBUTTONUP, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnNcLButtonUp(5, 6, HTCAPTION, h); }},
        {"OnNcPaint", FQMSG_NCPAINT, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnNcPaint(reinterpret_cast<HRGN>(1), h); }},
        {"OnNcRButtonDown", FQMSG_NCRBUTTONDOWN, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnNcRButtonDown(5, 6, HTCAPTION, h); }},
        {"OnNcRButtonUp", FQMSG_NCRBUTTONUP, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnNcRButtonUp(5, 6, HTCAPTION, h); }},
        {"OnNotify", FQMSG_NOTIFY, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnNotify(1, 0, h, res); }},
        {"OnPaste", FQMSG_PASTE, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnPaste(h); }},
        {"OnPosChanging", FQMSG_WINDOWPOSCHANGING, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnPosChanging(&g_pos, h, res); }},
        {"OnSetFocus", FQMSG_SETFOCUS, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnSetFocus(nullptr, h); }},
        {"OnSetText", FQMSG_SETTEXT, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnSetText(L"t", h); }},
        {"OnShowWindow", FQMSG_SHOWWINDOW, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnShowWindow(TRUE, 0, h); }},
        {"OnSysCommand", FQMSG_SYSCOMMAND, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnSysCommand(SC_KEYMENU, 1, 2, h); }},
        {"OnSysKeyDown", FQMSG_SYSKEYDOWN, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnSysKeyDown('Z', TRUE, 1, 0x2C, h); }},
        {"OnSysKeyUp", FQMSG_SYSKEYUP, "root", [](IFqMessageRoute *r, BOOL *h, LRESULT *) { return r->OnSysKeyUp('Z', FALSE, 1, 0xC02C, h); }},
        {"OnUndo", FQMSG_UNDO, "focus", [](IFqMessageRoute *r, BOOL *h, LRESULT *res) { return r->OnUndo(h, res); }},
    };
    return table;
}

// Each operation sends exactly its message, once, to its target class (root or focus frame), in a
// record of its family's size, with the caller's handled flag.
TEST_F(RouteOperations, EachOperationSendsItsMessageToItsTarget)
{
    for (const auto &op : Operations()) {
        SCOPED_TRACE(op.name);
        // Without this the counts would include the messages of the rows before.
        Clear();
        BOOL handled = FALSE;
        LRESULT result = 0;
        // Any success code will do here, since the table covers operations whose exact return
        // value is not the point of this test.
        EXPECT_TRUE(SUCCEEDED(op.call(route, &handled, &result)));
        auto atTarget = Of(op.target, op.id);
        // Has to be fatal, because the next check reads the first element. It also ends the loop,
        // so rows after a failing one are not tried.
        ASSERT_EQ(1u, atTarget.size());
        // The third 32-bit word of the record must equal the byte size that FqFrameMsgSize gives
        // for the id. The hook copies dwSize / 4 words, so a record needs at least 12 bytes for
        // index 2 to exist.
        EXPECT_EQ(FqFrameMsgSize(op.id), atTarget[0].words[2]);
        // The count above would still hold if the message were addressed to both frames, so the
        // other hook is checked too. A message that only passes that hook on its way goes into the
        // passing list and does not count here.
        const char *other = std::string(op.target) == "root" ? "focus" : "root";
        EXPECT_TRUE(Of(other, op.id).empty());
    }
}

// The caller's handled flag and result are the ones the handlers see and write.
TEST_F(RouteOperations, HandlersWriteTheCallersFlagAndResult)
{
    // The fixture runs this for every message at its target frame, so it has to test the id before
    // it writes anything.
    react = [](const std::string &, tagBaseArg *record, BOOL *handled, LRESULT *result) {
        if (record->dwMsgId == FQMSG_NCHITTEST) {
            *handled = TRUE;
            *result = HTCAPTION;
        }
        // The cast is valid only for this id, since the layout of a record depends on its message.
        // The value is written into the record alone, not into the test's own variable.
        if (record->dwMsgId == FQMSG_CLOSE)
            reinterpret_cast<tagCloseArg *>(record)->dwCancel = 1;
    };
    BOOL handled = FALSE;
    LRESULT result = 0;
    // The point lies inside the window, which covers x 940 to 1240 and y 620 to 820, and right of
    // the focus control.
    EXPECT_EQ(S_OK, route->OnNcHitTest(RouteFixture::kLeft + 200, RouteFixture::kTop + 5, &handled, &result));
    EXPECT_TRUE(handled);
    EXPECT_EQ(HTCAPTION, result);
    auto hit = Of("root", FQMSG_NCHITTEST);
    ASSERT_EQ(1u, hit.size());
    // Word 4 carries the x position as it was passed, in screen coordinates: 940 + 200 = 1140, not
    // the offset 200 inside the window.
    EXPECT_EQ(DWORD(RouteFixture::kLeft + 200), hit[0].words[4]);

    int cancel = 0;
    // Still TRUE from the hit test, so it is set back before the next operation.
    handled = FALSE;
    EXPECT_EQ(S_OK, route->OnClose(42, &cancel, &handled));
    // The handler changed only dwCancel in the record, so a 1 here shows that the route copies the
    // field back to the caller's integer.
    EXPECT_EQ(1, cancel);
    ASSERT_EQ(1u, Of("root", FQMSG_CLOSE).size());
    // Word 5 carries the first argument. The hook copies the words before the react function runs,
    // so they show what was sent and not the handler's answer.
    EXPECT_EQ(42u, Of("root", FQMSG_CLOSE)[0].words[5]);
}

// A null handled flag or result, or a route without a root: E_FAIL and nothing sent.
TEST_F(RouteOperations, MissingFlagOrResultOrRootFailsAndSendsNothing)
{
    // The result pointer is valid in this loop, so the null flag is the only thing wrong with each
    // call.
    for (const auto &op : Operations()) {
        SCOPED_TRACE(op.name);
        Clear();
        LRESULT result = 0;
        EXPECT_EQ(E_FAIL, op.call(route, nullptr, &result));
        // Everything also includes messages that merely passed a hook, so an empty list means that
        // no hook was reached, whatever the target.
        EXPECT_TRUE(Everything().empty());
    }
    // The result pointer is required where the operation takes one.
    BOOL handled = FALSE;
    LRESULT result = 0;
    // The flag is valid in these three calls, so each failure comes from the null result pointer.
    EXPECT_EQ(E_FAIL, route->OnNcHitTest(1, 2, &handled, nullptr));
    EXPECT_EQ(E_FAIL, route->OnNotify(1, 2, &handled, nullptr));
    EXPECT_EQ(E_FAIL, route->OnUndo(&handled, nullptr));
    // Both output pointers are valid here and the table row passes the same null second argument
    // with success, which leaves the null device context as the cause.
    EXPECT_EQ(E_FAIL, route->OnCtlColor(nullptr, nullptr, 6, &handled, &result)); // no canvas
    EXPECT_TRUE(Everything().empty());

    // A second route that never gets SetRootFrame. The same table runs on it with valid pointers,
    // so the missing root is what makes the calls fail.
    IFqMessageRoute *empty = nullptr;
    ASSERT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqMessageRoute, IID_IFqMessageRoute, reinterpret_cast<void **>(&empty)));
    for (const auto &op : Operations()) {
        SCOPED_TRACE(op.name);
        handled = FALSE;
        EXPECT_EQ(E_FAIL, op.call(empty, &handled, &result));
    }
    // Mouse and paint operations have no row in the table, so they are tried one by one.
    EXPECT_EQ(E_FAIL, empty->OnMouseMove(1, 2, 0, &handled));
    EXPECT_EQ(E_FAIL, empty->OnLButtonDown(FALSE, 1, 2, 0, &handled));
    EXPECT_EQ(E_FAIL, empty->OnPaint(&handled));
    // Unlike the operations above, the final message counts a missing root as success.
    EXPECT_EQ(S_OK, empty->OnFinalMessage()); // nothing to tell
    empty->Release();
    EXPECT_TRUE(Everything().empty());
}

// Focus-bound operations fall back to the root when the window has no focus frame.
TEST_F(RouteOperations, FocusOperationsGoToTheRootWithoutAFocusFrame)
{
    atl::CComPtr<IFqWinFocus> winFocus;
    ASSERT_EQ(S_OK, winFocus.QueryFrom(win));
    // Undoes what SetUp did. The control stays in the tree with its hook, so its silence below
    // shows that the route goes by the window's focus frame and not by which frames exist.
    winFocus->PutFocusFrame(nullptr);
    winFocus.Release();
    BOOL handled = FALSE;
    EXPECT_EQ(S_OK, route->OnChar(L'x', 1, &handled));
    // No Clear is needed after the focus change, because both checks look only at the character
    // message.
    EXPECT_EQ(1u, Of("root", FQMSG_CHAR).size());
    EXPECT_TRUE(Of("focus", FQMSG_CHAR).empty());
}

// The route answers its interface, IDispatch and IProvideClassInfo, and is made by the registry under
// its creation key.
TEST_F(RouteOperations, RouteIsACreatableComObject)
{
    atl::CComPtr<IUnknown> unknown;
    atl::CComPtr<IDispatch> dispatch;
    atl::CComPtr<IProvideClassInfo> info;
    EXPECT_EQ(S_OK, unknown.QueryFrom(route));
    EXPECT_EQ(S_OK, dispatch.QueryFrom(route));
    EXPECT_EQ(S_OK, info.QueryFrom(route));
    // SetUp bound the route to this window, and the concrete object must hold that same pointer.
    EXPECT_EQ(win, impl->RootFrame());
}

// Deactivation drops the capture, pressed and right-pressed frames and the gesture before 913 goes out.
TEST_F(RouteOperations, DeactivationDropsMouseStateBeforeTheActivateNotice)
{
    // The frame takes the press, and dragMove is switched on before it so that the setting is in
    // force when the button goes down.
    AddFrame("pad", {100, 50, 200, 150});
    Frame("pad")->put_dragMove(TRUE);
    POINT p = Pt("pad", 10, 10);
    BOOL handled = FALSE;
    route->OnLButtonDown(FALSE, p.x, p.y, MK_LBUTTON, &handled);
    route->OnMouseMove(p.x + 3, p.y, MK_LBUTTON, &handled); // press tracking begins
    // The state has to exist first. Otherwise finding it empty during the notice would prove
    // nothing.
    ASSERT_TRUE(impl->Tracking());
    ASSERT_EQ(Element("pad"), impl->CaptureFrame());

    // Stays false if the notice never reaches the root, so the later check proves both that it was
    // sent and that the state was gone by then.
    bool sawClean = false;
    CFqCoMessageRoute *routeImpl = impl;
    // Refers to locals of this test. Teardown empties react before it releases the route's frames,
    // so a late mouse leave cannot run it after they are gone.
    react = [&](const std::string &frame, tagBaseArg *record, BOOL *, LRESULT *) {
        if (frame == "root" && record->dwMsgId == FQMSG_ACTIVATE)
            sawClean = !routeImpl->CaptureFrame() && !routeImpl->PressedFrame() && !routeImpl->RightPressedFrame() &&
                       !routeImpl->Tracking() && !routeImpl->FrameDrag();
    };
    handled = FALSE;
    EXPECT_EQ(S_OK, route->OnActivate(WA_INACTIVE, nullptr, FALSE, &handled));
    // Has to be checked before the activation further down, which runs the same lambda while a
    // right press is held and would set the value to false.
    EXPECT_TRUE(sawClean);
    // No release, no gesture end was sent for the dropped press.
    EXPECT_TRUE(Ids("pad", {FQMSG_LBUTTONUP, FQMSG_TRACKEND, FQMSG_LCLICK}).empty());
    // Activation keeps whatever state there is.
    route->OnRButtonDown(FALSE, p.x, p.y, MK_RBUTTON, &handled);
    // Only the first argument differs from the call above, so it is WA_INACTIVE that makes the
    // route drop its state.
    route->OnActivate(WA_ACTIVE, nullptr, FALSE, &handled);
    EXPECT_EQ(Element("pad"), impl->RightPressedFrame());
}

// Size: minimized sends nothing and keeps the rectangle; otherwise the window rectangle takes the new
// size and 903 reaches the root.
TEST_F(RouteOperations, SizeMinimizedSendsNothingOtherSizesResizeAndNotify)
{
    RECT before = {0, 0, 0, 0};
    win->get_rect(&before);
    BOOL handled = FALSE;
    // Passes a size of 0 x 0, so the comparison below would catch a route that stored it.
    EXPECT_EQ(S_OK, route->OnSize(SIZE_MINIMIZED, 0, 0, &handled));
    RECT after = {0, 0, 0, 0};
    win->get_rect(&after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_TRUE(Of("root", FQMSG_SIZE).empty());

    // The window starts at 300 x 200, so 250 x 120 changes both sides and an untouched rectangle
    // cannot pass.
    EXPECT_TRUE(SUCCEEDED(route->OnSize(SIZE_RESTORED, 250, 120, &handled)));
    win->get_rect(&after);
    EXPECT_EQ(250, after.right - after.left);
    EXPECT_EQ(120, after.bottom - after.top);
    auto size = Of("root", FQMSG_SIZE);
    // Nothing was cleared after the minimized call, so the count of one also confirms that only
    // the second call sent the message.
    ASSERT_EQ(1u, size.size());
    // Words 4, 5 and 6 carry the size type, the width and the height in the order of the
    // arguments.
    EXPECT_EQ(DWORD(SIZE_RESTORED), size[0].words[4]);
    EXPECT_EQ(250u, size[0].words[5]);
    EXPECT_EQ(120u, size[0].words[6]);
}

// An owner-drawn root window marks the erase as done (result 1); nothing is sent either way.
TEST_F(RouteOperations, EraseBackgroundIsTakenForOwnerDrawnWindows)
{
    BOOL handled = FALSE;
    LRESULT result = 0;
    win->put_ownerDraw(TRUE);
    EXPECT_EQ(S_OK, route->OnEraseBkgnd(&handled, &result));
    EXPECT_TRUE(handled);
    EXPECT_EQ(1, result);
    win->put_ownerDraw(FALSE);
    // The first call left TRUE and 1 behind. Both are set back so that the checks below show that
    // the second call writes neither.
    handled = FALSE;
    result = 0;
    EXPECT_EQ(S_OK, route->OnEraseBkgnd(&handled, &result));
    EXPECT_FALSE(handled);
    EXPECT_EQ(0, result);
    // Covers the whole test since SetUp, so changing the ownerDraw property must not reach a hook
    // either.
    EXPECT_TRUE(Everything().empty());
}

// WM_MOVE stores the native window's place as the root's rectangle.
TEST_F(RouteOperations, MoveTakesTheNativeWindowPlace)
{
    // SWP_NOSIZE makes Windows ignore the two zeros, so the window moves from (940, 620) to (960,
    // 650) and stays 300 x 200.
    SetWindowPos(hwnd, nullptr, 960, 650, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    BOOL handled = FALSE;
    // The operation gets no coordinates, so the position can only come from the native window
    // itself.
    EXPECT_EQ(S_OK, route->OnMove(&handled));
    RECT rect = {0, 0, 0, 0};
    win->get_rect(&rect);
    EXPECT_EQ(960, rect.left);
    EXPECT_EQ(650, rect.top);
    EXPECT_EQ(300, rect.right - rect.left);
}

// A frame held in several fields at once is forgotten from all of them.
TEST_F(RouteOperations, ForgetEmptiesEveryFieldHoldingTheFrame)
{
    AddFrame("a", {100, 50, 200, 150});
    POINT p = Pt("a", 5, 5);
    BOOL handled = FALSE;
    // Each button goes down, up and down again, so that the click history and the unfinished press
    // name the same frame at once. No mouse move is sent: the button messages alone fill the hover
    // field.
    route->OnLButtonDown(FALSE, p.x, p.y, MK_LBUTTON, &handled);
    route->OnLButtonUp(p.x, p.y, 0, &handled);
    route->OnLButtonDown(FALSE, p.x, p.y, MK_LBUTTON, &handled);
    route->OnRButtonDown(FALSE, p.x, p.y, MK_RBUTTON, &handled);
    route->OnRButtonUp(p.x, p.y, 0, &handled);
    route->OnRButtonDown(FALSE, p.x, p.y, MK_RBUTTON, &handled);
    // One table of getters serves the check before and the check after, so both cover the same six
    // fields.
    const struct {
        const char *name;
        IFqElement *(CFqCoMessageRoute::*field)() const;
    } fields[] = {
        {"hover", &CFqCoMessageRoute::HoverFrame},
        {"capture", &CFqCoMessageRoute::CaptureFrame},
        {"pressed", &CFqCoMessageRoute::PressedFrame},
        {"last click", &CFqCoMessageRoute::LastClickFrame},
        {"right pressed", &CFqCoMessageRoute::RightPressedFrame},
        {"last right click", &CFqCoMessageRoute::LastRightClickFrame},
    };
    IFqElement *a = Element("a");
    for (const auto &f : fields)
        ASSERT_EQ(a, (impl->*f.field)()) << f.name;

    // The pointer stays usable whatever the route lets go of, since the fixture holds its own
    // reference to the frame.
    impl->Forget(a);
    for (const auto &f : fields)
        EXPECT_EQ(nullptr, (impl->*f.field)()) << f.name;
    // The root is a different frame and must survive, or the route would fail its later calls.
    EXPECT_EQ(win, impl->RootFrame());
}

// A dead frame that is sent to is forgotten everywhere, and the send fails without reaching anyone.
TEST_F(RouteOperations, SendingToADeadFrameForgetsIt)
{
    AddFrame("a", {100, 50, 200, 150});
    POINT p = Pt("a", 5, 5);
    BOOL handled = FALSE;
    route->OnLButtonDown(FALSE, p.x, p.y, MK_LBUTTON, &handled);
    // The frame is dead to the route after this, but the fixture's reference keeps the object in
    // memory, so the pointer can still be passed on.
    Frame("a")->Detach();
    // Removes what the press and the detaching recorded, so the last check covers the send alone.
    Clear();
    tagBaseArg record;
    FqInitFrameMsg(&record, FQMSG_MOUSEMOVE);
    LRESULT result = 0;
    // Sends straight to the frame without a hit test, which would have to find the detached frame
    // first.
    EXPECT_EQ(E_FAIL, impl->DispatchTo(Element("a"), &record, &handled, &result, FALSE));
    EXPECT_EQ(nullptr, impl->HoverFrame());
    EXPECT_EQ(nullptr, impl->CaptureFrame());
    EXPECT_EQ(nullptr, impl->PressedFrame());
    EXPECT_TRUE(Everything().empty());
}

// Clearing the mouse frames forgets them without a word; releasing the frames tells the hover frame
// it was left and lets go of everything, the root included.
TEST_F(RouteOperations, ClearMouseFramesAndReleaseFrames)
{
    AddFrame("a", {100, 50, 200, 150});
    POINT p = Pt("a", 5, 5);
    BOOL handled = FALSE;
    route->OnLButtonDown(FALSE, p.x, p.y, MK_LBUTTON, &handled);
    // Takes out the messages of the press, so an empty list below speaks for ClearMouseFrames
    // only.
    Clear();
    EXPECT_EQ(S_OK, route->ClearMouseFrames());
    EXPECT_EQ(nullptr, impl->HoverFrame());
    EXPECT_EQ(nullptr, impl->CaptureFrame());
    EXPECT_EQ(nullptr, impl->PressedFrame());
    // The frame was the hover frame, yet it gets no mouse leave. This is the difference from
    // ReleaseFrames below.
    EXPECT_TRUE(Ids("a").empty());

    // The root is still set after ClearMouseFrames, so a plain move is enough to make the frame
    // the hover frame again.
    route->OnMouseMove(p.x, p.y, 0, &handled);
    ASSERT_EQ(Element("a"), impl->HoverFrame());
    Clear();
    EXPECT_EQ(S_OK, route->ReleaseFrames());
    // Compares the whole list, so a second leave or any extra message fails too. Ids leaves out
    // hit-test queries when it is given no ids.
    EXPECT_EQ(std::vector<DWORD>{FQMSG_MOUSELEAVE}, Ids("a"));
    EXPECT_EQ(nullptr, impl->HoverFrame());
    // The route has no root from here on. Teardown calls ReleaseFrames once more, so a repeated
    // call has to be harmless.
    EXPECT_EQ(nullptr, impl->RootFrame());
}

// The final message tells the root that its window is gone and detaches it.
TEST_F(RouteOperations, FinalMessageNotifiesAndDetachesTheRoot)
{
    // Called directly on the route, without destroying the native window first.
    EXPECT_TRUE(SUCCEEDED(route->OnFinalMessage()));
    EXPECT_EQ(1u, Of("root", FQMSG_WINDOWDESTROYED).size());
    // Starts as TRUE so that the check fails if IsValid writes nothing.
    BOOL valid = TRUE;
    win->IsValid(&valid);
    EXPECT_FALSE(valid);
    // A dead root is not told twice.
    Clear();
    // The route still answers S_OK for a root that is no longer valid, and sends nothing.
    EXPECT_EQ(S_OK, route->OnFinalMessage());
    EXPECT_TRUE(Of("root", FQMSG_WINDOWDESTROYED).empty());
}

} // namespace
