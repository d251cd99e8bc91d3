#include "CFqPressActivation.h"

#include "runtime/FqKeyState.h"

namespace {

int ButtonOf(UINT down)
{
    return down == WM_RBUTTONDOWN ? VK_RBUTTON : VK_LBUTTON;
}

} // namespace

void CFqPressActivation::OnMouseActivate(LPARAM lParam)
{
    const UINT down = HIWORD(lParam);
    m_released = false;
    // The press is already off the queue here, so the thread holds its button.
    m_press = (down == WM_LBUTTONDOWN || down == WM_RBUTTONDOWN) && FqKeyHeld(ButtonOf(down)) ? down : 0;
}

void CFqPressActivation::OnRelease(UINT down)
{
    if (m_press && m_press == down)
        m_released = true;
}

bool CFqPressActivation::TakeReleased(UINT down)
{
    // Still held: the release seen was of an earlier press, this one's is yet to come.
    const bool taken = m_press == down && m_released && !FqKeyHeld(ButtonOf(down));
    m_press = 0;
    m_released = false;
    return taken;
}
