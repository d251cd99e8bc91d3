// The workflow engine: every workflow step is a message posted to one hidden window, so steps run
// one at a time on the UI thread after the current call has unwound.
#pragma once

#include "EngineMfc.h"

#include "mfc/CWnd.h"

enum
{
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
    BOOL Alloc(const void* source, SIZE_T length, void** copy);
    void Free(void* p);

private:
    HANDLE m_heap;
};

// TRUE when every byte of the block can be read (and, with write, written) without a fault.
BOOL IsAccessibleBlock(const void* p, SIZE_T length, BOOL write);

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
};

BOOL PostWorkFlowMessage(IWorkFlowBase* flow, UINT message, const void* payload, SIZE_T length);
// Two integers as the payload of a step.
BOOL PostWorkFlowMessage(IWorkFlowBase* flow, UINT message, int a, int b);
