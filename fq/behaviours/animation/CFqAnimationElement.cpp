/*
 * Holds child animations and passes them the owner frame as they join; SetOwnerFrame does not
 * forward later changes, so the frame must be set first.
 */
#include "CFqAnimationElement.h"

CFqAnimationElement::CFqAnimationElement() = default;

CFqAnimationElement::~CFqAnimationElement()
{
    m_children.clear();
    m_ownerFrame = nullptr;
}

HRESULT CFqAnimationElement::AddAttached(IFqElement *element, IJvData *attachParam)
{
    if (atl::CComQIPtr<IFqAnimationElement> child{element}) {
        m_children.insert(child);
        child->SetOwnerFrame(m_ownerFrame);
    }
    return CFqElement::AddAttached(element, attachParam);
}

HRESULT CFqAnimationElement::Detach()
{
    HRESULT hr = CFqElement::Detach();
    std::set<atl::CComPtr<IFqAnimationElement>, std::less<>> children;
    // The members are emptied before the references go, so code run by a release finds no
    // children.
    children.swap(m_children);
    atl::CComPtr<IUnknown> frame = std::move(m_ownerFrame);
    return hr;
}

HRESULT CFqAnimationElement::SetOwnerFrame(IUnknown *frame)
{
    m_ownerFrame = frame;
    return S_OK;
}
