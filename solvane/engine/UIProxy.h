// The UI proxy: a hidden window that carries a message with a small payload from any thread to the
// UI thread and hands it to the handler class the sender registered.
#pragma once

#include "WorkFlowEngine.h"

#include "mfc/CSyncObject.h"

class CUIInterfaceTypeInterface : public CObject
{
    DECLARE_DYNAMIC(CUIInterfaceTypeInterface)
public:
    virtual BOOL IsValidTarget(void* target) = 0;
    // 100 handled, 101 refused target, 102 bad payload, 103 unknown message.
    virtual int DispatchUIMessage(UINT message, void* target, void* payload) = 0;
};

class CUIProxy : public CWnd
{
public:
    static CUIProxy* GetInstance();

    BOOL RegisterSender(CRuntimeClass* handlerClass, void* sender);
    BOOL SetHandler(void* sender, void* target);
    BOOL Post(UINT message, void* sender, const void* payload, SIZE_T length);
    int GetHandlerObjectCount() const { return int(m_handlersByName.GetCount()); }

    ~CUIProxy() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CUIProxy();
    BOOL CreateProxyWindow();

    CProcessHeapMgr* m_heap;
    CMapStringToPtr m_handlersByName;
    CMapPtrToPtr m_handlerBySender;
    CMapPtrToPtr m_targetBySender;
    CIgnoredMessageLog m_ignored;
};
