// Shared helpers of the frame tests: making frames, a hook that records what it sees, a test window.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "elements/frames/CFqCoFrame.h"
#include "elements/frames/CFqFrame.h"
#include "fq/FqFrameApi.h"
#include "fq/FqFrameMsg.h"

// A new frame (one reference).
IFqFrame *NewFrame(RECT rect = {0, 0, 100, 100});
CFqFrame *Impl(IFqFrame *frame);

struct SeenMsg {
    IFqFrame *at;   // the frame whose step saw it
    DWORD id;
    bool preview;
    bool hook;      // hook (true) or the frame's handler (false)
};

// A message hook that logs every step into a shared log; can stop the route or keep the handler out
// for one message id.
class RecordingHook : public IFqMsgHook {
public:
    RecordingHook(IFqFrame *at, std::vector<SeenMsg> *log) : m_ref(1), m_at(at), m_log(log) {}
    virtual ~RecordingHook() {}
    DWORD stopId = 0;      // clears continue when seen (handle step)
    DWORD stopPreviewId = 0;
    DWORD passOffId = 0;   // clears pass on when seen (handle step)
    std::function<void(tagBaseArg *)> during; // runs at every handle step, after the log entry
    STDMETHOD(QueryInterface)(REFIID iid, void **out) override;
    STDMETHOD_(ULONG, AddRef)() override { return ++m_ref; }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG r = --m_ref;
        if (!r)
            delete this;
        return r;
    }
    STDMETHOD(GetTypeInfoCount)(UINT *) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(HandleHookedMsg)(IFqFrame *, tagBaseArg *record, BOOL *, LRESULT *, BOOL *cont, BOOL *passOn) override;
    STDMETHOD(PreviewHookedMsg)(IFqFrame *, tagBaseArg *record, BOOL *, LRESULT *, BOOL *cont, BOOL *passOn) override;

private:
    ULONG m_ref;
    IFqFrame *m_at;
    std::vector<SeenMsg> *m_log;
};

// Ids of every message the frame's hooks saw at its own handle step when it was the target.
std::vector<DWORD> TargetIds(const std::vector<SeenMsg> &log, IFqFrame *frame);

// A frame that answers the window interface id and a real native window (for GetHwnd tests). Only
// its IFqFrame methods exist: keep it away from code that calls IFqWin methods (painting decisions,
// window regions).
IFqFrame *NewWindowFrame(HWND hwnd, RECT rect);
// Gives a frame of NewWindowFrame another native window.
void SetWindowFrameHwnd(IFqFrame *frame, HWND hwnd);
HWND CreateTestWindow(int width, int height);
