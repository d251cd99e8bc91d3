// The wizard's notification-area icon: add, change and remove it, its tooltip, balloons (once,
// repeated on a timer, or back each time one times out), an icon animation, and putting the icon back
// after a taskbar restart. It works for an owner window that forwards WM_TIMER, the callback message
// and "TaskbarCreated" to it.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "mfc/CArray.h"
#include "mfc/CString.h"

class CTrayHelper
{
public:
    typedef BOOL(WINAPI* PFNSHELLNOTIFYICON)(DWORD message, PNOTIFYICONDATAW data);

    enum
    {
        TRAY_ICON_ID = 128,
        TIMER_REPEAT_BALLOON = 1,
        TIMER_ANIMATE = 2,
        // Shell version 5 form of the record.
        NOTIFYICON_RECORD_SIZE = 936,
        TIP_MAX_CHARS = 127,
        BALLOON_TITLE_MAX_CHARS = 63,
        BALLOON_TEXT_MAX_CHARS = 255,
    };

    CTrayHelper();
    virtual ~CTrayHelper();

    // Where the shell calls go; Shell_NotifyIconW unless a test records them.
    void SetShellNotifyIcon(PFNSHELLNOTIFYICON fn) { m_pfnNotify = fn ? fn : ::Shell_NotifyIconW; }

    void AddIcon(HWND owner, HICON icon);
    void RemoveIcon();
    BOOL IsIconShown() const { return m_active && !m_notAdded; }
    int SetIcon(HICON icon);
    int SetTipText(LPCWSTR text);
    int ShowBallonTips(UINT timeout, LPCWSTR title, LPCWSTR text, int remember);
    int RepeatBallonTips(UINT interval, UINT timeout, LPCWSTR title, LPCWSTR text);
    void StopRepeatBallonTips();
    int Animate(const CArray<HICON, HICON>& frames, UINT interval);
    void StopAnimate(HICON finalIcon);

    int OnTimer(UINT_PTR id);
    int OnNotifyMsgCallBack(WPARAM wParam, LPARAM lParam);
    int OnTaskbarCreated();

    const NOTIFYICONDATAW& GetRecord() const { return m_nid; }

private:
    CTrayHelper(const CTrayHelper&) = delete;
    CTrayHelper& operator=(const CTrayHelper&) = delete;

    void InitRecord();
    // NIM_ADD while the icon is not in the tray, else NIM_MODIFY; the icon counts as added only when
    // the shell took it.
    void Send();

    int m_active;
    int m_shellV5;
    int m_notAdded;
    NOTIFYICONDATAW m_nid;
    HWND m_owner;
    int m_rememberBalloon;
    UINT m_rememberTimeout;
    CString m_rememberTitle;
    CString m_rememberText;
    int m_repeating;
    UINT m_repeatInterval;
    UINT m_repeatTimeout;
    CString m_repeatTitle;
    CString m_repeatText;
    int m_animating;
    CArray<HICON, HICON> m_frames;
    UINT m_frameInterval;
    UINT m_currentFrame;
    PFNSHELLNOTIFYICON m_pfnNotify;
};
