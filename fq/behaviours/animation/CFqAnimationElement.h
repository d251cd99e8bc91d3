// The composite base of animation trees (triggers' actions, UI actions, storyboards, animations): a set
// of child animation elements and an owner frame, handed to each child at the moment it is added, so a
// tree built from the top (trigger attached to its frame, then action, storyboard, animations) gives
// every animation without a target the trigger's frame.
#pragma once

#include <set>

#include "atl/ComPtr.h"
#include "elements/base/CFqElement.h"
#include "FqAnimation.h"

class CFqAnimationElement : public CFqElement {
public:
    CFqAnimationElement();
    ~CFqAnimationElement();

    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;
    // Lets go of the children and the owner frame too: the tree holds its frame, the frame its trigger.
    HRESULT Detach() override;

    HRESULT SetOwnerFrame(IUnknown *frame);

protected:
    atl::CComPtr<IUnknown> m_ownerFrame;
    // Ordered by identity, no duplicates.
    std::set<atl::CComPtr<IFqAnimationElement>, std::less<>> m_children;
};
