// The drop source of a framework OLE drag: Escape cancels, releasing the left button drops, and the
// system draws the cursors.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

class CFqCoOleDropSource : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                           public atl::CComCoClass<CFqCoOleDropSource>,
                           public IDropSource {
public:
    BEGIN_COM_MAP(CFqCoOleDropSource)
        COM_INTERFACE_ENTRY(IDropSource)
    END_COM_MAP()

    STDMETHOD(QueryContinueDrag)(BOOL escapePressed, DWORD keyState) override;
    STDMETHOD(GiveFeedback)(DWORD effect) override;
};
