/*
 * Checks the shortcut table from text to lookup: how a text becomes a 16-bit key, how a lookup
 * joins the pressed key with the modifier held at that moment, and how entries are replaced,
 * removed and cleared. Counted dummy objects stand in for the bound controls, so their reference
 * counts show what the table holds. Keyboard state and log folder are shared with other code in
 * the thread or process, so the helpers that change them do so in the constructor and set them
 * back in the destructor.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "elements/controls/CFqCoShortcutMgr.h"
#include "fq/FqObjectApi.h"
#include "mirrane/JvLog.h"

namespace {

// The table only counts references on what it binds, so a bare counted object stands in for a
// control here.
class CountedObject : public IUnknown {
public:
    STDMETHOD(QueryInterface)(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Release never deletes, because the objects live on the test's stack. The count starts at 1
    // for the test itself, so 2 means one entry in the table.
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    // The result serves as an identity and for the three IUnknown methods only. The object has no
    // other methods, so any further IFqControl call through it would run off its vtable.
    IFqControl *AsControl() { return reinterpret_cast<IFqControl *>(static_cast<IUnknown *>(this)); }
    ULONG refs = 1;
};

// Holds the given keys down in this thread's key state while it lives.
class HeldKeys {
public:
    explicit HeldKeys(std::initializer_list<int> keys)
    {
        GetKeyboardState(saved);
        BYTE state[256];
        memcpy(state, saved, sizeof(state));
        // The left and right variants are cleared along with the general codes, so a modifier
        // physically held during the run cannot leak into a case. The high bit, 0x80, is what
        // marks a key as down.
        for (int key : {VK_CONTROL, VK_MENU, VK_SHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU, VK_LSHIFT,
                        VK_RSHIFT})
            state[key] = 0;
        for (int key : keys)
            state[key] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved); }

private:
    BYTE saved[256];
};

IFqShortcutMgr *CreateManager()
{
    IFqShortcutMgr *manager = nullptr;
    // EXPECT, because ASSERT can return only from a void function. Callers therefore check for
    // null themselves.
    EXPECT_EQ(S_OK, Util::Fq::CreateObject(IID_IFqShortcutMgr, IID_IFqShortcutMgr,
                                           reinterpret_cast<void **>(&manager)));
    return manager;
}

std::string Utf8(const std::wstring &text)
{
    // With length -1 the size includes the terminating zero, so "F5" gives 3 and a string of 2
    // characters; the second call writes the zero onto the string's own terminator.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
    return out;
}

// Log lines written while it lives, each split at its tabs.
class CapturedLog {
public:
    CapturedLog()
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test processes running side by side out of each other's folder.
        folder = std::wstring(temp) + L"fq_controls_log_" + std::to_wstring(GetCurrentProcessId());
        JvLog::SetLogDirectory(folder.c_str());
    }
    ~CapturedLog()
    {
        // Logging is turned away from the folder before its files are deleted, and the folder goes
        // last because only an empty one can be removed.
        JvLog::SetLogDirectory(nullptr);
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder + L"\\*.log").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do
                DeleteFileW((folder + L"\\" + found.cFileName).c_str());
            while (FindNextFileW(find, &found));
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    }
    // The texts (last field) of the lines so far, with their level and category.
    std::vector<std::vector<std::string>> Lines()
    {
        // The path is fetched before the log is closed, and the close comes before the read so
        // that the lines are in the file. If nothing was logged and no file exists, the stream
        // fails to open and the result is empty.
        std::wstring path = JvLog::GetLogFilePath().GetString();
        JvLog::Close();
        std::vector<std::vector<std::string>> lines;
        std::ifstream file(path.c_str());
        std::string line;
        while (std::getline(file, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::vector<std::string> fields;
            std::stringstream stream(line);
            std::string field;
            // Two tabs in a row give an empty field, which keeps the later indexes in place; only
            // an empty field at the very end of a line is lost.
            while (std::getline(stream, field, '\t'))
                fields.push_back(field);
            lines.push_back(fields);
        }
        return lines;
    }

private:
    std::wstring folder;
};

} // namespace

TEST(ShortcutText, ParsesToKeyAndLogsWhatIsMalformed)
{
    // The first manager fills the process's key-name table.
    IFqShortcutMgr *manager = CreateManager();
    ASSERT_NE(nullptr, manager);
    const wchar_t *badName = L"快捷键设置错误~!";
    const wchar_t *twoKeys = L"不正常快捷键";
    // The low byte is the virtual key, the high byte the modifiers: Shift 0x01, Ctrl 0x02, Alt
    // 0x04. CTRL+SHIFT+Z is thus 0x0200 + 0x0100 + 0x5A = 0x035A. Malformed text still yields a
    // key: A+B keeps the later one, 0x42, and CTRL+FOO keeps its modifier with key 0.
    struct Case {
        const wchar_t *text;
        WORD key;
        const wchar_t *logged; // the one line the text logs, or none
    } cases[] = {
        {L"ctrl + s", 0x0253, nullptr},
        {L"Ctrl+S", 0x0253, nullptr},
        {L"  CTRL+S ", 0x0253, nullptr},
        {L"ALT+F4", 0x0473, nullptr},
        {L"F5", 0x0074, nullptr},
        {L"f12", 0x007B, nullptr},
        {L"CTRL+SHIFT+Z", 0x035A, nullptr},
        {L"shift+tab", 0x0109, nullptr},
        {L"Alt+x", 0x0458, nullptr},
        {L"ESC", 0x001B, nullptr},
        {L"RETURN", 0x000D, nullptr},
        {L"SPACE", 0x0020, nullptr},
        {L"1", 0x0031, nullptr},
        {L"", 0x0000, nullptr},
        {L"   ", 0x0000, nullptr},
        {L"A+B", 0x0042, twoKeys},
        {L"CTRL+FOO", 0x0200, badName},
        {L"CTRL+", 0x0200, nullptr},
        {L"ENTER", 0x0000, badName},
    };
    for (const Case &c : cases) {
        // A new capture for each text, so the line count belongs to that text alone.
        CapturedLog log;
        EXPECT_EQ(c.key, CFqCoShortcutMgr::ParseShortcutText(c.text)) << Utf8(c.text);
        auto lines = log.Lines();
        if (!c.logged) {
            EXPECT_TRUE(lines.empty()) << Utf8(c.text);
            continue;
        }
        ASSERT_EQ(1u, lines.size()) << Utf8(c.text);
        // Stops the test before the indexes below could run past a short line. Fields 2 and 3 are
        // level and category, field 7 the text.
        ASSERT_GE(lines[0].size(), 8u);
        EXPECT_EQ("2", lines[0][2]);
        EXPECT_EQ("Assert", lines[0][3]);
        EXPECT_EQ(Utf8(c.logged), lines[0][7]) << Utf8(c.text);
    }
    EXPECT_EQ(0, CFqCoShortcutMgr::ParseShortcutText(nullptr));
    manager->Release();
}

TEST(ShortcutMgr, FindsTheKeyWithTheModifierHeldNow)
{
    IFqShortcutMgr *manager = CreateManager();
    ASSERT_NE(nullptr, manager);
    CountedObject save, close, undo, next, fkey;
    // A literal has no BSTR length prefix, so these calls rely on the text being read up to its
    // terminating zero.
    EXPECT_EQ(S_OK, manager->AddShortcut(const_cast<BSTR>(L"ctrl + s"), save.AsControl()));
    EXPECT_EQ(S_OK, manager->AddShortcut(const_cast<BSTR>(L"ALT+X"), close.AsControl()));
    EXPECT_EQ(S_OK, manager->AddShortcut(const_cast<BSTR>(L"CTRL+SHIFT+Z"), undo.AsControl()));
    EXPECT_EQ(S_OK, manager->AddShortcut(const_cast<BSTR>(L"SHIFT+TAB"), next.AsControl()));
    EXPECT_EQ(S_OK, manager->AddShortcut(const_cast<BSTR>(L"F5"), fkey.AsControl()));
    EXPECT_EQ(2u, save.refs) << "the table holds a reference";

    // A lookup uses one modifier at most, with Ctrl ahead of Alt and Shift. Ctrl+Shift with 'Z'
    // therefore searches for 0x025A, while the entry was stored under 0x035A and is not found.
    struct Lookup {
        std::initializer_list<int> held;
        WORD vk;
        CountedObject *found; // null: E_FAIL
    } lookups[] = {
        {{VK_CONTROL}, 'S', &save},
        {{VK_CONTROL, VK_SHIFT}, 'S', &save},  // only Ctrl counts when both are held
        {{VK_CONTROL, VK_MENU}, 'S', &save},   // Ctrl before Alt
        {{}, 'S', nullptr},
        {{VK_SHIFT}, 'S', nullptr},
        {{VK_MENU}, 'X', &close},
        {{VK_CONTROL}, 'X', nullptr},
        {{VK_CONTROL, VK_SHIFT}, 'Z', nullptr}, // two modifiers are stored but never looked up
        {{VK_SHIFT}, VK_TAB, &next},
        {{}, VK_F5, &fkey},
        {{VK_SHIFT}, VK_F5, nullptr},
        {{}, 0x100 | VK_F5, &fkey},            // the high byte of the argument is ignored
    };
    for (const Lookup &lookup : lookups) {
        // Lives for one row only, so the saved key state is back before the next row sets its own.
        HeldKeys keys(lookup.held);
        IFqControl *control = nullptr;
        HRESULT hr = manager->FindShortcut(lookup.vk, &control);
        if (lookup.found) {
            EXPECT_EQ(S_OK, hr) << lookup.vk;
            EXPECT_EQ(lookup.found->AsControl(), control) << lookup.vk;
            if (control)
                control->Release();
        } else {
            EXPECT_EQ(E_FAIL, hr) << lookup.vk;
            EXPECT_EQ(nullptr, control);
        }
    }
    EXPECT_EQ(2u, save.refs) << "each answer came with a reference";
    manager->Release();
    EXPECT_EQ(1u, save.refs) << "the manager's end releases its entries";
    EXPECT_EQ(1u, undo.refs);
}

TEST(ShortcutMgr, ReplacesRemovesAndClears)
{
    IFqShortcutMgr *manager = CreateManager();
    ASSERT_NE(nullptr, manager);
    CountedObject first, second, never;
    // Held to the end of the test, so every lookup below searches for a key with the Ctrl bit,
    // 0x02, in its high byte.
    HeldKeys ctrl({VK_CONTROL});

    // A second control bound to the same key replaces the first.
    manager->AddShortcut(const_cast<BSTR>(L"CTRL+S"), first.AsControl());
    manager->AddShortcut(const_cast<BSTR>(L"Ctrl+s"), second.AsControl());
    // Back to the test's own reference: the replaced entry has let go of its control.
    EXPECT_EQ(1u, first.refs);
    IFqControl *found = nullptr;
    ASSERT_EQ(S_OK, manager->FindShortcut('S', &found));
    EXPECT_EQ(second.AsControl(), found);
    found->Release();

    EXPECT_EQ(E_FAIL, manager->RemoveShortcut(never.AsControl()));
    // Being displaced counts as not bound, the same as never having been added.
    EXPECT_EQ(E_FAIL, manager->RemoveShortcut(first.AsControl()));

    // One key per call, the lowest first.
    manager->AddShortcut(const_cast<BSTR>(L"CTRL+A"), second.AsControl());
    // One reference of its own and one for each of the two keys.
    EXPECT_EQ(3u, second.refs);
    // 'A' is stored as 0x0241 and 'S' as 0x0253, so this call takes 'A' and leaves 'S' for the
    // next.
    EXPECT_EQ(S_OK, manager->RemoveShortcut(second.AsControl()));
    EXPECT_EQ(E_FAIL, manager->FindShortcut('A', &found));
    EXPECT_EQ(S_OK, manager->FindShortcut('S', &found));
    found->Release();
    EXPECT_EQ(S_OK, manager->RemoveShortcut(second.AsControl()));
    EXPECT_EQ(E_FAIL, manager->FindShortcut('S', &found));
    EXPECT_EQ(1u, second.refs);

    // A text that names no key binds key 0.
    manager->AddShortcut(const_cast<BSTR>(L"CTRL+FOO"), first.AsControl());
    // The text was parsed to 0x0200. Looking up 0 with Ctrl still held forms the same value, which
    // is why the entry is found.
    EXPECT_EQ(S_OK, manager->FindShortcut(0, &found));
    EXPECT_EQ(first.AsControl(), found);
    found->Release();

    EXPECT_EQ(S_OK, manager->ClearShortcuts());
    EXPECT_EQ(1u, first.refs);
    EXPECT_EQ(E_FAIL, manager->FindShortcut(0, &found));
    manager->Release();
}
