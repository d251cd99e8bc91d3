// Our stand-in for the protected-input module "QvSafeEdit.dat": a module object over one input window
// of its own, a child of the host window, that keeps what is typed into it (wiped whenever it changes
// and at the end) and answers the MD5 of its GBK form as the 16-byte value. Its translation of
// on-screen keyboard characters swaps the case of letters. What the control passed to it is kept for
// the tests (QvEGetTestState). The build makes a second copy that fails Start, for the tests of a
// module that cannot start.
#pragma once

#include <windows.h>

#include <string>

#include "qvsafeedit/QvSafeEdit.h"

// What the control did to the modules of this process, for the tests.
struct tagQvSafeEditTestState
{
    int liveObjects;
    int initCalls;
    tagQvSafeEditInit lastInit;
    int lastLimit;
    int lastDisabled;
    int lastShow;
    RECT lastMove;
    int focusCalls;
    int lastOption;
    int actionCalls;
    int inputMessages;
    WPARAM lastInputWParam;
    LPARAM lastInputLParam;
};

class CQvSafeEditStandIn final : public IQvSafeEditModule
{
public:
    CQvSafeEditStandIn();

    int STDMETHODCALLTYPE Init(const tagQvSafeEditInit* record) override;
    void STDMETHODCALLTYPE Uninit(int reserved) override;
    void STDMETHODCALLTYPE Release() override;
    int STDMETHODCALLTYPE Start() override;
    void STDMETHODCALLTYPE GetValue(BYTE* buffer, int size) override;
    void STDMETHODCALLTYPE SetLimitLength(int length) override;
    void STDMETHODCALLTYPE SetDisabled(BOOL disabled) override;
    HWND STDMETHODCALLTYPE GetHwnd() override { return m_hwnd; }
    void STDMETHODCALLTYPE SetFocus() override;
    void STDMETHODCALLTYPE TranslateChar(int character, BYTE* translated) override;
    void STDMETHODCALLTYPE Unused1() override {}
    void STDMETHODCALLTYPE Unused2() override {}
    void STDMETHODCALLTYPE Unused3() override {}
    void STDMETHODCALLTYPE Option(int value) override;
    void STDMETHODCALLTYPE Show(BOOL show) override;
    void STDMETHODCALLTYPE Move(int x, int y, int width, int height) override;
    void STDMETHODCALLTYPE Action() override;

    static tagQvSafeEditTestState& TestState();
    static void UnregisterWindowClass(HINSTANCE instance);

private:
    ~CQvSafeEditStandIn();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Add(WCHAR ch);
    void RemoveLast();
    void Wipe();
    void Paint();

    HWND m_host;
    HWND m_hwnd;
    HFONT m_font;
    COLORREF m_backColor;
    int m_limit;
    std::wstring m_text;
};
