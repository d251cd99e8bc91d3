// The COM side of a frame, in the coclass wrapper pattern of FqCoElementT.h: IFqFrameImpl forwards
// IFqElement and IFqFrame of an interface of the chain to the implementation (CFqFrame or a class
// derived from it) through the generated templates; IFqFrameMsgHandlerImpl and IFqCalcSizeSupporterImpl forward the frame's own route
// steps and its padded measuring. Controls and windows build their coclasses from the same templates
// with their own primary interface and implementation class.
#pragma once

#include <type_traits>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"

#include "CFqFrame.h"
#include "elements/base/FqCoElementT.h"
#include "FqFrameForward.h"

// Private: answers the embedded CFqFrame (borrowed) of our frame objects.
extern const GUID kIidFqFrameImpl;

// The parts of a frame family coclass's interface map: the frame chain below the class's own interfaces
// with the supporters every frame has, and the end (class information, the implementation query).
#define FQ_FRAME_COM_CHAIN(itf)                                                                               \
    COM_INTERFACE_ENTRY2(IFqFrame, itf)                                                                       \
    COM_INTERFACE_ENTRY2(IFqElement, itf)                                                                     \
    COM_INTERFACE_ENTRY2(IDispatch, itf)                                                                      \
    COM_INTERFACE_ENTRY(IFqMsgHookSupporter)                                                                  \
    COM_INTERFACE_ENTRY(IFqFrameMsgHandler)                                                                   \
    COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
#define FQ_FRAME_COM_END(cls)                                                                                 \
    COM_INTERFACE_ENTRY(IProvideClassInfo)                                                                    \
    COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &cls::QueryImplementation)

// The members every frame family coclass has: the embedded implementation with its owner link, the
// accessors the templates use, and the private query for the implementation (kIidFqFrameImpl). Written
// first in the class body; what follows it is public.
#define FQ_FRAME_COCLASS_BODY(cls, impl, itf)                                                                 \
public:                                                                                                       \
    cls() { m_impl.SetOwner(static_cast<itf *>(this)); }                                                      \
    impl &GetImpl() { return m_impl; }                                                                        \
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }                             \
    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)                      \
    {                                                                                                         \
        FqIntroduceFaces(static_cast<cls *>(self));                                                           \
        *out = static_cast<CFqFrame *>(&static_cast<cls *>(self)->m_impl);                                    \
        return S_OK;                                                                                          \
    }                                                                                                         \
                                                                                                              \
private:                                                                                                      \
    impl m_impl;                                                                                              \
                                                                                                              \
public:

template <class T, class Itf, const IID *piid>
using IFqFrameImpl = FqForwardIFqFrame<T, IFqElementImpl<T, Itf, piid>>;

template <class T>
class IFqFrameMsgHandlerImpl
    : public atl::IDispatchImpl<IFqFrameMsgHandler, &IID_IFqFrameMsgHandler, &LIBID_FqProxyLib> {
public:
    STDMETHOD(HandleFrameMsg)(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                              BOOL *continueRoute) override
    {
        return static_cast<T *>(this)->GetImpl().HandleFrameMsg(target, record, handled, result, continueRoute);
    }
    // Final: the implementation that knows this interface as its face knows what a call does.
    STDMETHOD(PreviewFrameMsg)(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                               BOOL *continueRoute) override final
    {
        return static_cast<T *>(this)->GetImpl().PreviewFrameMsg(target, record, handled, result, continueRoute);
    }
    void IntroduceToImpl()
    {
        auto &impl = static_cast<T *>(this)->GetImpl();
        using Impl = std::remove_reference_t<decltype(impl)>;
        // An implementation class that declares no PreviewFrameMsg of its own previews as the frame does.
        impl.NoteHandlerFace(this, std::is_same<decltype(&Impl::PreviewFrameMsg), decltype(&CFqFrame::PreviewFrameMsg)>::value);
    }
};

template <class T>
void FqIntroduceHandlerFace(IFqFrameMsgHandlerImpl<T> *face)
{
    face->IntroduceToImpl();
}
inline void FqIntroduceHandlerFace(...) {}

// Tells the implementation and its hook chain which interfaces of the object forward to them.
template <class T>
void FqIntroduceFaces(T *object)
{
    FqIntroduceHookFace(object);
    FqIntroduceHandlerFace(object);
}

template <class T>
class IFqCalcSizeSupporterImpl
    : public atl::IDispatchImpl<IFqCalcSizeSupporter, &IID_IFqCalcSizeSupporter, &LIBID_FqProxyLib> {
public:
    STDMETHOD(CalcSize)(int widthHint, int heightHint, SIZE *size) override
    {
        return static_cast<T *>(this)->GetImpl().CalcSizeWithPadding(widthHint, heightHint, size);
    }
};

class CFqCoFrame : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
                   public atl::CComCoClass<CFqCoFrame>,
                   public CFqScriptableT<IFqFrameImpl<CFqCoFrame, IFqFrame, &IID_IFqFrame>>,
                   public IFqMsgHookSupporterImpl<CFqCoFrame>,
                   public IFqFrameMsgHandlerImpl<CFqCoFrame>,
                   public IFqCalcSizeSupporterImpl<CFqCoFrame>,
                   public CFqProvideClassInfoImpl<FqClass_CFqCoFrame> {
public:
    BEGIN_COM_MAP(CFqCoFrame)
        COM_INTERFACE_ENTRY(IFqFrame)
        COM_INTERFACE_ENTRY(IFqElement)
        COM_INTERFACE_ENTRY2(IDispatch, IFqFrame)
        COM_INTERFACE_ENTRY(IFqMsgHookSupporter)
        COM_INTERFACE_ENTRY(IFqFrameMsgHandler)
        COM_INTERFACE_ENTRY(IFqCalcSizeSupporter)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
        COM_INTERFACE_ENTRY_FUNC(kIidFqFrameImpl, 0, &CFqCoFrame::QueryImplementation)
    END_COM_MAP()

    CFqCoFrame() { m_impl.SetOwner(static_cast<IFqFrame *>(this)); }

    CFqFrame &GetImpl() { return m_impl; }
    CFqMsgHookSupporter &GetMsgHookSupporter() { return m_impl.HookSupporter(); }

    // Answers the embedded implementation for kIidFqFrameImpl, borrowed.
    static HRESULT WINAPI QueryImplementation(void *self, REFIID, void **out, DWORD_PTR)
    {
        FqIntroduceFaces(static_cast<CFqCoFrame *>(self));
        *out = static_cast<CFqFrame *>(&static_cast<CFqCoFrame *>(self)->m_impl);
        return S_OK;
    }

private:
    CFqFrame m_impl;
};
