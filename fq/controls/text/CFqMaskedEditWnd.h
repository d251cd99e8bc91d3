// The native window of the password edit: an edit window whose text is only ever one U+25CF per
// character. Each typed character goes into the password store (CFqPwdStore) at the caret, the native
// control gets the keystroke and its text is masked again at the change. Every other message that
// changes the text either takes the store along (a text set or a selection replaced: its characters go
// into the store, masks into the window; a selection cleared) or is refused (the clipboard, the undo, a
// new buffer; any change of a read-only box but by the program), so the password is always what the
// window counts. The window keeps the caret to itself (Shift never extends a selection), shows no
// context menu, can translate the host's on-screen keyboard through a key map and swallows the key
// messages its owner announced in advance (key stamps).
#pragma once

#include <windows.h>

#include <string>

#include "controls/native/CFqEditWnd.h"
#include "CFqPwdStore.h"

class CFqMaskedEditWnd : public CFqForwardingEditWnd {
public:
    static const WCHAR kMaskChar = 0x25CF;

    CFqMaskedEditWnd();

    BOOL ProcessWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result,
                              DWORD mapId = 0) override;

    CFqPwdStore &Store() { return m_store; }
    const CFqPwdStore &Store() const { return m_store; }
    void SetKeyMap(const BYTE *table) { m_keyMap = table; }
    // The two stamp slots are written in turn.
    void AddKeyStamp(DWORD stamp);
    // A stamp names one injected key press: its low byte is the virtual key, the key down carries the
    // stamp as its message time and the key up the stamp + 1. A stamp of 0 names nothing.
    static bool MatchesStamp(DWORD stamp, DWORD messageTime, WPARAM virtualKey, bool keyUp);

    // The host's on-screen keyboard: backspace deletes at the selection, another character goes in as if
    // typed with the key map in force; the window then shows the store's count and the caret is at the
    // end. FALSE when nothing was added (with limitLength 0 nothing is).
    BOOL InputChar(WCHAR ch, int limitLength);
    // The password becomes count '*' characters.
    void SetPlaceholder(int count);
    void Clear();
    // FALSE, nothing changed, for a malformed text form.
    BOOL SetMaskedText(const std::wstring &text);

private:
    // Each answers TRUE when the message is swallowed.
    BOOL OnKeyDown(WPARAM key);
    BOOL OnKeyUp(WPARAM key);
    BOOL OnChar(WCHAR ch);
    BOOL OnTextChanged();
    void OnSetText(LPCWSTR text);
    void OnReplaceSel(WPARAM canUndo, LPCWSTR text);
    // TRUE when refused.
    BOOL OnClear();
    // Inserts the password characters of the text (control characters left out, no character of two
    // units cut in half) at password position at, as many as room allows; answers how many went in.
    int InsertText(LPCWSTR text, int at, int room);
    // Sets the window text as this window's own change (the store has it already).
    void SetOwnText(const std::wstring &text);
    // The store's side of a typed character: the selection goes, the character comes in at its start.
    // FALSE when the character must not reach the native control.
    BOOL StoreChar(WCHAR ch);
    void DeleteBackward();
    void Selection(int *start, int *end) const;
    int WindowCount() const;
    // What the store may hold: the own limit or the native control's, whichever is lower; 0 for none.
    int StoreLimit() const;
    void SetCaret(int caret);
    // The window text as count masks (count '*' first for texts the change step masks).
    void ShowCount(int count, WCHAR shown);

    CFqPwdStore m_store;
    const BYTE *m_keyMap; // borrowed: the owner's table
    DWORD m_stamps[2];
    int m_nextStamp;
    bool m_stampedDown;
    ULONG_PTR m_extraInfo;
    bool m_refusedHigh; // the first unit of a two-unit character was refused
    int m_ownText;      // non-zero while this window changes the native text itself
};
