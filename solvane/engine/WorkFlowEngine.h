// The workflow engine: every workflow step is a message posted to one hidden window, so steps run
// one at a time on the UI thread after the current call has unwound.
#pragma once

#include "EngineMfc.h"
#include "IgnoredMessageLog.h"

#include "mfc/CSyncObject.h"
#include "mfc/CWnd.h"

enum
{
    // From here up the engine and the UI proxy take messages as their own; below, the window's.
    WFM_FIRST_PRIVATE = 0x8000,
    WFM_START = 0x8001,
    WFM_NEXT = 0x8002,
    WFM_RESULT = 0x8003,
    WFM_CHILDEXIT = 0x8004,
    WFM_EXIT = 0x8005,
};

// Result codes of the message handlers.
enum
{
    WFR_HANDLED = 100,
    WFR_NOTARGET = 101,
    WFR_BADPAYLOAD = 102,
    WFR_UNKNOWN = 103,
};

class IWorkFlowBase
{
public:
    virtual int Start(int a, int b) = 0;
    virtual int Next(int a, int b) = 0;
    virtual int OnResult(int a, int b) = 0;
    virtual int Exit(int a, int b) = 0;
    virtual int OnChildExit(int a, int b) = 0;

protected:
    ~IWorkFlowBase() {}
};

class IWorkFlowDriverType : public CObject
{
    DECLARE_DYNAMIC(IWorkFlowDriverType)
public:
    virtual BOOL IsValidFlow(IWorkFlowBase* flow) = 0;
    virtual int DispatchWorkFlowMessage(UINT message, IWorkFlowBase* flow, const void* payload) = 0;
};

class CWorkFlowCommonDriver : public IWorkFlowDriverType
{
    DECLARE_DYNCREATE(CWorkFlowCommonDriver)
public:
    BOOL IsValidFlow(IWorkFlowBase* flow) override { return flow != nullptr; }
    int DispatchWorkFlowMessage(UINT message, IWorkFlowBase* flow, const void* payload) override;
};

// Payload copies live in the process's default heap.
class CProcessHeapMgr
{
public:
    CProcessHeapMgr() : m_heap(nullptr) {}
    virtual ~CProcessHeapMgr() {}
    BOOL Init();
    // Every block handed out is recorded (an empty payload gets a one-byte block), so a receiver can
    // tell its own posts from a message that another process posted with an address in it.
    BOOL Alloc(const void* source, SIZE_T length, void** copy);
    // TRUE, with the payload's length, for a block this manager handed out and has not freed; the
    // block stays allocated until Free.
    BOOL IsOwnBlock(const void* p, SIZE_T* length);
    // Frees only a block this manager handed out; anything else is left alone.
    void Free(void* p);

private:
    HANDLE m_heap;
    CCriticalSection m_lock;  // posts come from worker threads
    CMap<void*, void*, SIZE_T, SIZE_T> m_blocks;
};

// TRUE when every byte of the block can be read (and, with write, written) without a fault.
BOOL IsAccessibleBlock(const void* p, SIZE_T length, BOOL write);

// Posts message to wnd with a copy of the payload from heap (a one-byte block for an empty one), which
// the receiver checks with IsOwnBlock and frees. FALSE, nothing left allocated, for a payload that is not readable (and, with write,
// writable), a failed copy or a failed post.
BOOL PostPayloadCopy(HWND wnd, CProcessHeapMgr* heap, UINT message, WPARAM wParam, const void* payload,
                     SIZE_T length, BOOL write);

// The receiving side: TRUE for a block heap handed out (payload is null for an empty one); FALSE for
// anything else, which the receiver neither dispatches nor frees (it counts it, CIgnoredMessageLog).
BOOL TakePostedPayload(CProcessHeapMgr* heap, LPARAM lParam, const void** payload);

// Handler objects shared by class: byName holds one object of each class under its class name and
// owns it. The held one, or a new one of cls; null when cls is not creatable or does not derive from
// base (the class record of Base).
template <class Base>
void* FindOrCreateSharedObject(CMapStringToPtr& byName, CRuntimeClass* cls, CRuntimeClass* base)
{
    if (!cls || !cls->m_lpszClassName)
        return nullptr;
    wchar_t name[31] = {};
    MultiByteToWideChar(CP_ACP, 0, cls->m_lpszClassName, -1, name, 30);
    name[30] = 0;
    void* held = nullptr;
    if (byName.Lookup(name, held))
        return held;
    CObject* object = cls->CreateObject();
    if (!object)
        return nullptr;
    if (!object->IsKindOf(base))
    {
        delete object;
        return nullptr;
    }
    held = static_cast<Base*>(object);
    byName.SetAt(name, held);
    return held;
}

template <class Base>
void DeleteSharedObjects(CMapStringToPtr& byName)
{
    for (POSITION pos = byName.GetStartPosition(); pos;)
    {
        CString name;
        void* held = nullptr;
        byName.GetNextAssoc(pos, name, held);
        delete static_cast<Base*>(held);
    }
    byName.RemoveAll();
}

class CWorkFlowEngine : public CWnd
{
public:
    static CWorkFlowEngine* GetInstance();

    BOOL RegisterWorkFlow(CRuntimeClass* driverClass, IWorkFlowBase* flow);
    BOOL PostWorkFlowMessage(IWorkFlowBase* flow, UINT message, const void* payload, SIZE_T length);
    int GetDriverCount() const { return int(m_driversByName.GetCount()); }

    ~CWorkFlowEngine() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CWorkFlowEngine();
    BOOL CreateEngineWindow();

    CProcessHeapMgr* m_heap;
    CMapStringToPtr m_driversByName;
    CMapPtrToPtr m_driversByFlow;
    CIgnoredMessageLog m_ignored;
};

BOOL PostWorkFlowMessage(IWorkFlowBase* flow, UINT message, const void* payload, SIZE_T length);
// Two integers as the payload of a step.
BOOL PostWorkFlowMessage(IWorkFlowBase* flow, UINT message, int a, int b);
