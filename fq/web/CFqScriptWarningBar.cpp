/*
 * Shows a warning strip along the bottom of an element for a limited time and reports the area
 * left above it through a resize callback. Setters that run before the strip exists store their
 * values; the first Show builds the strip, hands those values to its parts and starts the hide
 * timer. The timer and the close button both end in Hide, and Show and Hide both go through Place
 * to report the new area. LetGo takes the strip apart.
 */
#include "CFqScriptWarningBar.h"

#include "atl/ComBSTR.h"
#include "fq/FqEventIds.h"
#include "fq/FqFileApi.h"
#include "fq/FqObjectApi.h"
#include "mirrane/JvTimer.h"
#include "FqDraw.h"

namespace {

// Yields null if creating or attaching fails, so callers test only the pointer and never see a
// half-attached element.
template <class Q>
atl::CComPtr<Q> MadeFrom(REFGUID key, IFqFrame *parent)
{
    atl::CComPtr<Q> made;
    if (FAILED(Util::Fq::CreateObject(key, made)) || !made || FAILED(made->AttachTo(parent, nullptr)))
        return atl::CComPtr<Q>();
    return made;
}

} // namespace

CFqScriptWarningBar::CFqScriptWarningBar() : m_background(kDefaultBackground), m_events(this)
{
    m_timer.Create(this, &CFqScriptWarningBar::OnTimer);
}

// The timer sink was created with a pointer to this object, so its timers are erased before the
// members go away.
CFqScriptWarningBar::~CFqScriptWarningBar()
{
    JvTimer::EraseTimerCallback(m_timer, 0);
    m_timer.Clear();
}

void CFqScriptWarningBar::LetGo()
{
    JvTimer::EraseTimerCallback(m_timer, 0);
    // With the callback gone, Place returns early and no further area is reported during teardown.
    m_resize = nullptr;
    // The strip and its parts hold each other until the strip is uninitialised.
    if (m_bar)
        m_bar->Uninit();
    m_icon = nullptr;
    m_tip = nullptr;
    m_close = nullptr;
    m_bar = nullptr;
}

// A missing strip or a failed query counts as not visible, so Place then reports the full height.
bool CFqScriptWarningBar::Visible() const
{
    BOOL hidden = TRUE;
    return m_bar && SUCCEEDED(m_bar->get_hidden(&hidden)) && !hidden;
}

// Only the strip itself decides the result: a part that could not be made stays null and the strip
// is shown without it.
HRESULT CFqScriptWarningBar::Build(IFqFrame *element)
{
    element->Lock();
    m_bar = MadeFrom<IFqFrame>(IID_IFqFrame, element);
    if (m_bar) {
        m_bar->Lock();
        SIZE size = {0, kHeight};
        m_bar->put_size(size);
        m_bar->put_anchor(atl::CComBSTR(L"BOTTOMLEFT,RIGHT"));
        m_bar->put_colorizeBackground(FALSE);
        if ((m_icon = MadeFrom<IFqImageStatic>(IID_IFqImageStatic, m_bar))) {
            m_icon->put_anchor(atl::CComBSTR(L"LEFTCENTER"));
            RECT margin = {4, 0, 0, 0};
            m_icon->put_margin(margin);
            SIZE iconSize = {16, 16};
            m_icon->put_size(iconSize);
        }
        if ((m_close = MadeFrom<IFqButton>(IID_IFqButton, m_bar))) {
            m_close->put_anchor(atl::CComBSTR(L"RIGHTCENTER"));
            RECT margin = {0, 0, 5, 0};
            m_close->put_margin(margin);
            m_close->put_autoWidth(TRUE);
            m_close->put_autoHeight(TRUE);
            m_close->put_colorizeBackground(FALSE);
            m_events.Subscribe(m_close, FQEVT_COMMAND, &CFqScriptWarningBar::OnCloseClicked);
        }
        if ((m_tip = MadeFrom<IFqStatic>(IID_IFqStatic, m_bar))) {
            m_tip->put_anchor(atl::CComBSTR(L"TOPLEFT,RIGHT"));
            m_tip->put_autoHeight(TRUE);
            // The left margin clears the icon: its 4 margin plus 16 width ends at 20, which leaves
            // a gap of 3.
            RECT margin = {23, 2, 21, 2};
            m_tip->put_margin(margin);
            m_tip->put_endEllipsis(TRUE);
        }
        m_bar->Unlock();
    }
    element->Unlock();
    return m_bar ? S_OK : E_FAIL;
}

template <class Part>
void CFqScriptWarningBar::ApplyOrKeep(Part *part, HRESULT (STDMETHODCALLTYPE Part::*setter)(BSTR), Pending &pending,
                                      BSTR value)
{
    pending = Pending();
    if (part) {
        (part->*setter)(value);
        return;
    }
    // Null is kept as empty text but still marked as given, so it satisfies the check in Show. A
    // later call replaces an earlier value.
    pending.value = value ? value : L"";
    pending.given = true;
}

template <class Part>
void CFqScriptWarningBar::ApplyPending(Part *part, HRESULT (STDMETHODCALLTYPE Part::*setter)(BSTR), Pending &pending)
{
    if (pending.given && part)
        (part->*setter)(atl::CComBSTR(pending.value));
    // Cleared even when the part is null, so a value is handed over at most once.
    pending = Pending();
}

void CFqScriptWarningBar::ApplyPending()
{
    ApplyPending<IFqImageStatic>(m_icon, &IFqImageStatic::put_file, m_pendingIcon);
    ApplyPending<IFqElement>(m_close, &IFqElement::put_config, m_pendingCloseConfig);
    ApplyPending<IFqStatic>(m_tip, &IFqStatic::put_text, m_pendingTip);
}

void CFqScriptWarningBar::Show(IFqFrame *element, ResizeCallback resize)
{
    m_resize = std::move(resize);
    if (!element)
        return;
    // The first Show needs a close button config and a tip text; without both nothing is built.
    // The icon is optional. An existing strip skips this check.
    if (!m_bar && (!m_pendingCloseConfig.given || !m_pendingTip.given || FAILED(Build(element))))
        return;
    m_bar->Lock();
    atl::CComPtr<IFqBrush> brush;
    if (SUCCEEDED(Util::Fq::CreateObject(IID_IFqBrush, brush)) && brush) {
        // The colour is read on each Show, so a change made while the strip is visible appears the
        // next time it is shown.
        brush->put_clrFrom(m_background);
        m_bar->put_background(brush);
    }
    ApplyPending();
    m_bar->Unlock();
    m_bar->put_hidden(FALSE);
    // Must follow put_hidden, because Place asks Visible whether to subtract the strip's height.
    Place();
    JvTimer::SetTimeout(kShowMs, m_timer, kHideTimer);
}

void CFqScriptWarningBar::Hide()
{
    if (!m_bar)
        return;
    m_bar->put_hidden(TRUE);
    Place();
}

// Reports the element's area in window coordinates, less the strip while it shows. A given newSize
// replaces the element's current size. False means nothing was reported.
bool CFqScriptWarningBar::Place(const SIZE *newSize)
{
    if (!m_bar || !m_resize)
        return false;
    atl::CComPtr<IFqFrame> element;
    if (FAILED(element.KeepIfSucceeded(m_bar->GetParent(&element.p))) || !element)
        return false;
    POINT location = {};
    element->get_location(&location);
    Util::Fq::FramePoint2WindowPoint(element, location);
    SIZE size = {};
    if (newSize)
        size = *newSize;
    else
        element->get_size(&size);
    // For an element at y 40 with height 600, bottom is 640 with the strip hidden and 640 -
    // kHeight with it shown.
    const int bottom = location.y + size.cy - (Visible() ? kHeight : 0);
    m_resize({location.x, location.y, location.x + size.cx, bottom});
    return true;
}

void CFqScriptWarningBar::OnTimer(UINT timerId)
{
    if (timerId == kHideTimer)
        Hide();
}

HRESULT CFqScriptWarningBar::OnCloseClicked(IJvData *)
{
    Hide();
    return S_OK;
}

HRESULT CFqScriptWarningBar::put_scriptWarningIcon(BSTR path)
{
    ApplyOrKeep<IFqImageStatic>(m_icon, &IFqImageStatic::put_file, m_pendingIcon, path);
    return S_OK;
}

HRESULT CFqScriptWarningBar::put_closebtnConfig(BSTR name)
{
    ApplyOrKeep<IFqElement>(m_close, &IFqElement::put_config, m_pendingCloseConfig, name);
    return S_OK;
}

HRESULT CFqScriptWarningBar::put_scriptWarningTips(BSTR text)
{
    ApplyOrKeep<IFqStatic>(m_tip, &IFqStatic::put_text, m_pendingTip, text);
    return S_OK;
}

HRESULT CFqScriptWarningBar::put_scriptWarningBkg(DWORD color)
{
    m_background = color;
    return S_OK;
}
