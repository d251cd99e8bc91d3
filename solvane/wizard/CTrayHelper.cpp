/*
 * Keeps one shell record, m_nid, and changes the notification icon by filling the fields for a
 * request, flagging them in uFlags and calling Send. AddIcon must come first, since the setters
 * refuse while m_active is 0; m_notAdded tells separately whether the shell has accepted the icon.
 * Repeated balloons and the animation run on timers of the owner window, whose ticks come back
 * through OnTimer, while clicks and balloon events come back through OnNotifyMsgCallBack. Both end
 * up in the same setters.
 */
#include "CTrayHelper.h"

#include "EngineLog.h"
#include "WizardConstants.h"

#define TRAYLOG(...) LogWrite(JV_LOG_HERE, WIZARD_LOG_LEVEL, WIZARD_TRAY_LOG_MODULE, __VA_ARGS__)

namespace {

// Copies at most maxChars characters and no more than dest can hold with its terminator; null
// gives an empty string. A balloon text of 300 characters keeps its first 255.
void CopyCut(wchar_t* dest, size_t destChars, LPCWSTR text, size_t maxChars)
{
    size_t n = 0;
    if (text)
        while (n < maxChars && n + 1 < destChars && text[n])
        {
            dest[n] = text[n];
            ++n;
        }
    dest[n] = 0;
}

}  // namespace

CTrayHelper::CTrayHelper()
    : m_active(0), m_shellV5(1), m_notAdded(1), m_nid(), m_owner(nullptr), m_rememberBalloon(0),
      m_rememberTimeout(0), m_repeating(0), m_repeatInterval(0), m_repeatTimeout(0), m_animating(0),
      m_frameInterval(0), m_currentFrame(0), m_pfnNotify(::Shell_NotifyIconW)
{
}

CTrayHelper::~CTrayHelper()
{
    RemoveIcon();
}

void CTrayHelper::InitRecord()
{
    // Wipes the icon, tip and balloon texts of earlier requests too, so callers set uFlags and
    // their own fields after this.
    memset(&m_nid, 0, sizeof(m_nid));
    m_nid.cbSize = NOTIFYICON_RECORD_SIZE;
    m_nid.hWnd = m_owner;
    m_nid.uID = TRAY_ICON_ID;
    m_nid.uCallbackMessage = WM_TRAYHELPER_CALLBACK;
}

void CTrayHelper::Send()
{
    // A refused NIM_ADD leaves m_notAdded at 1, so the next setter tries to add again. The shell's
    // answer is not passed on: a setter's 1 means that the request was made.
    if (m_notAdded)
    {
        if (m_pfnNotify(NIM_ADD, &m_nid))
            m_notAdded = 0;
    }
    else
    {
        m_pfnNotify(NIM_MODIFY, &m_nid);
    }
}

void CTrayHelper::AddIcon(HWND owner, HICON icon)
{
    // The old icon goes first, while m_owner and m_nid still describe it. With an invalid owner
    // the helper then stays inactive.
    RemoveIcon();
    if (!owner || !::IsWindow(owner))
        return;
    m_owner = owner;
    m_rememberBalloon = 0;
    m_rememberTimeout = 0;
    m_rememberTitle.Empty();
    m_rememberText.Empty();
    m_repeating = 0;
    m_repeatInterval = 0;
    m_repeatTimeout = 0;
    m_repeatTitle.Empty();
    m_repeatText.Empty();
    m_animating = 0;
    m_frames.RemoveAll();
    m_frameInterval = 0;
    m_currentFrame = 0;
    memset(&m_nid, 0, sizeof(m_nid));
    // Must be set before SetIcon, which does nothing while inactive. With a null icon the helper
    // is active but nothing has been added yet.
    m_active = 1;
    m_notAdded = 1;
    SetIcon(icon);
}

void CTrayHelper::RemoveIcon()
{
    if (!m_active)
        return;
    m_active = 0;
    if (m_notAdded)
        return;
    // The shell finds the icon by the hWnd and uID in the record.
    m_pfnNotify(NIM_DELETE, &m_nid);
    m_notAdded = 1;
    if (m_repeating)
        ::KillTimer(m_owner, TIMER_REPEAT_BALLOON);
    if (m_animating)
        ::KillTimer(m_owner, TIMER_ANIMATE);
}

int CTrayHelper::SetIcon(HICON icon)
{
    if (!m_active || !icon)
        return 0;
    if (m_notAdded)
    {
        InitRecord();
        // The callback message is sent with the add alone; a later NIM_MODIFY changes just the
        // flagged fields, so the shell keeps it.
        m_nid.uFlags = NIF_ICON | NIF_MESSAGE;
    }
    else
    {
        m_nid.uFlags = NIF_ICON;
    }
    m_nid.hIcon = icon;
    Send();
    return 1;
}

int CTrayHelper::SetTipText(LPCWSTR text)
{
    if (!m_active)
        return 0;
    if (m_notAdded)
    {
        InitRecord();
        m_nid.uFlags = NIF_TIP | NIF_MESSAGE;
    }
    else
    {
        m_nid.uFlags = NIF_TIP;
    }
    CopyCut(m_nid.szTip, ARRAYSIZE(m_nid.szTip), text, TIP_MAX_CHARS);
    Send();
    return 1;
}

int CTrayHelper::ShowBallonTips(UINT timeout, LPCWSTR title, LPCWSTR text, int remember)
{
    if (!m_active)
        return 0;
    if (m_notAdded)
    {
        InitRecord();
        TRAYLOG(L"ShowBallonTips.m_nid.uCallbackMessage = WM_TRAYHELPER_CALLBACK");
        m_nid.uFlags = NIF_INFO | NIF_MESSAGE;
    }
    else
    {
        m_nid.uFlags = NIF_INFO;
    }
    CopyCut(m_nid.szInfoTitle, ARRAYSIZE(m_nid.szInfoTitle), title, BALLOON_TITLE_MAX_CHARS);
    CopyCut(m_nid.szInfo, ARRAYSIZE(m_nid.szInfo), text, BALLOON_TEXT_MAX_CHARS);
    m_nid.uTimeout = timeout;
    // Every new balloon drops the remembered one, so a balloon shown with remember 0 also stops an
    // earlier one from coming back on its timeout.
    m_rememberBalloon = 0;
    if (remember)
    {
        // Copies first: title and text may be the remembered strings themselves.
        const CString keepTitle(title ? title : L"");
        const CString keepText(text ? text : L"");
        m_rememberBalloon = 1;
        m_rememberTimeout = timeout;
        m_rememberTitle = keepTitle;
        m_rememberText = keepText;
    }
    Send();
    return 1;
}

int CTrayHelper::RepeatBallonTips(UINT interval, UINT timeout, LPCWSTR title, LPCWSTR text)
{
    // A balloon may not be repeated faster than it times out: interval 10000 with timeout 5000 is
    // accepted, 3000 with 5000 is refused, and equal values pass.
    if (!m_active || interval < timeout)
        return 0;
    if (m_repeating)
        ::KillTimer(m_owner, TIMER_REPEAT_BALLOON);
    // Copied before the members change, as the arguments may point into m_repeatTitle or
    // m_repeatText.
    const CString keepTitle(title ? title : L"");
    const CString keepText(text ? text : L"");
    // The first balloon appears at once; the timer brings the later ones. It is not remembered, so
    // a timeout does not show it in between.
    if (!ShowBallonTips(timeout, keepTitle.GetString(), keepText.GetString(), 0))
        return 0;
    m_repeatInterval = interval;
    m_repeatTimeout = timeout;
    m_repeatTitle = keepTitle;
    m_repeatText = keepText;
    m_repeating = 1;
    ::SetTimer(m_owner, TIMER_REPEAT_BALLOON, interval, nullptr);
    return 1;
}

void CTrayHelper::StopRepeatBallonTips()
{
    if (!m_active || !m_repeating)
        return;
    ::KillTimer(m_owner, TIMER_REPEAT_BALLOON);
    m_repeating = 0;
}

int CTrayHelper::Animate(const CArray<HICON, HICON>& frames, UINT interval)
{
    if (!m_active || frames.GetSize() == 0)
        return 0;
    if (m_animating)
    {
        ::KillTimer(m_owner, TIMER_ANIMATE);
        m_frames.RemoveAll();
    }
    // The first frame is shown right away, so the first tick moves on to frame 1.
    if (!SetIcon(frames.GetAt(0)))
        return 0;
    m_animating = 1;
    m_frameInterval = interval;
    m_frames.RemoveAll();
    // Just the handles are copied: the icons must stay alive for as long as the animation runs.
    for (INT_PTR i = 0; i < frames.GetSize(); ++i)
        m_frames.Add(frames.GetAt(i));
    ::SetTimer(m_owner, TIMER_ANIMATE, interval, nullptr);
    m_currentFrame = 0;
    return 1;
}

void CTrayHelper::StopAnimate(HICON finalIcon)
{
    // Without a final icon the call is ignored and the animation goes on.
    if (!m_active || !finalIcon || !m_animating)
        return;
    m_animating = 0;
    ::KillTimer(m_owner, TIMER_ANIMATE);
    SetIcon(finalIcon);
}

int CTrayHelper::OnTimer(UINT_PTR id)
{
    if (id == TIMER_REPEAT_BALLOON)
    {
        // KillTimer does not remove a WM_TIMER already in the queue, so a late tick is dropped
        // here. Returning 0 tells the owner that the tick was not used.
        if (!m_repeating)
            return 0;
        const CString title = m_repeatTitle;
        const CString text = m_repeatText;
        ShowBallonTips(m_repeatTimeout, title.GetString(), text.GetString(), 0);
        return 1;
    }
    if (id == TIMER_ANIMATE)
    {
        if (!m_animating)
            return 0;
        ++m_currentFrame;
        const UINT count = UINT(m_frames.GetSize());
        if (count == 0 || m_currentFrame > count)
            return 0;
        // Wraps after the last frame: with 3 frames the index runs 1, 2, then 3 % 3 = 0.
        m_currentFrame %= count;
        SetIcon(m_frames.GetAt(INT_PTR(m_currentFrame)));
        return 1;
    }
    return 0;
}

int CTrayHelper::OnNotifyMsgCallBack(WPARAM wParam, LPARAM lParam)
{
    TRAYLOG(L"CTrayHelper::OnNotifyMsgCallBack:lparam_%lu", static_cast<unsigned long>(lParam));
    if (wParam != TRAY_ICON_ID)
        return 0;
    // wParam carries the icon's id and lParam the mouse or balloon message.
    switch (UINT(lParam))
    {
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        // A click on the icon counts as having noticed the balloon: it ends both the repeating and
        // the remembered one.
        if (m_repeating)
        {
            ::KillTimer(m_owner, TIMER_REPEAT_BALLOON);
            m_repeating = 0;
        }
        m_rememberBalloon = 0;
        break;
    case TRAY_NIN_BALLOONSHOW:
        TRAYLOG(L"CTrayHelper::OnNotifyMsgCallBack:case TTNIN_BALLOONSHOW:");
        break;
    case TRAY_NIN_BALLOONTIMEOUT:
        if (m_rememberBalloon)
        {
            const CString title = m_rememberTitle;
            const CString text = m_rememberText;
            // Passing remember as 1 stores the balloon again, so it returns after each timeout
            // until a click or another balloon replaces it. The local copies keep the texts valid
            // while the members are rewritten.
            ShowBallonTips(m_rememberTimeout, title.GetString(), text.GetString(), 1);
        }
        break;
    case TRAY_NIN_BALLOONUSERCLICK:
        TRAYLOG(L"CTrayHelper::OnNotifyMsgCallBack:case TTNIN_BALLOONUSERCLICK:");
        m_rememberBalloon = 0;
        if (m_repeating)
        {
            ::KillTimer(m_owner, TIMER_REPEAT_BALLOON);
            m_repeating = 0;
        }
        break;
    default:
        break;
    }
    // Says that the message belonged to this icon, even when the event needed no action.
    return 1;
}

int CTrayHelper::OnTaskbarCreated()
{
    if (m_active && !m_notAdded)
        m_pfnNotify(NIM_ADD, &m_nid);
    return 1;
}
