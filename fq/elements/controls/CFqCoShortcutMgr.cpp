/*
 * Turns shortcut texts into 16-bit keys and maps each key to one control. AddShortcut builds the
 * key from a text and FindShortcut from a virtual key and the modifiers held at that moment, so
 * both sides must use the same modifier bits. The table owns a reference to each control until its
 * entry is replaced, removed or cleared. The key names are shared by all managers and filled by
 * the constructor, so the static parser knows the long names once a first manager exists.
 */
#include "CFqCoShortcutMgr.h"

#include <string>
#include <utility>

#include "runtime/FqComClass.h"
#include "runtime/FqLog.h"

FQ_COM_CLASS(CFqCoShortcutMgr, IFqShortcutMgr);

namespace {

// Upper-case key names longer than one character. Filled by the first manager and kept for the
// process; read only afterwards.
std::map<std::wstring, WORD> &KeyNames()
{
    static std::map<std::wstring, WORD> names;
    return names;
}

void FillKeyNames()
{
    auto &names = KeyNames();
    if (!names.empty())
        return;
    names[L"CTRL"] = VK_CONTROL;
    names[L"ALT"] = VK_MENU;
    names[L"SHIFT"] = VK_SHIFT;
    names[L"ESC"] = VK_ESCAPE;
    names[L"RETURN"] = VK_RETURN;
    names[L"SPACE"] = VK_SPACE;
    names[L"TAB"] = VK_TAB;
    // The function key codes are consecutive: F5 is VK_F1 + 4.
    for (int i = 1; i <= 12; ++i)
        names[L"F" + std::to_wstring(i)] = static_cast<WORD>(VK_F1 + i - 1);
}

WORD KeyNameToVk(const std::wstring &name)
{
    // For A to Z and 0 to 9 the character code equals the virtual-key code, which is why the text
    // is upper-cased first.
    if (name.size() == 1)
        return name[0];
    if (name.empty())
        return 0;
    auto &names = KeyNames();
    auto found = names.find(name);
    if (found != names.end())
        return found->second;
    LogString(JV_LOG_HERE, 2, L"Assert", L"%s", CJvStringW(L"快捷键设置错误~!"));
    return 0;
}

} // namespace

CFqCoShortcutMgr::CFqCoShortcutMgr()
{
    FillKeyNames();
}

CFqCoShortcutMgr::~CFqCoShortcutMgr()
{
    ClearShortcuts();
}

WORD CFqCoShortcutMgr::ParseShortcutText(LPCWSTR text)
{
    // Trimmed, upper case, every space gone: "ctrl + s" is "CTRL+S".
    std::wstring clean;
    for (LPCWSTR p = text ? text : L""; *p; ++p) {
        if (iswspace(*p))
            continue;
        clean += static_cast<wchar_t>(towupper(*p));
    }
    if (clean.empty())
        return 0;

    WORD modifiers = 0;
    WORD key = 0;
    bool haveKey = false;
    size_t start = 0;
    for (;;) {
        size_t plus = clean.find(L'+', start);
        WORD vk = KeyNameToVk(clean.substr(start, plus == std::wstring::npos ? std::wstring::npos : plus - start));
        if (vk == VK_CONTROL)
            modifiers |= 2;
        else if (vk == VK_MENU)
            modifiers |= 4;
        else if (vk == VK_SHIFT)
            modifiers |= 1;
        else {
            if (haveKey)
                LogString(JV_LOG_HERE, 2, L"Assert", L"%s", CJvStringW(L"不正常快捷键"));
            // With several keys in one text the last one wins.
            key = vk;
            haveKey = true;
        }
        if (plus == std::wstring::npos)
            break;
        start = plus + 1;
    }
    // "Ctrl+S" gives modifiers 2 and key 0x53, so the result is 0x0253.
    return static_cast<WORD>((modifiers << 8) | (key & 0xFF));
}

WORD CFqCoShortcutMgr::CurrentModifier()
{
    if (GetKeyState(VK_CONTROL) < 0)
        return 2;
    if (GetKeyState(VK_MENU) < 0)
        return 4;
    if (GetKeyState(VK_SHIFT) < 0)
        return 1;
    return 0;
}

STDMETHODIMP CFqCoShortcutMgr::AddShortcut(BSTR text, IFqControl *control)
{
    WORD key = ParseShortcutText(text);
    // A key already in the table loses its former control. A null control leaves an entry that
    // FindShortcut reports as not found.
    m_shortcuts[key] = control;
    return S_OK;
}

STDMETHODIMP CFqCoShortcutMgr::RemoveShortcut(IFqControl *control)
{
    for (auto it = m_shortcuts.begin(); it != m_shortcuts.end(); ++it) {
        if (it->second == control) {
            // The reference is moved out so that the release happens after the entry is gone. One
            // call removes one entry, the first in key order.
            atl::CComPtr<IFqControl> removed = std::move(it->second);
            m_shortcuts.erase(it);
            return S_OK;
        }
    }
    return E_FAIL;
}

STDMETHODIMP CFqCoShortcutMgr::FindShortcut(WORD virtualKey, IFqControl **control)
{
    WORD key = static_cast<WORD>((CurrentModifier() << 8) | (virtualKey & 0xFF));
    auto found = m_shortcuts.find(key);
    if (found == m_shortcuts.end() || !found->second)
        return E_FAIL;
    if (!control)
        return E_FAIL;
    return found->second.CopyTo(control);
}

STDMETHODIMP CFqCoShortcutMgr::ClearShortcuts()
{
    // Released after the table is empty: a control's last release may come back here.
    std::map<WORD, atl::CComPtr<IFqControl>> old;
    old.swap(m_shortcuts);
    for (auto &entry : old)
        entry.second = nullptr; // in key order
    return S_OK;
}
