/*
 * Relays Start, Stop and Pause to the storyboards gathered in AddAttached. All three go through
 * ForEachStoryboard, which answers S_OK whatever the storyboards themselves return. Detach empties
 * the set, after which the three calls reach nothing.
 */
#include "CFqUIAction.h"

#include <vector>

CFqUIAction::CFqUIAction() = default;

CFqUIAction::~CFqUIAction() { m_storyboards.clear(); }

HRESULT CFqUIAction::AddAttached(IFqElement *element, IJvData *attachParam)
{
    CFqAnimationElement::AddAttached(element, attachParam);
    if (atl::CComQIPtr<IFqStoryboard> storyboard{element})
        m_storyboards.insert(storyboard);
    return S_OK;
}

HRESULT CFqUIAction::Detach()
{
    HRESULT hr = CFqAction::Detach();
    std::set<atl::CComPtr<IFqStoryboard>, std::less<>> storyboards;
    // The member is empty before the locals release their references, so a release that leads back
    // here sees no storyboards.
    storyboards.swap(m_storyboards);
    return hr;
}

template <class Step> HRESULT CFqUIAction::ForEachStoryboard(Step step)
{
    // A storyboard's first tick may reach code that changes this action: walk a copy.
    std::vector<atl::CComPtr<IFqStoryboard>> storyboards(m_storyboards.begin(), m_storyboards.end());
    // The copy's references also keep each storyboard alive until the walk ends, even when a step
    // empties m_storyboards.
    for (IFqStoryboard *storyboard : storyboards)
        step(storyboard);
    return S_OK;
}

HRESULT CFqUIAction::Start()
{
    return ForEachStoryboard([](IFqStoryboard *storyboard) { storyboard->Play(); });
}

HRESULT CFqUIAction::Stop()
{
    return ForEachStoryboard([](IFqStoryboard *storyboard) { storyboard->Stop(); });
}

HRESULT CFqUIAction::Pause()
{
    return ForEachStoryboard([](IFqStoryboard *storyboard) { storyboard->Pause(); });
}
