// The metadata explain service (process-wide, stateless): one metadata node into a live element tree.
// Each node: create by "iid" (or reuse the element of its "name" in the current environment), declared
// commands into the environment, the config agents' preparation, Lock, AttachTo the "parent" (the
// node's key for the node Explain is given, the element built for its parent node below it),
// ParseAttributes, the "children" (with their command groups), Init, Unlock.
#pragma once

#include <string>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/DispatchImpl.h"

#include "FqProxyLib.h"

class CCoMetadataExplain
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CCoMetadataExplain>,
      public atl::IDispatchImpl<IFqMetadataExplain, &IID_IFqMetadataExplain, &LIBID_FqProxyLib> {
public:
    BEGIN_COM_MAP(CCoMetadataExplain)
        COM_INTERFACE_ENTRY(IFqMetadataExplain)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    // *element null: a new (or reused) element comes back with a reference; non-null: that element is
    // filled and must answer the node's "iid". S_OK or E_FAIL.
    STDMETHOD(Explain)(IJvData *node, IFqElement **element) override;

private:
    // parent: the element the node is built under; null reads it from the node's "parent" (the key a
    // caller of Explain links it by). Children are given theirs, their nodes are not written.
    HRESULT ExplainNode(IJvData *node, IFqElement **element, IFqElement *parent = nullptr);
    void ExplainChildren(IJvData *node, IFqElement *parent);
    void DeclareCommands(IJvData *node);
};
