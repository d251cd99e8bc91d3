// What the COM classes of the animation trees and the hover effects share: the forwarding chains of
// their interfaces (generated forwarders over the element's), the interface map entries below the
// class's own interface, and the members (owner link, implementation).
//
//     class CFqCoStoryboard : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
//                             public atl::CComCoClass<CFqCoStoryboard>,
//                             public FqForwardIFqStoryboard<CFqCoStoryboard,
//                                 FqAnimationElementChain<CFqCoStoryboard, IFqStoryboard, &IID_IFqStoryboard>>,
//                             public CFqProvideClassInfoImpl<FqClass_CFqCoStoryboard> {
//         BEGIN_COM_MAP(CFqCoStoryboard)
//             COM_INTERFACE_ENTRY(IFqStoryboard)
//             FQ_ANIMATION_ELEMENT_ENTRIES(IFqStoryboard)
//         END_COM_MAP()
//         FQ_ANIMATION_COCLASS_BODY(CFqCoStoryboard, CFqStoryboard, IFqStoryboard)
//     };
#pragma once

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "elements/base/FqCoElementT.h"
#include "runtime/FqComClass.h"
#include "FqAnimation.h"
#include "FqAnimationForward.h"
#include "FqTriggerForward.h"

// The element and animation-element methods of an interface Itf of the chain.
template <class T, class Itf, const IID *piid>
using FqAnimationElementChain = FqForwardIFqAnimationElement<T, IFqElementImpl<T, Itf, piid>>;
// ... and the animation's.
template <class T, class Itf, const IID *piid>
using FqAnimationChain = FqForwardIFqAnimation<T, FqAnimationElementChain<T, Itf, piid>>;
// ... and the action's.
template <class T, class Itf, const IID *piid>
using FqActionChain = FqForwardIFqAction<T, FqAnimationElementChain<T, Itf, piid>>;
// The element methods of a trigger or effect interface.
template <class T, class Itf, const IID *piid>
using FqTriggerChain = FqForwardIFqTriggerBase<T, IFqElementImpl<T, Itf, piid>>;

#define FQ_ELEMENT_TAIL_ENTRIES(itf)                                                                          \
    COM_INTERFACE_ENTRY2(IFqElement, itf)                                                                     \
    COM_INTERFACE_ENTRY2(IDispatch, itf)                                                                      \
    COM_INTERFACE_ENTRY(IProvideClassInfo)
#define FQ_ANIMATION_ELEMENT_ENTRIES(itf)                                                                     \
    COM_INTERFACE_ENTRY2(IFqAnimationElement, itf)                                                            \
    FQ_ELEMENT_TAIL_ENTRIES(itf)
#define FQ_ANIMATION_ENTRIES(itf)                                                                             \
    COM_INTERFACE_ENTRY2(IFqAnimation, itf)                                                                   \
    FQ_ANIMATION_ELEMENT_ENTRIES(itf)
#define FQ_TRIGGER_ENTRIES(itf)                                                                               \
    COM_INTERFACE_ENTRY2(IFqTriggerBase, itf)                                                                 \
    FQ_ELEMENT_TAIL_ENTRIES(itf)

#define FQ_ANIMATION_COCLASS_BODY(cls, impl, itf)                                                             \
public:                                                                                                       \
    cls() { m_impl.SetOwner(static_cast<itf *>(this)); }                                                      \
    impl &GetImpl() { return m_impl; }                                                                        \
                                                                                                              \
private:                                                                                                      \
    impl m_impl;
