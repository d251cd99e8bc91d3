// The hover and selection look of a group of frames: the frame under the pointer gets a blue outline
// and background, the clicked one an orange look and stays selected; each gets its own draws back
// when the look leaves it. Hooks the members' messages.
#pragma once

#include <vector>

#include "atl/ComCoClass.h"
#include "atl/ComObjectRoot.h"
#include "atl/ComPtr.h"
#include "atl/DispatchImpl.h"

#include "runtime/CComSinkPtr.h"
#include "elements/base/FqCoElementT.h"
#include "runtime/CFqRefSink.h"
#include "FqDraw.h"
#include "FqExtensions.h"
#include "FqFrame.h"

template <class Owner>
class CFqSelectHookSink : public CFqDispatchSink<IFqMsgHook, &IID_IFqMsgHook> {
public:
    void SetOwner(Owner *owner) { m_owner = owner; }
    void Unbind() { m_owner = nullptr; }
    STDMETHOD(HandleHookedMsg)(IFqFrame *target, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *) override
    {
        if (m_owner)
            m_owner->OnFrameMessage(target, record);
        return S_OK;
    }
    STDMETHOD(PreviewHookedMsg)(IFqFrame *, tagBaseArg *, BOOL *, LRESULT *, BOOL *, BOOL *) override { return S_OK; }

private:
    Owner *m_owner = nullptr; // borrowed: unbound before the owner goes
};

class CFqCoElementSelectLogic
    : public atl::CComObjectRootEx<atl::CComObjectThreadModel>,
      public atl::CComCoClass<CFqCoElementSelectLogic>,
      public atl::IDispatchImpl<IFqElementSelectLogic, &IID_IFqElementSelectLogic, &LIBID_FqProxyLib>,
      public CFqProvideClassInfoImpl<FqClass_CFqCoElementSelectLogic> {
public:
    BEGIN_COM_MAP(CFqCoElementSelectLogic)
        COM_INTERFACE_ENTRY(IFqElementSelectLogic)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    CFqCoElementSelectLogic();
    ~CFqCoElementSelectLogic();

    // E_INVALIDARG for null, E_FAIL for a member.
    STDMETHOD(AddFrame)(IFqFrame *frame) override;
    // E_FAIL for null or a frame that is no member.
    STDMETHOD(SelectFrame)(IFqFrame *frame) override;

    void OnFrameMessage(IFqFrame *frame, tagBaseArg *record);

private:
    struct Look {
        atl::CComPtr<IFqDraw> padding;
        atl::CComPtr<IFqDraw> background;
    };
    bool IsMember(IFqFrame *frame) const;
    void Select(IFqFrame *frame);
    void Deselect();
    void Hover(IFqFrame *frame);
    void Unhover();
    static Look Take(IFqFrame *frame, IFqDraw *padding, IFqDraw *background);
    static void Give(IFqFrame *frame, const Look &look);

    std::vector<atl::CComPtr<IFqFrame>> m_frames;
    IFqFrame *m_selected = nullptr; // borrowed: a member
    IFqFrame *m_hovered = nullptr;  // borrowed: a member
    atl::CComPtr<IFqDraw> m_selectedOutline, m_selectedBackground, m_hoverOutline, m_hoverBackground;
    Look m_savedSelected, m_savedHover;
    CComSinkPtr<CFqSelectHookSink<CFqCoElementSelectLogic>> m_hook;
};
