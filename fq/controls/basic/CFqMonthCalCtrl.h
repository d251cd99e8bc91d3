// The month calendar: the chosen date as text in a read-only text box with a small calendar button on
// its right; the button drops the calendar view (CFqDropView) below or above the control, and a day
// picked there becomes the control's date. The view's events come out of the control again.
#pragma once

#include "atl/ComPtr.h"
#include "elements/base/CFqEventSinkMap.h"
#include "elements/controls/CFqControl.h"
#include "FqButton.h"
#include "FqDropView.h"
#include "FqEdit.h"

class CFqMonthCalCtrl : public CFqControl {
public:
    // The button's width at the right edge; the measure with and without the text box.
    static const int kButtonWidth = 20;
    static const int kEditorWidth = 100, kHeight = 22;

    CFqMonthCalCtrl();
    ~CFqMonthCalCtrl();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    // The calendar button's tool tip; E_FAIL without the button.
    HRESULT put_toolTip(BSTR text) override;
    HRESULT get_toolTip(BSTR *text) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    // Passed to the drop view: E_FAIL without one, else its answer.
    HRESULT get_onlyHotDateCanSel(int *value);
    HRESULT put_onlyHotDateCanSel(int value);
    HRESULT get_showHelpBtn(int *value);
    HRESULT put_showHelpBtn(int value);
    HRESULT get_showCloseBtn(int *value);
    HRESULT put_showCloseBtn(int value);
    HRESULT AddHotDate(int year, int month, int day, IJvData *data);
    HRESULT ClearHotDates();
    HRESULT get_date(int *year, int *month, int *day);
    HRESULT put_yearRange(int minYear, int maxYear);
    HRESULT put_today(int year, int month, int day);

    HRESULT get_showEditor(int *value);
    HRESULT put_showEditor(int value);
    HRESULT get_dropViewDirection(int *value);
    HRESULT put_dropViewDirection(int value);
    // The text box shows the date in the user's form; the drop view gets it.
    HRESULT put_date(int year, int month, int day);

    IFqDropView *DropView() const { return m_dropView; }   // borrowed
    IFqButton *CalendarButton() const { return m_button; } // borrowed

private:
    void LayoutChildren();
    // Where the view opens for the direction, in screen coordinates.
    POINT DropPosition(SIZE view) const;
    HRESULT OnCalendarButton(IJvData *args);
    HRESULT OnCalendarPress(IJvData *args);
    HRESULT OnViewHidden(IJvData *args);
    HRESULT OnDateSelected(IJvData *args);
    HRESULT Refire(int eventId, IFqEventSupporter *sender, IJvData *args);

    atl::CComPtr<IFqEdit> m_edit;
    atl::CComPtr<IFqButton> m_button;
    atl::CComPtr<IFqDropView> m_dropView;
    int m_year, m_month, m_day;
    int m_showEditor;
    int m_direction;
    // A press on the calendar button first hides an open view through the floating windows' outside
    // click; the button's click must then leave it closed, not open it again.
    bool m_hiddenByPress;
    bool m_openAtPress;
    CFqEventSinkMap<CFqMonthCalCtrl> m_sinks;
};
