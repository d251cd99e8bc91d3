#include "mfc/CCmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

BOOL CCmdTarget::DispatchMapMessage(UINT kind, UINT key, UINT nMsg, UINT nCode, UINT nID, WPARAM wParam,
                                    LPARAM lParam, LRESULT* pResult)
{
    LRESULT dummy = 0;
    if (!pResult)
        pResult = &dummy;
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfnDispatch; ++e)
        {
            bool match = false;
            switch (kind)
            {
            case AfxMsgWindow:
            case AfxMsgReflectWindow:
                match = e->nKind == kind && e->nMessage == key;
                if (!match && kind == AfxMsgWindow && key >= 0xC000 && key <= 0xFFFF)
                    match = e->nKind == AfxMsgRegistered && e->pnRegistered && *e->pnRegistered == key;
                break;
            case AfxMsgCommand:
            case AfxMsgNotify:
            case AfxMsgReflectCommand:
            case AfxMsgReflectNotify:
                match = e->nKind == kind && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID;
                break;
            default:
                break;
            }
            if (match && e->pfnDispatch(this, nMsg, wParam, lParam, pResult))
                return TRUE;
        }
        if (map->pfnGetBaseMap == nullptr)
            break;
    }
    return FALSE;
}
