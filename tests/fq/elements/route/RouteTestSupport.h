// Shared helpers of the route tests: a real popup window element as the root, named frames and
// controls below it, a hook on each that records the frame messages addressed to it, and a route of
// our own (not the window's) whose operations the tests call with screen coordinates.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "elements/route/CFqCoMessageRoute.h"
#include "FqWin.h"
#include "TestDispatchObject.h"

// One frame message as the target frame's hook saw it.
struct SeenMsg {
    std::string frame;
    DWORD id;
    std::vector<DWORD> words; // the whole record, as 32-bit words
    BOOL handledIn;
};

class RouteFixture;

// Records the messages whose target is its own frame; the fixture's react function may answer them.
class RecordingHook : public TestStackDispatch<IFqMsgHook, &IID_IFqMsgHook> {
public:
    RecordingHook(RouteFixture *owner, std::string name, IFqFrame *frame)
        : m_owner(owner), m_name(std::move(name)), m_frame(frame) {}
    virtual ~RecordingHook() = default;
    STDMETHOD(HandleHookedMsg)(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *,
                               BOOL *) override;
    STDMETHOD(PreviewHookedMsg)(IFqFrame *target, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *) override;

    const std::string &Name() const { return m_name; }
    IFqFrame *Frame() const { return m_frame; }

private:
    RouteFixture *m_owner;
    std::string m_name;
    IFqFrame *m_frame; // no reference
};

class RouteFixture {
public:
    // Far from where the other suites aim real input on the shared display.
    static constexpr int kLeft = 940;
    static constexpr int kTop = 620;

    // The window (300 x 200 at kLeft, kTop), hooked as "root", and a route bound to it.
    void MakeWindow();
    void Teardown();

    // A frame (or control) named name at rect inside parent ("root" for the window), hooked.
    IFqFrame *AddFrame(const std::string &name, RECT rect, const std::string &parent = "root");
    IFqControl *AddControl(const std::string &name, RECT rect, const std::string &parent = "root");
    // Takes an element made elsewhere (one reference passed in) into the tree and hooks it.
    void Adopt(const std::string &name, IFqFrame *frame, const std::string &parent = "root");
    IFqFrame *Frame(const std::string &name) { return m_frames[name]; }
    IFqControl *Control(const std::string &name);
    // The frame as the route stores it (IFqElement of the same object).
    IFqElement *Element(const std::string &name);
    // Screen point at (dx, dy) from the frame's top-left corner.
    POINT Pt(const std::string &name, int dx = 1, int dy = 1);

    // Ids seen at the frame's hook (targeted at it), restricted to the given ids when any are given.
    std::vector<DWORD> Ids(const std::string &name, std::initializer_list<DWORD> only = {}) const;
    // Every seen message at the frame with this id.
    std::vector<SeenMsg> Of(const std::string &name, DWORD id) const;
    // Ids of every message any hook saw, at any frame, whatever its target.
    std::vector<std::string> Everything() const;
    void Clear() { seen.clear(); passing.clear(); }

    IFqWin *win = nullptr;
    HWND hwnd = nullptr;
    IFqMessageRoute *route = nullptr;
    CFqCoMessageRoute *impl = nullptr;
    std::vector<SeenMsg> seen;
    // Messages a hook saw while another frame was the target ("frame:id").
    std::vector<std::string> passing;
    // Runs on every message at its target frame, before it is recorded; may answer it.
    std::function<void(const std::string &frame, tagBaseArg *record, BOOL *handled, LRESULT *result)> react;

private:
    friend class RecordingHook;
    std::map<std::string, IFqFrame *> m_frames; // one reference each, "root" included
    unsigned int m_startElements = 0;
    std::vector<std::string> m_order;
    std::map<std::string, RecordingHook *> m_hooks;
};

// A clock the route reads instead of GetTickCount while a test runs.
struct FakeClock {
    static DWORD now;
    static DWORD Read() { return now; }
    static void Install(DWORD start) { now = start; CFqCoMessageRoute::SetTickSource(&FakeClock::Read); }
    static void Remove() { CFqCoMessageRoute::SetTickSource(nullptr); }
};

// A control whose focus window is a native child window of its own (as controls hosting a native
// edit or browser are): wheel messages that nobody handles are forwarded there.
IFqControl *NewHostedControl(HWND hosted);

// A child window of the parent that counts the wheel messages it gets and keeps the last one.
HWND NewWheelCatcher(HWND parent);
struct WheelCatch {
    int count;
    WPARAM wParam;
    LPARAM lParam;
};
extern WheelCatch g_wheelCatch;

// Holds Shift (or Alt) down in the thread's key state for the lifetime of the object.
class HeldKey {
public:
    explicit HeldKey(int vk);
    ~HeldKey();

private:
    BYTE m_saved[256];
};

// A BSTR for the length of a call.
class Bstr {
public:
    explicit Bstr(LPCWSTR text) : m_text(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(m_text); }
    operator BSTR() const { return m_text; }

private:
    BSTR m_text;
};
