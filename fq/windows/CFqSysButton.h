// The system button group: one control owning three ordinary buttons (minimise, maximise, close) laid
// out in a row, turning their events into four window commands (events 101-104) for the window that
// owns the group.
#pragma once

#include "atl/ComPtr.h"
#include "runtime/CComSinkPtr.h"
#include "elements/base/CFqEventSink.h"
#include "elements/controls/CFqControl.h"
#include "FqButton.h"
#include "FqSysButton.h"

enum FQ_SYSBUTTON_STYLE {
    FQSYSBTN_MINIMIZE = 1,
    FQSYSBTN_MAXIMIZE = 2,
    FQSYSBTN_CLOSE = 4,
    FQSYSBTN_ALL = 7,
};

enum FQ_SYSBUTTON_EVENT {
    FQEVT_SYSBUTTON_MINIMIZE = 101,
    FQEVT_SYSBUTTON_MAXIMIZE = 102,
    FQEVT_SYSBUTTON_CLOSE = 103,
    FQEVT_SYSBUTTON_RESTORE = 104,
};

class CFqSysButton : public CFqControl {
public:
    CFqSysButton();
    ~CFqSysButton();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);
    // The group's own measuring: the shown buttons side by side with the gaps, no padding.
    HRESULT CalcGroupSize(int widthHint, int heightHint, SIZE *size);

    HRESULT ShowRestored();
    HRESULT ShowMaximized();
    HRESULT put_style(int style);
    HRESULT put_maximizeConfig(BSTR name);
    HRESULT put_minimizeConfig(BSTR name);
    HRESULT put_closeConfig(BSTR name);
    HRESULT put_gapMinMax(int gap);
    HRESULT put_gapMaxClose(int gap);

    int GetStyle() const { return m_style; }
    // Borrowed; null when the button could not be created.
    IFqButton *MinimizeButton() const { return m_minimize; }
    IFqButton *MaximizeButton() const { return m_maximize; }
    IFqButton *CloseButton() const { return m_close; }

private:
    HRESULT OnButtonEvent(int eventId, IFqEventSupporter *sender, IJvData *args);
    void ArrangeButtons();
    void ApplyStyle(int style);
    // The gap before the close button counts when close follows maximise, or minimise without maximise.
    int CloseGap() const;
    int MinMaxGap() const;
    static SIZE Measure(IFqButton *button, int widthHint, int heightHint);

    atl::CComPtr<IFqButton> m_minimize;
    atl::CComPtr<IFqButton> m_maximize;
    atl::CComPtr<IFqButton> m_close;
    int m_style;
    int m_gapMinMax;
    int m_gapMaxClose;
    bool m_showsRestore;
    bool m_arrangePending;
    CComSinkPtr<CFqEventSink<CFqSysButton>> m_listener;
};
