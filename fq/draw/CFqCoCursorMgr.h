// The cursor manager service: cursor names of markup (a frame's "cursor", link and splitter cursors)
// to cursor handles, kept for the life of the process. System cursor names ("arrow", "iBeam", ...,
// matched in any letter case) give the shared system cursors; any other name is a cursor file path.
// Names are stored exactly as passed, and only successful loads are stored.
//
// Window thread only; no lock.
#pragma once

#include <map>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/DispatchImpl.h"
#include "jv/JvString.h"

#include "fq/FqApi.h"
#include "runtime/FqClassTable.h"
#include "FqDraw.h"
#include "FqProxyLib.h"

class CFqCoCursorMgr : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                       public atl::CComCoClass<CFqCoCursorMgr>,
                       public atl::IDispatchImpl<IFqCursorMgr, &IID_IFqCursorMgr, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CFqCoCursorMgr)
        COM_INTERFACE_ENTRY(IFqCursorMgr)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    CFqCoCursorMgr();
    ~CFqCoCursorMgr();

    STDMETHOD(GetCursor)(LPCWSTR name, HCURSOR *cursor) override;
    STDMETHOD(ClearCursors)() override;
    STDMETHOD_(UINT, SystemCursorId)(LPCWSTR name) override;
    STDMETHOD_(HCURSOR, LookupCursor)(LPCWSTR name) override;

    size_t GetStoredCount() const { return m_cursors.size(); }

private:
    struct Stored {
        HCURSOR cursor;
        bool fromFile; // ours to destroy; system cursors are shared
    };
    std::map<CJvStringW, Stored> m_cursors;
};

namespace Util {
namespace Fq {

// The cursor manager service with a reference; FALSE and *out untouched when it cannot be had.
FQ_API BOOL GetCursorMgr(IFqCursorMgr **out);

} // namespace Fq
} // namespace Util
