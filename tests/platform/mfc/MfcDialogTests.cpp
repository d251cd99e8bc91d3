// Dialogs and wizard property sheets built from templates in memory, driven by posted messages.
#include "mfc/Mfc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A DLGTEMPLATE in memory: the dialog, then its controls (DLGITEMTEMPLATE, DWORD aligned).
class TemplateBuilder
{
public:
    // Writes the header in the fixed order the format demands: structure, menu, class, title,
    // point size, typeface. DS_SETFONT announces the last two; without it a reader would take the
    // font data for something else.
    TemplateBuilder(DWORD style, short cx, short cy, const wchar_t* title)
    {
        DLGTEMPLATE t = {};
        t.style = style | DS_SETFONT;
        t.cx = cx;
        t.cy = cy;
        Raw(&t, sizeof(t));
        Word(0); // menu
        Word(0); // class
        Text(title);
        Word(8);
        Text(L"MS Shell Dlg");
    }
    // Appends one control and counts it in the header. The class is given by number, with 0xFFFF
    // in front to say that no class name follows; ids must match those the dialog's message map or
    // subclass calls use.
    void Control(WORD id, WORD cls, DWORD style, short x, short y, short cx, short cy, const wchar_t* text)
    {
        // Each item has to start on a 4-byte boundary. With the title "test", the "push" button
        // ends at byte 94, so the next item starts at 96.
        Align();
        DLGITEMTEMPLATE it = {};
        it.style = style | WS_CHILD | WS_VISIBLE;
        it.x = x;
        it.y = y;
        it.cx = cx;
        it.cy = cy;
        it.id = id;
        Raw(&it, sizeof(it));
        Word(0xFFFF);
        Word(cls);
        Text(text);
        Word(0); // no creation data
        // Looked up again after the appends, because growing the vector may have moved the bytes.
        DLGTEMPLATE* t = reinterpret_cast<DLGTEMPLATE*>(m_data.data());
        ++t->cdit;
    }
    // The pointer refers to the builder's own storage: another Control call may invalidate it, and
    // the builder has to outlive each dialog or page that uses the template.
    LPCDLGTEMPLATEW Get()
    {
        Align();
        return reinterpret_cast<LPCDLGTEMPLATEW>(m_data.data());
    }

private:
    void Raw(const void* p, size_t n)
    {
        const BYTE* b = static_cast<const BYTE*>(p);
        m_data.insert(m_data.end(), b, b + n);
    }
    void Word(WORD w) { Raw(&w, 2); }
    // Copies the terminator too, at two bytes per character, so "OK" takes 6 bytes and an empty
    // text takes one zero word.
    void Text(const wchar_t* s) { Raw(s, (wcslen(s) + 1) * 2); }
    void Align()
    {
        while (m_data.size() % 4)
            m_data.push_back(0);
    }
    std::vector<BYTE> m_data;
};

const UINT kMsgAct = WM_APP + 10;

// A dialog that operates itself. OnInitDialog posts the first kMsgAct, and OnAct performs one
// scripted action per message and posts the next, so everything runs from inside the dialog's own
// message loop.
class CTestDialog : public CDialog
{
public:
    int inits = 0;
    int clicks = 0;
    int oks = 0;
    std::vector<UINT> script; // actions run one per kMsgAct
    BOOL OnInitDialog() override
    {
        ++inits;
        CDialog::OnInitDialog();
        // Posted rather than sent, so the first action waits until initialization has finished.
        PostMessage(kMsgAct);
        return TRUE;
    }
    void OnOK() override
    {
        ++oks;
        // The base call closes the dialog with IDOK; without it the modal loop would keep running.
        CDialog::OnOK();
    }

protected:
    void OnButton() { ++clicks; }
    // Action 1 clicks the button, 2 ends with 42, 3 presses Esc and 4 issues the OK command. An
    // empty script ends the chain, because no further message is posted.
    LRESULT OnAct(WPARAM, LPARAM)
    {
        if (script.empty())
            return 0;
        UINT a = script.front();
        // Removed before it is carried out, so an action runs once.
        script.erase(script.begin());
        if (a == 1)
            SendMessage(WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), LPARAM(::GetDlgItem(m_hWnd, 1001)));
        if (a == 2)
            EndDialog(42);
        // Posted so that the dialog's loop retrieves it and can treat it as a dialog key; a sent
        // message would go straight to the window procedure.
        if (a == 3)
            ::PostMessageW(m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        if (a == 4)
            ::PostMessageW(m_hWnd, WM_COMMAND, IDOK, 0);
        // Queued behind whatever the action posted, so Esc or OK is handled before the next step.
        PostMessage(kMsgAct);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
ON_BN_CLICKED(1001, &CTestDialog::OnButton)
ON_MESSAGE(kMsgAct, &CTestDialog::OnAct)
END_MESSAGE_MAP()

} // namespace

TEST(MfcDialog, ModalDialogRunsItsOwnLoopAndEnds)
{
    TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU, 200, 100, L"test");
    t.Control(1001, 0x0080, BS_PUSHBUTTON, 10, 10, 60, 14, L"push");
    t.Control(IDOK, 0x0080, BS_DEFPUSHBUTTON, 80, 10, 60, 14, L"OK");

    struct Case
    {
        std::vector<UINT> script;
        INT_PTR result;
        int clicks;
        int oks;
    };
    // The first row clicks twice and then ends with 42, never touching OnOK. The last row clicks
    // once and then closes through OnOK, so both counters are 1.
    const Case cases[] = {
        {{1, 1, 2}, 42, 2, 0}, // EndDialog from code
        {{3}, IDCANCEL, 0, 0}, // Esc through the dialog's own key handling
        {{1, 4}, IDOK, 1, 1},  // the OK command reaches the virtual OnOK
    };
    for (const Case& c : cases)
    {
        // A new dialog for each row keeps the counters independent, while the same template serves
        // them all.
        CTestDialog dlg;
        ASSERT_TRUE(dlg.InitModalIndirect(t.Get()));
        dlg.script = c.script;
        INT_PTR r = dlg.DoModal();
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(dlg.inits, 1);
        EXPECT_EQ(dlg.clicks, c.clicks);
        EXPECT_EQ(dlg.oks, c.oks);
        EXPECT_EQ(dlg.m_hWnd, nullptr);
    }
}

// Creation returns at once and no message loop runs here. The controls are driven by direct calls
// through wrapper objects bound to the windows that the template created.
TEST(MfcDialog, ModelessDialogAndControlWrappers)
{
    TemplateBuilder t(WS_POPUP, 200, 100, L"modeless");
    t.Control(1001, 0x0080, BS_AUTOCHECKBOX, 10, 10, 60, 14, L"check");
    t.Control(1002, 0x0081, ES_AUTOHSCROLL, 10, 30, 60, 14, L"edit");
    t.Control(1003, 0x0083, LBS_NOTIFY, 80, 10, 60, 40, L"");
    CTestDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t.Get()));
    EXPECT_EQ(dlg.inits, 1);
    CButton check;
    CEdit edit;
    CListBox list;
    ASSERT_TRUE(check.SubclassDlgItem(1001, &dlg));
    ASSERT_TRUE(edit.SubclassDlgItem(1002, &dlg));
    ASSERT_TRUE(list.SubclassDlgItem(1003, &dlg));
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    // Reading the state through the dialog confirms that the wrapper is bound to the same control.
    EXPECT_EQ(dlg.IsDlgButtonChecked(1001), UINT(BST_CHECKED));
    edit.SetWindowText(L"hello");
    edit.SetSel(1, 3);
    int s = 0, e = 0;
    edit.GetSel(s, e);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(e, 3);
    // The selection from 1 up to but not including 3 is "el", so "hello" becomes "hELlo".
    edit.ReplaceSel(L"EL");
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(L"hELlo"));
    list.AddString(L"one");
    list.AddString(L"two");
    list.SetCurSel(1);
    CString item;
    list.GetText(list.GetCurSel(), item);
    EXPECT_EQ(item, CString(L"two"));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(dlg.DestroyWindow());
    // Destroying the dialog destroys its child controls, and their wrappers lose their handles.
    EXPECT_EQ(check.m_hWnd, nullptr);
}

namespace
{

// A wizard page that writes its events with its index to a trace shared with the sheet, so the
// relative order of events can be checked. The trace is not owned and must outlive the page.
class CWizPage : public CPropertyPage
{
public:
    CWizPage(LPCDLGTEMPLATEW t, int index, std::vector<std::string>* trace)
        : CPropertyPage(t), m_index(index), m_trace(trace)
    {
    }
    // How many Next presses the page still refuses.
    int vetoNext = 0;
    BOOL OnSetActive() override
    {
        m_trace->push_back("active " + std::to_string(m_index));
        // Set on each activation, so Back, Next and Finish are available on whichever page is
        // shown.
        GetParentSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT | PSWIZB_FINISH);
        return CPropertyPage::OnSetActive();
    }
    LRESULT OnWizardNext() override
    {
        m_trace->push_back("next " + std::to_string(m_index));
        if (vetoNext > 0)
        {
            --vetoNext;
            // -1 keeps the wizard on this page; the base result lets it advance.
            return -1;
        }
        return CPropertyPage::OnWizardNext();
    }
    BOOL OnWizardFinish() override
    {
        m_trace->push_back("finish " + std::to_string(m_index));
        return TRUE;
    }

private:
    int m_index;
    std::vector<std::string>* m_trace;
};

// A wizard that presses its own buttons. A timer started in OnInitDialog takes one script entry
// per tick, which lets each page change finish before the next press.
class CWizSheet : public CPropertySheet
{
public:
    CWizSheet() : CPropertySheet(L"wizard") { SetWizardMode(); }
    std::vector<int> script; // PSBTN_* to press, or -N: EndDialog(N)
    // Has to be set before DoModal, since OnInitDialog writes through it without a check.
    std::vector<std::string>* trace = nullptr;
    int inits = 0;
    BOOL OnInitDialog() override
    {
        ++inits;
        // The first page is activated before this call returns, so its trace line comes ahead of
        // the sheet's own.
        BOOL r = CPropertySheet::OnInitDialog();
        trace->push_back("sheet init, page " + std::to_string(GetActiveIndex()));
        SetTimer(1, 20);
        return r;
    }

protected:
    void OnTimer(UINT_PTR)
    {
        if (script.empty())
            return;
        int a = script.front();
        script.erase(script.begin());
        // Negative entries carry a result code: -7 ends the wizard with 7. Other entries are
        // button numbers.
        if (a < 0)
            EndDialog(-a);
        else
            PressButton(a);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWizSheet, CPropertySheet)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

TEST(MfcPropertySheet, WizardPagesFollowTheButtonsAndVetoes)
{
    TemplateBuilder t(WS_CHILD | WS_CAPTION, 200, 100, L"page");
    t.Control(1001, 0x0082, SS_LEFT, 10, 10, 100, 14, L"text");
    std::vector<std::string> trace;
    CWizPage p0(t.Get(), 0, &trace), p1(t.Get(), 1, &trace), p2(t.Get(), 2, &trace);
    p1.vetoNext = 1;
    CWizSheet sheet;
    sheet.trace = &trace;
    sheet.AddPage(&p0);
    sheet.AddPage(&p1);
    sheet.AddPage(&p2);
    EXPECT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(sheet.GetPage(1), &p1);
    // Three Next presses cover only two page changes, because page 1 refuses once: 0 to 1,
    // refused, 1 to 2, then Finish.
    sheet.script = {PSBTN_NEXT, PSBTN_NEXT, PSBTN_NEXT, PSBTN_FINISH};
    INT_PTR r = sheet.DoModal();
    EXPECT_EQ(r, ID_WIZFINISH);
    EXPECT_EQ(sheet.inits, 1);
    // "next 1" appears twice with no activation in between, which is the refused press.
    std::vector<std::string> want = {"active 0", "sheet init, page 0", "next 0",  "active 1", "next 1",
                                     "next 1",   "active 2",           "finish 2"};
    EXPECT_EQ(trace, want);
    EXPECT_EQ(sheet.m_hWnd, nullptr);
}

TEST(MfcPropertySheet, EndDialogAndCancel)
{
    TemplateBuilder t(WS_CHILD | WS_CAPTION, 200, 100, L"page");
    {
        std::vector<std::string> trace;
        CWizPage p0(t.Get(), 0, &trace), p1(t.Get(), 1, &trace);
        CWizSheet sheet;
        sheet.trace = &trace;
        sheet.AddPage(&p0);
        sheet.AddPage(&p1);
        // Chosen before the window exists, this becomes the starting page, so the trace opens with
        // "active 1".
        sheet.SetActivePage(1);
        sheet.script = {-7}; // the wizard ends itself with its own code
        EXPECT_EQ(sheet.DoModal(), 7);
        EXPECT_EQ(trace.front(), "active 1");
    }
    {
        std::vector<std::string> trace;
        CWizPage p0(t.Get(), 0, &trace);
        CWizSheet sheet;
        sheet.trace = &trace;
        sheet.AddPage(&p0);
        sheet.script = {PSBTN_CANCEL};
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    }
}
