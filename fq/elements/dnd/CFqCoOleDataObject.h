// The data object of a framework OLE drag: one moveable global block under the private clipboard
// format "FQ_OLE_DRAG_DROP_FORMAT", owned by the object.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

class CFqCoOleDataObject : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                           public atl::CComCoClass<CFqCoOleDataObject>,
                           public IDataObject {
public:
    BEGIN_COM_MAP(CFqCoOleDataObject)
        COM_INTERFACE_ENTRY(IDataObject)
    END_COM_MAP()

    CFqCoOleDataObject();
    ~CFqCoOleDataObject();

    STDMETHOD(GetData)(FORMATETC *format, STGMEDIUM *medium) override;
    STDMETHOD(GetDataHere)(FORMATETC *format, STGMEDIUM *medium) override;
    STDMETHOD(QueryGetData)(FORMATETC *format) override;
    STDMETHOD(GetCanonicalFormatEtc)(FORMATETC *in, FORMATETC *out) override;
    STDMETHOD(SetData)(FORMATETC *format, STGMEDIUM *medium, BOOL release) override;
    STDMETHOD(EnumFormatEtc)(DWORD direction, IEnumFORMATETC **formats) override;
    STDMETHOD(DAdvise)(FORMATETC *format, DWORD flags, IAdviseSink *sink, DWORD *connection) override;
    STDMETHOD(DUnadvise)(DWORD connection) override;
    STDMETHOD(EnumDAdvise)(IEnumSTATDATA **advises) override;

private:
    UINT m_format;          // the private format's id, taken at construction
    FORMATETC m_storedFormat; // all zero until SetData
    STGMEDIUM m_stored;       // m_stored.hGlobal is owned here
};
