/*
 * Swaps the draw of a frame's padding area as the mouse enters, leaves or presses it. AttachTo
 * takes the frame and hooks its messages; OnFrameMsg picks a draw for each message and Show puts
 * it on the frame. When a leave message comes with the pointer still inside, OnTimer takes over
 * and checks until it is outside. Attaching resets all three draws to the frame's own, so the
 * mouse draws have to be set after it.
 */
#include "CFqPaddingEffect.h"

#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "layout/FqLayoutTimers.h"

CFqPaddingEffect::CFqPaddingEffect()
{
    m_timer.Create(this, &CFqPaddingEffect::OnTimer);
    if (CFqMsgHookFuncSink<CFqPaddingEffect> *hook = m_hook.Create(this))
        hook->BindHandle(&CFqPaddingEffect::OnFrameMsg);
}

CFqPaddingEffect::~CFqPaddingEffect()
{
    // The timer entry goes before the sinks, which refer back to this object and must not outlive
    // it in use.
    FqLayoutTimers().Erase(m_timer, 0);
    m_timer.Clear();
    m_hook.Reset();
    m_normalDraw = m_mouseOnDraw = m_mouseDownDraw = nullptr;
    m_target = nullptr;
}

HRESULT CFqPaddingEffect::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    FqAttributeReader read(node);
    // The frame must be read first: SetFrame overwrites the padding and all three draws, and would
    // undo the attributes read below.
    read.Object(L"frame", [&](IUnknown *frame) { SetFrame(atl::CComQIPtr<IFqFrame>(frame)); });
    read.Rect(L"padding", [&](RECT r) { put_padding(r.left, r.top, r.right, r.bottom); });
    read.Draw(L"normalDraw", this, &CFqPaddingEffect::put_normalDraw);
    read.Draw(L"mouseOnDraw", this, &CFqPaddingEffect::put_mouseOnDraw);
    read.Draw(L"mouseDownDraw", this, &CFqPaddingEffect::put_mouseDownDraw);
    return S_OK;
}

// All three draws start as the frame's present one, so hovering and pressing change nothing until
// other draws are set. A null frame clears only the target and leaves padding and draws as they
// were.
void CFqPaddingEffect::SetFrame(IFqFrame *frame)
{
    m_target = frame;
    if (!m_target)
        return;
    m_target->get_padding(&m_padding);
    atl::CComPtr<IFqDraw> draw;
    m_target->get_paddingDraw(&draw);
    m_normalDraw = m_mouseOnDraw = m_mouseDownDraw = draw;
}

HRESULT CFqPaddingEffect::AttachTo(IFqElement *host, IJvData *metadata)
{
    // A host that is not a frame leaves the target null: no hook is added, and the base class is
    // still attached.
    SetFrame(atl::CComQIPtr<IFqFrame>(host));
    if (atl::CComQIPtr<IFqMsgHookSupporter> hooks{m_target.p})
        hooks->AddMsgHook(m_hook.Get());
    return CFqElement::AttachTo(host, metadata);
}

HRESULT CFqPaddingEffect::Detach()
{
    // Unhooking needs the target, so this comes before the target is given up at the end.
    if (atl::CComQIPtr<IFqMsgHookSupporter> hooks{m_target.p})
        hooks->DelMsgHook(m_hook.Get());
    FqLayoutTimers().Erase(m_timer, kPollTimer);
    m_normalDraw = m_mouseOnDraw = m_mouseDownDraw = nullptr;
    HRESULT hr = CFqElement::Detach();
    atl::CComPtr<IFqFrame> target = std::move(m_target);
    return hr;
}

// The padding is kept even without a target, when the answer is E_FAIL.
HRESULT CFqPaddingEffect::put_padding(int left, int top, int right, int bottom)
{
    m_padding = RECT{left, top, right, bottom};
    if (!m_target)
        return E_FAIL;
    m_target->put_padding(m_padding);
    return S_OK;
}

HRESULT CFqPaddingEffect::get_padding(RECT *padding) { return FqGetValue(m_padding, padding, kNullOutAnswer); }

HRESULT CFqPaddingEffect::put_normalDraw(IFqDraw *draw)
{
    m_normalDraw = draw;
    // The normal draw goes to the frame at once, while the two mouse draws wait for their message.
    if (m_target)
        m_target->put_paddingDraw(draw);
    return S_OK;
}

HRESULT CFqPaddingEffect::get_normalDraw(IFqDraw **draw) { return FqGetObject(m_normalDraw, draw, kNullOutAnswer); }

HRESULT CFqPaddingEffect::put_mouseOnDraw(IFqDraw *draw)
{
    m_mouseOnDraw = draw;
    return S_OK;
}

HRESULT CFqPaddingEffect::get_mouseOnDraw(IFqDraw **draw) { return FqGetObject(m_mouseOnDraw, draw, kNullOutAnswer); }

HRESULT CFqPaddingEffect::put_mouseDownDraw(IFqDraw *draw)
{
    m_mouseDownDraw = draw;
    return S_OK;
}

HRESULT CFqPaddingEffect::get_mouseDownDraw(IFqDraw **draw)
{
    return FqGetObject(m_mouseDownDraw, draw, kNullOutAnswer);
}

void CFqPaddingEffect::Show(IFqDraw *draw)
{
    // A local reference keeps the frame alive if changing its draw leads to a Detach.
    atl::CComPtr<IFqFrame> target(m_target);
    if (!target)
        return;
    target->put_paddingDraw(draw);
    target->Invalidate(nullptr);
}

// Both the rectangle and the cursor are in screen coordinates. PtInRect leaves out the right and
// bottom edges: with a right edge of 100, x of 99 is inside and 100 is not. Any failure counts as
// outside, so the normal draw returns and polling ends.
bool CFqPaddingEffect::PointerInside()
{
    RECT screen = {};
    POINT cursor = {};
    return m_target && SUCCEEDED(m_target->GetScreenRect(&screen)) && GetCursorPos(&cursor) &&
           PtInRect(&screen, cursor);
}

HRESULT CFqPaddingEffect::OnFrameMsg(IFqFrame *, tagBaseArg *record, BOOL *, LRESULT *, BOOL *, BOOL *)
{
    // The target's own messages and those of its children, which bubble through its hook chain.
    if (!record || !m_target)
        return 0;
    // The output arguments are left untouched, so this hook only watches the messages.
    switch (record->dwMsgId) {
    case FQMSG_MOUSEENTER:
        if (m_mouseOnDraw)
            Show(m_mouseOnDraw);
        break;
    case FQMSG_MOUSELEAVE:
        // Moving onto a child also brings a leave message. Showing the normal draw at once would
        // make it flicker, so the poll decides later.
        if (PointerInside())
            FqLayoutTimers().SetInterval(kPollInterval, m_timer, kPollTimer);
        else
            Show(m_normalDraw);
        break;
    case FQMSG_LBUTTONDOWN:
        if (m_mouseDownDraw)
            Show(m_mouseDownDraw);
        break;
    default:
        break;
    }
    return 0;
}

// If the pointer leaves 700 ms after polling began, the tick at 500 still finds it inside and the
// one at 1000 restores the normal draw.
void CFqPaddingEffect::OnTimer(UINT)
{
    if (PointerInside())
        return; // keeps polling
    FqLayoutTimers().Erase(m_timer, kPollTimer);
    Show(m_normalDraw);
}
