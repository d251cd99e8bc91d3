// The UI action: passes Start (as Play), Stop and Pause to the storyboards that are its direct children.
#pragma once

#include <set>

#include "CFqAction.h"

class CFqUIAction : public CFqAction {
public:
    CFqUIAction();
    ~CFqUIAction();

    HRESULT AddAttached(IFqElement *element, IJvData *attachParam) override;
    HRESULT Detach() override;
    HRESULT Start() override;
    HRESULT Stop() override;
    HRESULT Pause() override;

private:
    template <class Step> HRESULT ForEachStoryboard(Step step);

    std::set<atl::CComPtr<IFqStoryboard>, std::less<>> m_storyboards; // by identity
};
