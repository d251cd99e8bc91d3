// The rich edit element from markup in a real window: typing and mouse selection by real input, read-only
// and length limits, the hint, the painted text and selection read back, the operations over the text
// services, the framework scroll bar following the content, scrolling by wheel and by ScrollToChar, the
// kept and held reading position, the bottom button's blink, zoom and notification events.
#include <functional>

#include "HangWatchdog.h"
#include "RichEditTestSupport.h"

using atl::CComPtr;
using atl::CComQIPtr;

namespace {

TEST_F(RichEditFixture, TypedTextObeysReadOnlyAndTheLimit)
{
    struct Case {
        const char *name;
        std::string attributes;
        std::wstring typed, after;
    } cases[] = {
        {"plain typing", "", L"hello rich", L"hello rich"},
        {"after the markup's text", "text='ab'", L"cd", L"abcd"},
        {"the limit keeps the first five", "limitText='5'", L"abcdefgh", L"abcde"},
        {"read-only takes nothing", "text='fixed' readOnly='true'", L"xyz", L"fixed"},
        {"tab moves on, never inserted", "text='t'", L"\t", L"t"},
    };
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(OpenRichEdit(c.attributes));
        // A click right of the first line's end puts the caret at its end.
        ASSERT_NO_FATAL_FAILURE(RealClick(220, 20));
        TypeText(c.typed);
        EXPECT_EQ(c.after, Text()) << c.name;
        TearDown();
    }
}

TEST_F(RichEditFixture, MouseDragSelectsAndTheSelectionPaintsHighlighted)
{
    ASSERT_NO_FATAL_FAILURE(OpenRichEdit("text='selected words here'"));
    const RECT area = kEditRect;
    const int darkBefore = CountWhere(area, Dark);
    EXPECT_GT(darkBefore, 40) << "the text is painted";
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(0, CountWhere(area, [&](COLORREF c) { return c == highlight; }));

    const POINT from = CharPoint(0), to = CharPoint(8);
    ASSERT_GE(from.x, 0);
    ASSERT_NO_FATAL_FAILURE(RealDrag(from.x + 1, from.y + 4, to.x, to.y + 4));
    int start = -1, end = -1;
    m_edit->GetSel(&start, &end);
    EXPECT_EQ(0, start);
    EXPECT_EQ(8, end) << "the drag selected the first word and its space";
    EXPECT_GT(CountWhere(area, [&](COLORREF c) { return c == highlight; }), 40) << "the selection shows";
    // Typing replaces the selection.
    TypeText(L"X");
    EXPECT_EQ(L"X words here", Text());
}

TEST_F(RichEditFixture, HintShowsWhileEmptyAndUnfocused)
{
    ASSERT_NO_FATAL_FAILURE(OpenRichEdit("hintText='type here'"));
    auto grey = [](COLORREF c) { return c == RGB(0x80, 0x80, 0x80); };
    EXPECT_GT(CountWhere(kEditRect, grey), 10) << "the grey hint";
    SetText(L"now text");
    EXPECT_EQ(0, CountWhere(kEditRect, grey));
    EXPECT_GT(CountWhere(kEditRect, Dark), 30);
    SetText(L"");
    EXPECT_GT(CountWhere(kEditRect, grey), 10) << "empty again";
    ASSERT_NO_FATAL_FAILURE(RealClick(100, 50));
    EXPECT_EQ(0, CountWhere(kEditRect, grey)) << "focused: no hint";
}

TEST_F(RichEditFixture, GetTextKeepsTheLastRealCharacter)
{
    ASSERT_NO_FATAL_FAILURE(OpenRichEdit(""));
    struct Case {
        std::wstring set, got;
    } cases[] = {
        {L"", L""}, {L"a", L"a"}, {L"abc", L"abc"}, {L"one\rtwo", L"one\rtwo"},
    };
    for (const Case &c : cases) {
        SetText(c.set);
        EXPECT_EQ(c.got, Text()) << "set: " << std::string(c.set.begin(), c.set.end());
    }
    // A lone "\r" is a paragraph break: one paragraph mark between the two texts.
    SetText(L"ab");
    m_edit->InsertText(atl::CComBSTR(L"\r"), nullptr);
    m_edit->InsertText(atl::CComBSTR(L"cd"), nullptr);
    EXPECT_EQ(L"ab\rcd", Text());
}

TEST_F(RichEditFixture, TextInsertedIsNeverReadAsRtf)
{
    ASSERT_NO_FATAL_FAILURE(OpenRichEdit(""));
    const std::wstring rtf = L"{\\rtf1\\ansi {\\b bold}}";
    SetText(rtf);
    EXPECT_EQ(rtf, Text());
    m_edit->InsertText(atl::CComBSTR(L"{\\rtf1 x}"), nullptr);
    EXPECT_EQ(rtf + L"{\\rtf1 x}", Text());
}

// A stream of a given text, then (endless) of one byte repeated.
struct TestStream {
    std::string head;
    size_t at = 0;
    bool endless = false;
    size_t given = 0;
    static DWORD CALLBACK Read(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG *got)
    {
        auto *self = reinterpret_cast<TestStream *>(cookie);
        LONG n = 0;
        while (n < wanted && (self->at < self->head.size() || self->endless)) {
            buffer[n++] = self->at < self->head.size() ? static_cast<BYTE>(self->head[self->at]) : 'a';
            ++self->at;
        }
        self->given += static_cast<size_t>(n);
        *got = n;
        return 0;
    }
};

TEST_F(RichEditFixture, StreamInTakesRtfWithinItsBound)
{
    ASSERT_NO_FATAL_FAILURE(OpenRichEdit(""));
    TestStream small;
    small.head = "{\\rtf1\\ansi Hi {\\b there}}";
    EDITSTREAM stream = {reinterpret_cast<DWORD_PTR>(&small), 0, &TestStream::Read};
    int result = 0;
    EXPECT_EQ(S_OK, m_edit->StreamIn(SF_RTF, &stream, &result));
    EXPECT_EQ(L"Hi there", Text());

    // An endless stream (its bytes land in a destination the reader skips) is cut off at the bound.
    TestStream endless;
    endless.head = "{\\rtf1{\\*\\fqskipped ";
    endless.endless = true;
    EDITSTREAM forever = {reinterpret_cast<DWORD_PTR>(&endless), 0, &TestStream::Read};
    EXPECT_EQ(E_FAIL, m_edit->StreamIn(SF_RTF, &forever, &result));
    EXPECT_EQ(CFqRichEdit::kStreamInLimit, endless.given);
    EXPECT_EQ(E_INVALIDARG, m_edit->StreamIn(SF_TEXT, nullptr, &result));
}

// The operations over the text services, on a text of three lines.
TEST_F(RichEditFixture, OperationsAnswerFromTheTextServices)
{
    ASSERT_NO_FATAL_FAILURE(OpenRichEdit(""));
    SetText(L"one\rtwo\rthree");
    IFqRichEdit *e = m_edit;
    auto text = [](std::function<HRESULT(WCHAR *, int, int *)> call, int size) {
        std::vector<WCHAR> buffer(size + 1, L'#');
        int copied = -1;
        HRESULT hr = call(buffer.data(), size, &copied);
        return FAILED(hr) ? std::to_wstring(hr) : std::wstring(buffer.data(), copied > 0 ? copied : 0);
    };
    auto value = [](std::function<HRESULT(int *)> call) {
        int v = -1;
        HRESULT hr = call(&v);
        return FAILED(hr) ? std::to_wstring(hr) : std::to_wstring(v);
    };
    struct Row {
        const char *name;
        std::function<std::wstring()> actual;
        std::wstring expected;
    } rows[] = {
        {"length", [&] { return value([&](int *v) { return e->GetTextLength(v); }); }, L"13"},
        {"line count", [&] { return value([&](int *v) { return e->GetLineCount(v); }); }, L"3"},
        {"line index", [&] { return value([&](int *v) { return e->LineIndex(1, v); }); }, L"4"},
        {"line length", [&] { return value([&](int *v) { return e->LineLength(4, v); }); }, L"3"},
        {"line from char", [&] { return value([&](int *v) { return e->LineFromChar(9, v); }); }, L"2"},
        {"text range", [&] { return text([&](WCHAR *b, int s, int *c) { return e->GetTextRange(4, 7, b, s, c); }, 8); }, L"two"},
        {"text range too small for the buffer",
         [&] { return text([&](WCHAR *b, int s, int *c) { return e->GetTextRange(0, 13, b, s, c); }, 5); },
         std::to_wstring(static_cast<HRESULT>(E_NOT_SUFFICIENT_BUFFER))},
        {"selected text",
         [&] {
             e->SetSel(4, 7);
             return text([&](WCHAR *b, int s, int *c) { return e->GetSelText(b, s, c); }, 8);
         },
         L"two"},
        {"selection",
         [&] {
             int s = -1, f = -1;
             e->SetSel(2, 9);
             e->GetSel(&s, &f);
             return std::to_wstring(s) + L"-" + std::to_wstring(f);
         },
         L"2-9"},
        {"line with its paragraph mark", [&] { return text([&](WCHAR *b, int s, int *c) { return e->GetLine(1, b, s, c); }, 16); }, L"two\r"},
        {"line with no room", [&] { return text([&](WCHAR *b, int, int *c) { return e->GetLine(2, b, 0, c); }, 4); },
         std::to_wstring(static_cast<HRESULT>(E_INVALIDARG))},
        {"char from the position of char 9",
         [&] {
             int x = 0, y = 0, at = -1;
             e->PosFromChar(9, &x, &y);
             e->CharFromPos(x + 1, y + 2, &at);
             return std::to_wstring(at);
         },
         L"9"},
        {"limit", [&] { e->LimitText(40); return value([&](int *v) { return e->GetLimitText(v); }); }, L"40"},
        {"limit 0 means 65536", [&] { e->LimitText(0); return value([&](int *v) { return e->GetLimitText(v); }); }, L"65536"},
        {"undo after an undoable insert",
         [&] {
             e->EmptyUndoBuffer();
             e->SetSel(13, 13);
             e->InsertTextUndoable(atl::CComBSTR(L"!"), nullptr);
             BOOL can = FALSE;
             e->CanUndo(&can);
             return std::to_wstring(can);
         },
         L"1"},
        {"no undo after emptying", [&] { e->EmptyUndoBuffer(); BOOL can = TRUE; e->CanUndo(&can); return std::to_wstring(can); }, L"0"},
        {"modify flag", [&] { e->SetModify(TRUE); BOOL m = FALSE; e->GetModify(&m); return std::to_wstring(m != FALSE); }, L"1"},
        {"event mask holds change, selection and link",
         [&] {
             DWORD m = 0;
             e->GetEventMask(&m);
             return std::to_wstring(m & (ENM_CHANGE | ENM_SELCHANGE | ENM_LINK));
         },
         std::to_wstring(ENM_CHANGE | ENM_SELCHANGE | ENM_LINK)},
        {"options",
         [&] {
             e->SetOptions(ECOOP_OR, ECO_AUTOWORDSELECTION | ECO_NOHIDESEL);
             DWORD o = 0;
             e->GetOptions(0, &o);
             return std::to_wstring(o & (ECO_AUTOWORDSELECTION | ECO_NOHIDESEL));
         },
         std::to_wstring(ECO_AUTOWORDSELECTION | ECO_NOHIDESEL)},
        {"rich text mode", [&] { DWORD m = 0; e->GetTextMode(&m); return std::to_wstring(m & (TM_PLAINTEXT | TM_RICHTEXT)); },
         std::to_wstring(TM_RICHTEXT)},
        {"read-only refuses drops",
         [&] {
             e->put_readOnly(TRUE);
             BOOL ro = FALSE, drop = TRUE;
             e->IsReadOnly(&ro);
             e->get_oleDrop(&drop);
             e->put_readOnly(FALSE);
             return std::to_wstring(ro) + std::to_wstring(drop);
         },
         L"10"},
        {"transparent background", [&] { e->put_transBackground(FALSE); BOOL t = TRUE; e->get_transBackground(&t); return std::to_wstring(t); }, L"0"},
        {"show caret", [&] { e->put_showCaret(FALSE); BOOL s = TRUE; e->get_showCaret(&s); e->put_showCaret(TRUE); return std::to_wstring(s); }, L"0"},
        {"default style", [&] { DWORD s = 0; e->get_style(&s); return std::to_wstring(s & ~ES_NOHIDESEL); },
         std::to_wstring(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL)},
        {"default character format",
         [&] {
             CHARFORMATW f = {};
             f.cbSize = sizeof(f);
             f.dwMask = CFM_BOLD;
             f.dwEffects = CFE_BOLD;
             e->SetDefaultCharFormat(&f);
             CHARFORMATW back = {};
             back.cbSize = sizeof(back);
             e->GetDefaultCharFormat(&back);
             return std::to_wstring(back.dwEffects & CFE_BOLD);
         },
         std::to_wstring(CFE_BOLD)},
        {"paragraph format",
         [&] {
             PARAFORMAT p = {};
             p.cbSize = sizeof(p);
             p.dwMask = PFM_ALIGNMENT;
             p.wAlignment = PFA_CENTER;
             e->SetSel(0, 0);
             e->SetParaFormat(&p);
             PARAFORMAT back = {};
             back.cbSize = sizeof(back);
             e->GetParaFormat(&back);
             return std::to_wstring(back.wAlignment);
         },
         std::to_wstring(PFA_CENTER)},
        {"selection character format",
         [&] {
             CHARFORMATW f = {};
             f.cbSize = sizeof(f);
             f.dwMask = CFM_ITALIC;
             f.dwEffects = CFE_ITALIC;
             e->SetSel(0, 3);
             e->SetSelectionCharFormat(&f);
             CHARFORMATW back = {};
             back.cbSize = sizeof(back);
             e->GetSelectionCharFormat(&back);
             return std::to_wstring(back.dwEffects & CFE_ITALIC);
         },
         std::to_wstring(CFE_ITALIC)},
        {"stored format kept whole",
         [&] {
             CHARFORMATW f = {};
             f.cbSize = sizeof(f);
             lstrcpyW(f.szFaceName, L"@Stored");
             e->put_storedCharFormat(&f);
             CHARFORMATW back = {};
             e->get_storedCharFormat(&back);
             return std::wstring(back.szFaceName);
         },
         L"@Stored"},
        {"ole interface",
         [&] {
             CComPtr<IUnknown> ole;
             e->GetOleInterface(&ole);
             CComPtr<IRichEditOle> typed;
             return std::to_wstring(ole && SUCCEEDED(typed.QueryFrom(ole, IID_IRichEditOle)) && typed);
         },
         L"1"},
        {"ole callback refused", [&] { return std::to_wstring(e->SetOleCallback(nullptr)); },
         std::to_wstring(static_cast<HRESULT>(E_NOINTERFACE))},
        {"no third scroll bar", [&] { int a, b, c, d; return std::to_wstring(e->GetScrollInfo(5, &a, &b, &c, &d)); },
         std::to_wstring(static_cast<HRESULT>(E_FAIL))},
        {"text rect of a null", [&] { return std::to_wstring(e->GetTextRect(nullptr)); },
         std::to_wstring(static_cast<HRESULT>(E_INVALIDARG))},
        {"text rect is the element in its window",
         [&] {
             RECT r = {};
             e->GetTextRect(&r);
             return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.bottom);
         },
         L"10,10,110"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.expected, row.actual()) << row.name;
}

TEST_F(RichEditFixture, ZoomAndChangeNotificationsAreEvents)
{
    ASSERT_NO_FATAL_FAILURE(OpenRichEdit(""));
    LRESULT result = 0;
    ASSERT_EQ(S_OK, m_edit->SendMessage(EM_SETZOOM, 3, 2, &result));
    EXPECT_NE(0, result) << "the services took the zoom";
    EXPECT_EQ(1, m_log->Count(FQEVT_RICHEDIT_ZOOM));
    EXPECT_EQ(3, m_log->IntOf(FQEVT_RICHEDIT_ZOOM, L"wParam"));
    EXPECT_EQ(2, m_log->IntOf(FQEVT_RICHEDIT_ZOOM, L"lParam"));
    m_edit->SendMessage(EM_SETZOOM, 1, 1, &result);

    m_log->events.clear();
    ASSERT_NO_FATAL_FAILURE(RealClick(100, 40));
    TypeText(L"k");
    bool change = false, selection = false;
    for (const auto &e : m_log->events) {
        int code = 0;
        if (e.first == FQEVT_RICHEDIT_NOTIFY && e.second && SUCCEEDED(e.second->GetInt(L"dwNotify", &code))) {
            change = change || code == EN_CHANGE;
            selection = selection || code == EN_SELCHANGE;
        }
    }
    EXPECT_TRUE(change) << "EN_CHANGE reported as 672";
    EXPECT_TRUE(selection) << "EN_SELCHANGE reported as 672";

    // A wheel turned with Ctrl held zooms and reports the zoom read back. (Wine's injected wheel carries
    // no modifier in its key state, so the window gets the wheel message with Ctrl in it.)
    m_log->events.clear();
    SendMessageW(m_hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), MAKELPARAM(kLeft + 100, kTop + 50));
    PumpMessages();
    ASSERT_EQ(1, m_log->Count(FQEVT_RICHEDIT_ZOOM));
    int numerator = 0, denominator = 0;
    m_edit->SendMessage(EM_GETZOOM, reinterpret_cast<WPARAM>(&numerator), reinterpret_cast<LPARAM>(&denominator), &result);
    EXPECT_EQ(numerator ? numerator : 64, m_log->IntOf(FQEVT_RICHEDIT_ZOOM, L"wParam"));
}

std::wstring Lines(int count)
{
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += (i ? L"\rline " : L"line ") + std::to_wstring(i);
    return text;
}

TEST_F(RichEditFixture, TheFrameworkScrollBarFollowsTheContent)
{
    ASSERT_NO_FATAL_FAILURE(OpenRichEdit(""));
    BOOL hidden = TRUE;
    if (IFqScrollBar *early = m_impl->Bar(SB_VERT)) {
        early->get_hidden(&hidden);
        EXPECT_TRUE(hidden) << "no bar shown while the text fits";
    }
    SetText(Lines(40));
    PumpMessages();
    IFqScrollBar *bar = m_impl->Bar(SB_VERT);
    ASSERT_TRUE(bar);
    bar->get_hidden(&hidden);
    EXPECT_FALSE(hidden);
    EXPECT_EQ(1, m_log->Count(FQEVT_RICHEDIT_SCROLLBARSHOW)) << "shown once";
    EXPECT_EQ(1, m_log->IntOf(FQEVT_RICHEDIT_SCROLLBARSHOW, L"bShow"));
    EXPECT_EQ(1, m_log->IntOf(FQEVT_RICHEDIT_SCROLLBARSHOW, L"nScrollType"));
    RECT barRect = {};
    bar->get_rect(&barRect);
    EXPECT_EQ(240, barRect.right) << "at the element's right edge";
    EXPECT_EQ(225, barRect.left) << "15 pixels wide";
    RECT text = {};
    m_edit->GetTextRect(&text);
    EXPECT_EQ(235, text.right) << "the text area less the bar";
    int mn = 0, mx = 0, page = 0, pos = -1;
    ASSERT_EQ(S_OK, m_edit->GetScrollInfo(1, &mn, &mx, &page, &pos));
    EXPECT_GT(mx, page);
    EXPECT_GT(pos, 0) << "the caret after the new text is shown";
    EXPECT_FALSE(m_edit->HasContentBelow());
    EXPECT_EQ(S_OK, m_edit->ScrollToChar(-1));
    m_edit->GetScrollInfo(1, &mn, &mx, &page, &pos);
    EXPECT_EQ(0, pos);
    EXPECT_TRUE(m_edit->HasContentBelow());

    // The wheel over the text scrolls it, and the bar follows.
    RealWheel(100, 50, -WHEEL_DELTA);
    EXPECT_GT(FirstLine(), 0);
    m_edit->GetScrollInfo(1, &mn, &mx, &page, &pos);
    EXPECT_GT(pos, 0);

    // ScrollToChar answers S_OK when it scrolled, S_FALSE when the view was already there.
    struct Step {
        int position;
        HRESULT answer;
        const char *where;
    } steps[] = {
        {-1, S_OK, "top after the wheel"}, {-2, S_OK, "bottom"}, {-2, S_FALSE, "bottom again"}, {-1, S_OK, "top"},
        {-1, S_FALSE, "top again"}, {20 * 8, S_OK, "a char of line 20"}, {7, S_OK, "line 1: the top, never above it"},
    };
    for (const Step &s : steps)
        EXPECT_EQ(s.answer, m_edit->ScrollToChar(s.position)) << s.where;
    EXPECT_EQ(0, FirstLine());
    m_edit->ScrollToChar(20 * 8);
    int line20 = -1;
    m_edit->LineFromChar(20 * 8, &line20);
    EXPECT_EQ(line20 - 5, FirstLine()) << "five lines above the char";

    // Emptied, the bar goes again (reported once).
    m_log->events.clear();
    SetText(L"short");
    PumpMessages();
    bar->get_hidden(&hidden);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(1, m_log->Count(FQEVT_RICHEDIT_SCROLLBARSHOW));
    EXPECT_EQ(0, m_log->IntOf(FQEVT_RICHEDIT_SCROLLBARSHOW, L"bShow"));
    EXPECT_FALSE(m_edit->HasContentBelow());
}

TEST_F(RichEditFixture, KeptPositionStaysWhereTheReaderIsOrFollowsTheBottom)
{
    ASSERT_NO_FATAL_FAILURE(OpenRichEdit(""));
    m_edit->put_keepPosition(TRUE);
    SetText(Lines(40));
    auto append = [&] {
        int length = 0;
        m_edit->GetTextLength(&length);
        m_edit->SetSel(length, length);
        m_edit->InsertText(atl::CComBSTR(L"\rmore"), nullptr);
        PumpMessages();
    };
    m_edit->ScrollToChar(-1);
    ASSERT_EQ(0, FirstLine());
    append();
    EXPECT_EQ(0, FirstLine()) << "the reader at the top stays there";

    m_edit->ScrollToChar(-2);
    const int atBottom = FirstLine();
    ASSERT_GT(atBottom, 0);
    append();
    append();
    EXPECT_GT(FirstLine(), atBottom) << "at the bottom the view follows the new end";
    EXPECT_FALSE(m_edit->HasContentBelow());

    m_edit->put_holdPosition(TRUE);
    const int held = FirstLine();
    append();
    append();
    EXPECT_EQ(held, FirstLine()) << "held: the view never follows";
}

TEST_F(RichEditFixture, BottomButtonBlinksWhileContentWaitsBelow)
{
    ASSERT_NO_FATAL_FAILURE(OpenRichEdit(""));
    SetText(Lines(40));
    m_edit->ScrollToChar(-2);
    EXPECT_EQ(1, m_edit->StartBlink()) << "nothing below: no blink";
    m_edit->put_bottomButton(TRUE);
    IFqButton *button = m_impl->BottomButton();
    ASSERT_TRUE(button);
    RECT r = {};
    button->get_rect(&r);
    EXPECT_EQ(225, r.left);
    EXPECT_EQ(85, r.top) << "a square at the bottom right";
    EXPECT_EQ(240, r.right);
    EXPECT_EQ(100, r.bottom);
    m_edit->ScrollToChar(-1);
    EXPECT_EQ(0, m_edit->StartBlink());
    EXPECT_EQ(1, m_edit->StartBlink()) << "already blinking";
    int state = -1;
    m_edit->BlinkTick();
    CComQIPtr<IFqControl>(button)->get_state(&state);
    EXPECT_EQ(FQSTATE_HIGHLIGHT, state & FQSTATE_VISUAL_MASK);
    m_edit->BlinkTick();
    CComQIPtr<IFqControl>(button)->get_state(&state);
    EXPECT_EQ(0, state & FQSTATE_VISUAL_MASK);
    // A real click on the button jumps to the bottom and stops the blink.
    ASSERT_NO_FATAL_FAILURE(RealClick(242, 102));
    EXPECT_FALSE(m_impl->IsBlinking());
    EXPECT_FALSE(m_edit->HasContentBelow());
}

// Destroys the element at its first notification (672) of one code, or of any code.
class DestroyAtNotification : public CFqDispatchSink<IFqEventListener, &IID_IFqEventListener> {
public:
    STDMETHOD(OnEvent)(int eventId, IFqEventSupporter *, IJvData *args) override
    {
        int code = -1;
        if (eventId == FQEVT_RICHEDIT_NOTIFY && args && SUCCEEDED(args->GetInt(L"dwNotify", &code)) &&
            (destroyAt == kAnyCode || code == destroyAt) && target) {
            CComPtr<IFqFrame> frame;
            frame.Attach(target.Detach());
            frame->Destroy();
            // Then a modal loop, as a message box the listener shows would run.
            if (modalMs)
                PumpMessagesFor(modalMs);
        }
        return S_OK;
    }
    static const int kAnyCode = -1;
    int destroyAt = 0;
    DWORD modalMs = 0;
    CComPtr<IFqFrame> target;
};

// The button messages the thread takes off its queue.
std::vector<UINT> g_buttons;

LRESULT CALLBACK RecordButtons(int code, WPARAM removed, LPARAM lParam)
{
    const MSG *msg = reinterpret_cast<const MSG *>(lParam);
    if (code >= 0 && removed == PM_REMOVE &&
        (msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP || msg->message == WM_NCLBUTTONDOWN ||
         msg->message == WM_NCLBUTTONUP))
        g_buttons.push_back(msg->message);
    return CallNextHookEx(nullptr, code, removed, lParam);
}

// A real press and release at once into the element, whose listener destroys it in a notification the
// press raises: the window keeps the pointer for the press, so its release comes as the client release
// (never as a non-client one over the place where the element was), no window drag starts, and the
// window holds no capture afterwards.
TEST_F(RichEditFixture, DestroyedInANotificationOfAPressTheReleaseStillEndsThePress)
{
    const struct {
        const char *what;
        int code;
        bool focusFirst;
    } cases[] = {
        {"the press moves the caret", EN_SELCHANGE, true},
        {"the press gives the focus", EN_SETFOCUS, false},
    };
    CHangWatchdog watchdog;
    for (const auto &c : cases) {
        watchdog.Arm(c.what, 30000);
        const LONG faults = watchdog.Faults();
        ASSERT_NO_FATAL_FAILURE(OpenRichEdit("multiline='true'"));
        SetText(L"typed words here");
        if (c.focusFirst) {
            ASSERT_NO_FATAL_FAILURE(RealClick(200, 20));
        } else {
            CComQIPtr<IFqWinFocus>(m_win)->SetFocusFrame(nullptr);
            SetForegroundWindow(m_hwnd);
            PumpMessages();
        }
        CComPtr<DestroyAtNotification> destroyer;
        destroyer.Attach(new DestroyAtNotification());
        destroyer->destroyAt = c.code;
        destroyer->target = CComQIPtr<IFqFrame>(m_edit.p);
        CComQIPtr<IFqEventSupporter>(m_edit)->AddAllEventListener(destroyer);
        m_edit = nullptr;
        m_impl = nullptr;
        HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, RecordButtons, nullptr, GetCurrentThreadId());
        ASSERT_TRUE(hook);
        g_buttons.clear();
        ASSERT_TRUE(PlayRealInput({MoveTo(16, 16, 60), Down(0), Up(200)}, 80));
        UnhookWindowsHookEx(hook);
        EXPECT_FALSE(destroyer->target) << c.what << ": destroyed in the press";
        EXPECT_EQ((std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}), g_buttons) << c.what;
        GUITHREADINFO info = {sizeof(info)};
        GetGUIThreadInfo(GetCurrentThreadId(), &info);
        EXPECT_FALSE(info.flags & GUI_INMOVESIZE) << c.what << ": no window drag";
        EXPECT_EQ(nullptr, GetCapture()) << c.what;
        EXPECT_EQ(faults, watchdog.Faults()) << c.what << ": a fault (" << watchdog.LastFault() << ")";
        TearDown();
    }
    watchdog.Disarm();
}

// Plays a press and release at once at a screen point, then watches the window's thread for a move
// loop for a while; a loop is ended by one more click, so that a drag shows as a failure, not a hang.
struct ClickAndWatch {
    DWORD windowThread;
    int x, y;
    bool right = false;
    bool moveSize = false;
    static DWORD WINAPI Run(void *param)
    {
        auto *self = static_cast<ClickAndWatch *>(param);
        SetCursorPos(self->x, self->y);
        Sleep(60);
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_MOUSE;
        input[0].mi.dwFlags = self->right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
        input[1].mi.dwFlags = self->right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
        SendInput(2, input, sizeof(INPUT));
        for (int i = 0; i < 20 && !self->moveSize; ++i) {
            Sleep(50);
            GUITHREADINFO info = {sizeof(info)};
            GetGUIThreadInfo(self->windowThread, &info);
            self->moveSize = (info.flags & GUI_INMOVESIZE) != 0;
        }
        if (self->moveSize) {
            SendInput(2, input, sizeof(INPUT));
            Sleep(200);
        }
        return 0;
    }
};

const char kRichEditAndEdit[] = "<Win name='main' rect='0,0,300,170'>"
                                "<background><Brush clrFrom='#FFFFFF' clrTo='#FFFFFF'/></background><children>"
                                "<RichEdit name='re' rect='10,10,250,110' multiline='true'/>"
                                "<Edit name='ed' rect='10,120,250,150'/>"
                                "</children></Win>";

// Another top-level window, made the active one.
HWND ActivateAnotherWindow()
{
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 600, 600, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    PumpMessages();
    return other;
}

// A listener on the element that destroys it at its first 672 notification, then runs a modal loop
// of that many ms (none: 0). The caller's reference to the element goes.
CComPtr<DestroyAtNotification> DestroyAtFirstNotification(CComPtr<IFqRichEdit> &element, DWORD modalMs)
{
    CComPtr<DestroyAtNotification> destroyer;
    destroyer.Attach(new DestroyAtNotification());
    destroyer->destroyAt = DestroyAtNotification::kAnyCode;
    destroyer->modalMs = modalMs;
    destroyer->target = CComQIPtr<IFqFrame>(element.p);
    CComQIPtr<IFqEventSupporter>(element)->AddAllEventListener(destroyer);
    element = nullptr;
    return destroyer;
}

// Plays the click on its thread while this thread takes its messages.
void PlayClick(ClickAndWatch &click)
{
    HANDLE player = CreateThread(nullptr, 0, &ClickAndWatch::Run, &click, 0, nullptr);
    ASSERT_TRUE(player);
    while (MsgWaitForMultipleObjects(1, &player, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
        PumpMessages();
    CloseHandle(player);
    PumpMessagesFor(100);
}

// A window with a multi-line rich edit and an edit: after typing, a link click, a long text and an
// empty one, a 672 listener destroys the rich edit and a real press and release at once go into the
// edit or the rich edit, with the window active or not. Whatever notification the destroy comes in
// (the focus leaving or reaching the rich edit, during the press or the activation before it), the
// press starts no window drag, its release comes as the client release and no capture is left.
TEST_F(RichEditFixture, DestroyedByAListenerAroundAClickAfterTypingALinkAndALongTextNoWindowDragStarts)
{
    const struct {
        const char *what;
        POINT focusAt; // client point of a click before the listener, or none
        POINT at;      // client point of the click
        bool inactive; // another window is active at the click
    } cases[] = {
        {"a click into the edit", {-1, -1}, {60, 135}, false},
        {"a click into the rich edit while the edit has the focus", {60, 135}, {60, 40}, false},
        {"a click into the inactive window's rich edit", {-1, -1}, {60, 40}, true},
        {"a click into the inactive window's edit", {-1, -1}, {60, 135}, true},
        {"a click into the inactive window's rich edit while the edit has the focus", {60, 135}, {60, 40}, true},
    };
    std::wstring longText;
    while (longText.size() < 32000)
        longText += L"a line of words in the long text\r\n";
    longText.resize(32000);
    CHangWatchdog watchdog;
    for (const auto &c : cases) {
        watchdog.Arm(c.what, 60000);
        const LONG faults = watchdog.Faults();
        ASSERT_NO_FATAL_FAILURE(OpenAndType(kRichEditAndEdit, L"typed words "));
        m_edit->SetSel(-1, -1);
        DWORD cookie = 0;
        ASSERT_EQ(S_OK, m_edit->InsertLink(atl::CComBSTR(L"a link"), GUID_NULL, nullptr, nullptr, &cookie));
        const POINT a = CharPoint(14), b = CharPoint(15);
        ASSERT_NO_FATAL_FAILURE(RealClick((a.x + b.x) / 2, a.y + 5));
        SetText(longText);
        PumpMessages();
        SetText(L"");
        PumpMessages();
        if (c.focusAt.x >= 0) {
            ASSERT_NO_FATAL_FAILURE(RealClick(c.focusAt.x, c.focusAt.y));
        }
        HWND other = c.inactive ? ActivateAnotherWindow() : nullptr;

        CComPtr<DestroyAtNotification> destroyer = DestroyAtFirstNotification(m_edit, 0);
        HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, RecordButtons, nullptr, GetCurrentThreadId());
        ASSERT_TRUE(hook);
        g_buttons.clear();
        ClickAndWatch click = {GetCurrentThreadId(), kLeft + c.at.x, kTop + c.at.y};
        ASSERT_NO_FATAL_FAILURE(PlayClick(click));
        UnhookWindowsHookEx(hook);
        if (other)
            DestroyWindow(other);
        EXPECT_FALSE(click.moveSize) << c.what << ": no window drag";
        EXPECT_FALSE(destroyer->target) << c.what << ": destroyed by the listener";
        EXPECT_EQ((std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}), g_buttons) << c.what;
        EXPECT_EQ(nullptr, GetCapture()) << c.what;
        EXPECT_EQ(faults, watchdog.Faults()) << c.what << ": a fault (" << watchdog.LastFault() << ")";
        TearDown();
    }
    watchdog.Disarm();
}

// A 672 listener that destroys the rich edit and then runs a modal loop, in the activation or the focus
// change a real press and release at once bring: the loop takes the release before the press is
// dispatched. The press then starts no window drag (which would follow the pointer until some later
// click) and leaves no capture, on the window or on the edit, whatever it lands on; the next click
// reaches the edit.
TEST_F(RichEditFixture, APressWhoseReleaseAModalListenerTookStartsNoDragAndKeepsNoCapture)
{
    const struct {
        const char *what;
        POINT at;      // client point of the click
        bool inactive; // another window is active at the click
        bool right;    // the right button's press
    } cases[] = {
        {"an empty part of the inactive window", {275, 60}, true, false},
        {"the inactive window's rich edit", {60, 40}, true, false},
        {"the inactive window's rich edit, by the right button", {60, 40}, true, true},
        {"the inactive window's edit", {60, 135}, true, false},
        {"the edit, the rich edit focused", {60, 135}, false, false},
    };
    CHangWatchdog watchdog;
    for (const auto &c : cases) {
        watchdog.Arm(c.what, 30000);
        const LONG faults = watchdog.Faults();
        ASSERT_NO_FATAL_FAILURE(OpenAndType(kRichEditAndEdit, L"typed words"));
        HWND other = c.inactive ? ActivateAnotherWindow() : nullptr;
        RECT before = {};
        GetWindowRect(m_hwnd, &before);

        CComPtr<DestroyAtNotification> destroyer = DestroyAtFirstNotification(m_edit, 200);
        ClickAndWatch click = {GetCurrentThreadId(), kLeft + c.at.x, kTop + c.at.y, c.right};
        ASSERT_NO_FATAL_FAILURE(PlayClick(click));
        EXPECT_FALSE(destroyer->target) << c.what << ": destroyed by the listener";
        EXPECT_FALSE(click.moveSize) << c.what << ": no window drag";
        EXPECT_EQ(nullptr, GetCapture()) << c.what;
        RECT after = {};
        GetWindowRect(m_hwnd, &after);
        EXPECT_TRUE(EqualRect(&before, &after)) << c.what << ": the window stays";

        // The next click goes where it is made.
        CComPtr<IFqElement> edit = Find<IFqElement>(L"ed");
        HWND editWindow = nullptr;
        CComQIPtr<IFqFrame> control(edit);
        ASSERT_TRUE(control);
        control->GetHwnd2(&editWindow);
        ASSERT_TRUE(editWindow);
        SendMessageW(editWindow, EM_SETSEL, 0, 0);
        ASSERT_NO_FATAL_FAILURE(RealClick(200, 135));
        EXPECT_EQ(editWindow, GetFocus()) << c.what;
        EXPECT_EQ(nullptr, GetCapture()) << c.what << ": after the next click";
        DWORD start = 0, end = 0;
        SendMessageW(editWindow, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, end) << c.what << ": the next click placed the caret, selecting nothing";
        if (other)
            DestroyWindow(other);
        EXPECT_EQ(faults, watchdog.Faults()) << c.what << ": a fault (" << watchdog.LastFault() << ")";
        TearDown();
    }
    watchdog.Disarm();
}

// At the edge of that rule: a press held on an empty part of the window still drags it, also when a
// 672 listener destroys the rich edit in the activation the press brings (without a modal loop).
TEST_F(RichEditFixture, APressHeldOnAnEmptyPartStillDragsTheWindow)
{
    for (bool inactive : {false, true}) {
        const char *what = inactive ? "inactive, the listener destroying" : "active";
        ASSERT_NO_FATAL_FAILURE(OpenAndType(kRichEditAndEdit, L""));
        HWND other = inactive ? ActivateAnotherWindow() : nullptr;
        CComPtr<DestroyAtNotification> destroyer;
        if (inactive)
            destroyer = DestroyAtFirstNotification(m_edit, 0);
        m_edit = nullptr;
        RECT before = {};
        GetWindowRect(m_hwnd, &before);
        ASSERT_TRUE(PlayRealInput({MoveTo(275, 60, 60), Down(150), MoveTo(285, 70), MoveTo(315, 100), MoveTo(335, 120, 150),
                                   Up(150)},
                                  100));
        RECT after = {};
        GetWindowRect(m_hwnd, &after);
        EXPECT_EQ(before.left + 60, after.left) << what;
        EXPECT_EQ(before.top + 60, after.top) << what;
        EXPECT_EQ(nullptr, GetCapture()) << what;
        GUITHREADINFO info = {sizeof(info)};
        GetGUIThreadInfo(GetCurrentThreadId(), &info);
        EXPECT_FALSE(info.flags & GUI_INMOVESIZE) << what << ": the drag ended with its release";
        if (destroyer) {
            EXPECT_FALSE(destroyer->target) << what << ": destroyed by the listener";
        }
        if (other)
            DestroyWindow(other);
        TearDown();
    }
}

} // namespace
