/*
 * Gives a group of frames a hover and a selection look by swapping two draws of a frame, the
 * padding draw and the background. AddFrame keeps a frame and puts the shared hook on it; the
 * hook's messages reach OnFrameMessage, which moves the hover and the selection, and SelectFrame
 * moves the selection from code. Take saves a frame's own draws as it puts a look on, and Give
 * puts them back, so a look has to come off before another goes on the same frame.
 */
#include "CFqCoElementSelectLogic.h"

#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "runtime/FqComClass.h"

FQ_COM_CLASS(CFqCoElementSelectLogic, IFqElementSelectLogic);

namespace {

const DWORD kWhite = 0xFFFFFFFF;
const DWORD kSelectedBorder = 0xFFFFE299;
const DWORD kSelectedFill = 0xFFFFF0C2;
const DWORD kHoverBorder = 0xFFB9E6F5;
const DWORD kHoverFill = 0xFFE6F5FF;
const int kRectangleShape = 0;
const int kBorderWidth = 1;

atl::CComPtr<IFqDraw> Brush(DWORD colour)
{
    atl::CComPtr<IFqBrush> brush;
    if (FAILED(Util::Fq::CreateObject(IID_IFqBrush, brush)) || !brush)
        return nullptr;
    brush->put_clrFrom(colour);
    return atl::CComPtr<IFqDraw>(brush);
}

atl::CComPtr<IFqDraw> Outline(IFqDraw *fill, DWORD border)
{
    atl::CComPtr<IFqShape> shape;
    if (FAILED(Util::Fq::CreateObject(IID_IFqShape, shape)) || !shape)
        return nullptr;
    shape->put_shape(kRectangleShape);
    shape->put_fill(fill);
    shape->put_clrBorder(border);
    shape->put_borderWidth(kBorderWidth);
    return atl::CComPtr<IFqDraw>(shape);
}

} // namespace

// The draws are made once and shared by the members; the white brush fills both outlines.
CFqCoElementSelectLogic::CFqCoElementSelectLogic()
{
    // A draw that cannot be made leaves that part of the look out (a null draw clears the frame's).
    atl::CComPtr<IFqDraw> white = Brush(kWhite);
    m_selectedOutline = Outline(white, kSelectedBorder);
    m_selectedBackground = Brush(kSelectedFill);
    m_hoverOutline = Outline(white, kHoverBorder);
    m_hoverBackground = Brush(kHoverFill);
    m_hook.Create(this);
}

CFqCoElementSelectLogic::~CFqCoElementSelectLogic()
{
    // Read before Reset, because DelMsgHook below needs the pointer to tell which hook to take
    // off.
    IFqMsgHook *hook = m_hook.Get(); // borrowed
    m_hook.Reset();
    for (auto &frame : m_frames) {
        atl::CComQIPtr<IFqMsgHookSupporter> hooks(frame);
        if (hooks)
            hooks->DelMsgHook(hook);
    }
    m_frames.clear();
    m_selected = m_hovered = nullptr;
}

bool CFqCoElementSelectLogic::IsMember(IFqFrame *frame) const
{
    // Compares COM identity and not pointer values, so a frame is recognised through whichever of
    // its interface pointers it arrives.
    for (auto &member : m_frames)
        if (atl::IsSameObject(member, frame))
            return true;
    return false;
}

STDMETHODIMP CFqCoElementSelectLogic::AddFrame(IFqFrame *frame)
{
    if (!frame)
        return E_INVALIDARG;
    // Refusing a member keeps the hook from being added to the same frame twice.
    if (IsMember(frame))
        return E_FAIL;
    m_frames.emplace_back(frame);
    atl::CComQIPtr<IFqMsgHookSupporter> hooks(frame);
    // A frame without hook support is still a member: SelectFrame works on it, but the hook brings
    // no messages from it.
    if (hooks)
        hooks->AddMsgHook(m_hook.Get());
    return S_OK;
}

STDMETHODIMP CFqCoElementSelectLogic::SelectFrame(IFqFrame *frame)
{
    if (!frame || !IsMember(frame))
        return E_FAIL;
    IFqFrame *member = nullptr;
    // Finds the pointer that m_frames holds and uses it from here on: m_selected and m_hovered are
    // compared by plain value and rely on the reference kept in m_frames.
    for (auto &known : m_frames)
        if (atl::IsSameObject(known, frame))
            member = known;
    // Comes before Select, which would overwrite m_savedSelected. For the frame already selected,
    // the look comes off and goes on again.
    Deselect();
    if (member == m_hovered)
        Unhover();
    Select(member);
    return S_OK;
}

CFqCoElementSelectLogic::Look CFqCoElementSelectLogic::Take(IFqFrame *frame, IFqDraw *padding, IFqDraw *background)
{
    Look own;
    // The frame's own draws are read before the new ones are put; the other way round, the look
    // itself would be saved.
    frame->get_paddingDraw(&own.padding);
    frame->get_background(&own.background);
    frame->put_paddingDraw(padding);
    frame->put_background(background);
    return own;
}

void CFqCoElementSelectLogic::Give(IFqFrame *frame, const Look &look)
{
    frame->put_paddingDraw(look.padding);
    frame->put_background(look.background);
}

void CFqCoElementSelectLogic::Select(IFqFrame *frame)
{
    if (!frame || frame == m_selected)
        return;
    m_savedSelected = Take(frame, m_selectedOutline, m_selectedBackground);
    m_selected = frame;
    frame->Invalidate(nullptr);
}

void CFqCoElementSelectLogic::Deselect()
{
    if (!m_selected)
        return;
    IFqFrame *frame = m_selected;
    Give(frame, m_savedSelected);
    // Releases the saved draws, since the frame has them back.
    m_savedSelected = Look();
    m_selected = nullptr;
    frame->Invalidate(nullptr);
}

void CFqCoElementSelectLogic::Hover(IFqFrame *frame)
{
    if (!frame || frame == m_hovered)
        return;
    m_savedHover = Take(frame, m_hoverOutline, m_hoverBackground);
    m_hovered = frame;
}

void CFqCoElementSelectLogic::Unhover()
{
    if (!m_hovered)
        return;
    Give(m_hovered, m_savedHover);
    m_savedHover = Look();
    m_hovered = nullptr;
}

void CFqCoElementSelectLogic::OnFrameMessage(IFqFrame *target, tagBaseArg *record)
{
    if (!target || !record)
        return;
    IFqFrame *member = nullptr;
    for (auto &known : m_frames)
        if (atl::IsSameObject(known, target))
            member = known;
    // The selected frame ignores the pointer: entering, leaving or clicking it again changes
    // nothing.
    if (!member || member == m_selected)
        return;
    atl::CComPtr<IFqFrame> hold(member); // the look's calls may reach outside code
    switch (record->dwMsgId) {
    case FQMSG_MOUSEENTER:
        Hover(member);
        break;
    case FQMSG_MOUSELEAVE:
        Unhover();
        break;
    case FQMSG_LCLICK:
        // With A selected and B hovered, a click on B first gives B its own draws back, then A,
        // and only then saves B's draws for the selection. Without Unhover first, Select would
        // save the hover look as B's own.
        Unhover();
        Deselect();
        Select(member);
        break;
    default:
        break;
    }
}
