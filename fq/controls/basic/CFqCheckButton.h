// The check button: an image showing one of nine visual states (unchecked, checked, half-checked;
// each normal, highlight, pushed) with an optional text to its right. Two-state, three-state or radio;
// a finite state machine filled with the button's own arcs drives the look. Answers IFqCheckable so
// that a mutual-exclusion group keeps at most one member checked.
//
// The virtual table continues CFqControl's with the 34 operations below, in their order.
#pragma once

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "FqCheckButton.h"
#include "FqCheckable.h"
#include "FqFontString.h"

// Check button events.
enum FQ_CHECKBUTTON_EVENT {
    FQEVT_CHECKCHANGED = 352,       // "bChecked": the new check value (two-state and radio)
    FQEVT_CHECKSTATECHANGED = 353,  // "cLastChecked", "cChecked" (three-state)
    FQEVT_BEFORECHECKCHANGE = 354,  // "bContinue" (preset 1; 0 cancels), "bChecked": the value before
};

// Visual states: three rows (unchecked, checked, half-checked) of normal, highlight, pushed.
enum FQ_CHECK_STATE {
    FQCHECK_UNCHECKED_NORMAL = 0,
    FQCHECK_UNCHECKED_HIGHLIGHT = 1,
    FQCHECK_UNCHECKED_PUSHED = 2,
    FQCHECK_CHECKED_NORMAL = 3,
    FQCHECK_CHECKED_HIGHLIGHT = 4,
    FQCHECK_CHECKED_PUSHED = 5,
    FQCHECK_HALF_NORMAL = 6,
    FQCHECK_HALF_HIGHLIGHT = 7,
    FQCHECK_HALF_PUSHED = 8,
    FQCHECK_STATE_COUNT = 9,
};

// Check values.
enum FQ_CHECK_VALUE {
    FQCHECK_OFF = 0,
    FQCHECK_ON = 1,
    FQCHECK_HALF = 2,
};

class CFqCheckButton : public CFqControl {
public:
    CFqCheckButton();
    ~CFqCheckButton();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;

    // Appended slots, in order.
    virtual HRESULT get_uncheckedNormalTexture(BSTR *file);
    virtual HRESULT put_uncheckedNormalTexture(BSTR file);
    virtual HRESULT get_uncheckedHighlightTexture(BSTR *file);
    virtual HRESULT put_uncheckedHighlightTexture(BSTR file);
    virtual HRESULT get_uncheckedPushedTexture(BSTR *file);
    virtual HRESULT put_uncheckedPushedTexture(BSTR file);
    virtual HRESULT get_checkedNormalTexture(BSTR *file);
    virtual HRESULT put_checkedNormalTexture(BSTR file);
    virtual HRESULT get_checkedHighlightTexture(BSTR *file);
    virtual HRESULT put_checkedHighlightTexture(BSTR file);
    virtual HRESULT get_checkedPushedTexture(BSTR *file);
    virtual HRESULT put_checkedPushedTexture(BSTR file);
    virtual HRESULT get_halfcheckedNormalTexture(BSTR *file);
    virtual HRESULT put_halfcheckedNormalTexture(BSTR file);
    virtual HRESULT get_halfcheckedHighlightTexture(BSTR *file);
    virtual HRESULT put_halfcheckedHighlightTexture(BSTR file);
    virtual HRESULT get_halfcheckedPushedTexture(BSTR *file);
    virtual HRESULT put_halfcheckedPushedTexture(BSTR file);
    virtual HRESULT get_radio(BOOL *radio);
    virtual HRESULT put_radio(BOOL radio);
    virtual HRESULT get_threeState(BOOL *threeState);
    virtual HRESULT put_threeState(BOOL threeState);
    virtual HRESULT get_text(BSTR *text);
    virtual HRESULT put_text(BSTR text);
    virtual HRESULT get_font(IFqFont **font);
    virtual HRESULT put_font(IFqFont *font);
    virtual HRESULT get_state(BYTE *state);
    virtual HRESULT put_state(int state);
    virtual HRESULT GetCheckable(int *check);
    virtual HRESULT PutCheckable(int check);
    virtual HRESULT get_check(int *check);
    virtual HRESULT put_check(int check);
    virtual HRESULT get_clrText(DWORD *color);
    virtual HRESULT put_clrText(DWORD color);

    using CFqControl::get_state; // the control's state word, beside the visual state byte
    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    HRESULT SetCheckGroup(IFqMutexLogic *group);

    RECT GetImageRect() const { return m_imageRect; }
    RECT GetTextRect() const { return m_textRect; }

private:
    // The texture slots in state order (0-8).
    atl::CComPtr<IFqTexture> &TextureOf(int state);
    HRESULT PutStateTexture(int state, BSTR file);
    HRESULT BuildStateMachine();
    int CurrentState();
    int CheckOf(int state) const;
    void MeasureParts(int widthHint, int heightHint, SIZE *text, SIZE *image, SIZE *content);
    void LayoutParts();
    void OnPaintMsg(tagBaseArg *record);
    // Queries the machine for the input; TRUE with the target when there is an arc.
    BOOL QueryInput(BYTE input, int *target);
    // Fires the cancellable event; FALSE when a listener cancelled.
    BOOL BeforeCheckChange();
    HRESULT EnsureText(bool withFormat);

    // In state order of the markup names: checked, unchecked, half-checked rows.
    atl::CComPtr<IFqTexture> m_checkedNormal, m_checkedHighlight, m_checkedPushed;
    atl::CComPtr<IFqTexture> m_uncheckedNormal, m_uncheckedHighlight, m_uncheckedPushed;
    atl::CComPtr<IFqTexture> m_halfNormal, m_halfHighlight, m_halfPushed;
    atl::CComPtr<IFqTexture> m_current;
    atl::CComPtr<IFqFontString> m_text;
    int m_gap;
    RECT m_margins;
    RECT m_imageRect;
    RECT m_textRect;
    atl::CComPtr<IFqFiniteStateMachine> m_machine;
    BYTE m_radio;
    BYTE m_threeState;
    BYTE m_layoutPending;
    atl::CComPtr<IFqMutexLogic> m_group;
};

// The handler of FQMSG_LCLICK shared by the controls that report clicks: the element's "reportId"
// goes to ReportUserAction, then the control's default handling runs.
HRESULT OnClickReportMsg(CFqControl &control, IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                         BOOL *continueRoute);
