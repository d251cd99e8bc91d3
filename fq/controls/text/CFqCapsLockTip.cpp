/*
 * Shows or hides a bubble tip according to Caps Lock, visibility and focus. Schedule queues a
 * deferred call, OnCall receives it and runs Check, which creates the tip on first need and reuses
 * it until it is detached.
 */
#include "CFqCapsLockTip.h"

#include "fq/FqEventIds.h"
#include "fq/FqObjectApi.h"
#include "FqFloatingWnd.h"
#include "jv/JvString.h"
#include "mirrane/JvTimer.h"
#include "runtime/FqPlatformString.h"

namespace {

const UINT kCheckCall = 1;
// GetKeyboardState reports the toggle in the low bit; the high bit says whether the key is held
// down.
const BYTE kToggled = 0x01;

bool CapsLockOn()
{
    BYTE keys[256] = {};
    return ::GetKeyboardState(keys) && (keys[VK_CAPITAL] & kToggled);
}

} // namespace

CFqCapsLockTip::CFqCapsLockTip(CFqControl *control) : m_control(control), m_focused(false), m_sinks(this)
{
    m_call.Create(this)->Bind(&CFqCapsLockTip::OnCall);
}

CFqCapsLockTip::~CFqCapsLockTip()
{
    Cancel();
    m_call.Reset();
    m_tip = nullptr;
}

void CFqCapsLockTip::Schedule() { JvTimer::SetAsyncCallback(m_call.Get(), kCheckCall); }

void CFqCapsLockTip::Cancel() { JvTimer::EraseAsyncCallback(m_call.Get(), 0); }

int CFqCapsLockTip::OnCall(UINT id)
{
    if (id == kCheckCall)
        Check();
    return 0;
}

void CFqCapsLockTip::Check()
{
    BOOL visible = FALSE;
    m_control->IsVisible(&visible);
    if (!(CapsLockOn() && visible && m_focused)) {
        atl::CComQIPtr<IFqFloatingWnd> floating(m_tip);
        if (floating)
            floating->ShowFloating(FALSE, FALSE);
        return;
    }
    if (!m_tip) {
        atl::CComPtr<IFqBubbleTip> tip;
        if (FAILED(Util::Fq::CreateObject(IID_IFqBubbleTip, tip)) ||
            !tip || FAILED(tip->AttachTo(m_control->GetSelfFrame(), nullptr)))
            return;
        // Stored only after attaching succeeded; until then m_tip stays null and the next check
        // tries again.
        m_tip = tip;
        atl::CComQIPtr<IFqFrame> tipFrame(m_tip);
        m_sinks.Subscribe(tipFrame, FQEVT_DETACHED, &CFqCapsLockTip::OnTipDetached);
    }
    m_tip->put_text(CJvBSTR(LoadPlatformString(L"LoginPanel_CapslockOpen")));
    m_tip->SetArrowPosition(CJvBSTR(L"TOPLEFT"));
    RECT r = {0, 0, 0, 0};
    m_control->GetScreenRect(&r);
    // A control with left 50, top 100 and bottom 130 gives x 44 and y 120.
    const POINT at = ArrowPoint(r);
    m_tip->SetArrowPoint(at.x, at.y);
    m_tip->SetShowState(SW_SHOW);
}

HRESULT CFqCapsLockTip::OnTipDetached(IJvData *)
{
    m_tip = nullptr;
    return S_OK;
}

void CFqCapsLockTip::Release()
{
    Cancel();
    atl::CComPtr<IFqBubbleTip> tip;
    // Empties m_tip before Detach runs, so a detach event raised during that call finds it already
    // null, while the local reference keeps the tip alive.
    tip.Attach(m_tip.Detach());
    if (tip)
        tip->Detach();
}
