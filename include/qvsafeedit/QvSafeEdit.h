// The protected-input module "QvSafeEdit.dat" that the safe password edit loads: its one export
// QvEGetModule hands out a module object, a plain table of operations (no COM base) in this order. The
// module owns the input window and the password; the control places, shows, enables and focuses it and
// asks it for a 16-byte value. Our stand-in is platform/qvsafeedit.
#pragma once

#include <windows.h>

// The record Init takes: 132 bytes, little-endian, filled fresh for every load.
#pragma pack(push, 4)
struct tagQvSafeEditInit {
    DWORD hostWindow;   // the host frame's native window
    DWORD loadLibraryA; // the system's LoadLibraryA
    DWORD sendMessageA; // the system's SendMessageA
    DWORD value5a;      // 5
    DWORD value5b;      // 5
    DWORD value160;     // 160
    DWORD value16;      // 16
    WCHAR maskChar;     // U+25CF
    WORD padding;
    DWORD backColor;  // 0x00D8E9EC
    DWORD frameColor; // 0x00FFFFFF
    LOGFONTW font;    // height 8, FW_NORMAL, GB2312_CHARSET, output precision 6, "Tahoma"
};
#pragma pack(pop)
static_assert(sizeof(tagQvSafeEditInit) == 132, "the module reads 132 bytes");

// Message the control posts to the module's input window for on-screen keyboard input.
const UINT QVSAFEEDIT_INPUT = 0x1402;
const LPARAM QVSAFEEDIT_INPUT_CHAR = 16;      // wParam: the translated byte
const LPARAM QVSAFEEDIT_INPUT_BACKSPACE = 18; // wParam: 8
const int QVSAFEEDIT_VALUE_BYTES = 16;

struct IQvSafeEditModule {
    virtual int STDMETHODCALLTYPE Init(const tagQvSafeEditInit *record) = 0; // negative on failure
    virtual void STDMETHODCALLTYPE Uninit(int reserved) = 0;
    virtual void STDMETHODCALLTYPE Release() = 0; // frees the object
    virtual int STDMETHODCALLTYPE Start() = 0;    // negative on failure
    virtual void STDMETHODCALLTYPE GetValue(BYTE *buffer, int size) = 0;
    virtual void STDMETHODCALLTYPE SetLimitLength(int length) = 0;
    virtual void STDMETHODCALLTYPE SetDisabled(BOOL disabled) = 0;
    virtual HWND STDMETHODCALLTYPE GetHwnd() = 0;
    virtual void STDMETHODCALLTYPE SetFocus() = 0;
    virtual void STDMETHODCALLTYPE TranslateChar(int character, BYTE *translated) = 0;
    virtual void STDMETHODCALLTYPE Unused1() = 0; // never called
    virtual void STDMETHODCALLTYPE Unused2() = 0;
    virtual void STDMETHODCALLTYPE Unused3() = 0;
    virtual void STDMETHODCALLTYPE Option(int value) = 0;
    virtual void STDMETHODCALLTYPE Show(BOOL show) = 0;
    virtual void STDMETHODCALLTYPE Move(int x, int y, int width, int height) = 0;
    virtual void STDMETHODCALLTYPE Action() = 0;

protected:
    ~IQvSafeEditModule() = default;
};

typedef int(WINAPI *QvEGetModuleFn)(IQvSafeEditModule **module);
