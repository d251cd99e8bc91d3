// The tab button: a text and a logo over a background per visual state. Two dimensions make six
// states: pushed or not (the tab is the selected one), and normal, highlighted or pressed; the mouse
// drives them through a finite state machine. A press pushes an unpushed tab at once. A change of the
// pushed flag fires 832 and tells the button's check group, which keeps one tab of a control pushed.
#pragma once

#include "atl/ComPtr.h"
#include "fq/FqEventIds.h"
#include "elements/controls/CFqControl.h"
#include "FqCheckable.h"
#include "FqFontString.h"
#include "FqTabCtrl.h"

enum FQ_TAB_STATE {
    FQTAB_UNPUSHED_NORMAL = 0,
    FQTAB_UNPUSHED_HIGHLIGHT = 1,
    FQTAB_UNPUSHED_PRESSED = 2,
    FQTAB_PUSHED_NORMAL = 3,
    FQTAB_PUSHED_HIGHLIGHT = 4,
    FQTAB_PUSHED_PRESSED = 5,
    FQTAB_STATE_COUNT = 6,
};

enum FQ_TAB_ALIGN {
    FQTAB_ALIGN_LEFT = 0,
    FQTAB_ALIGN_RIGHT = 1,
    FQTAB_ALIGN_CENTRE = 2,
};

enum FQ_TAB_RELATION {
    FQTAB_LOGO_ABOVE_TEXT = 1,
    FQTAB_TEXT_ABOVE_LOGO = 2,
    FQTAB_LOGO_LEFT_OF_TEXT = 3,
    FQTAB_TEXT_LEFT_OF_LOGO = 4,
};

class CFqTabButton : public CFqControl {
public:
    CFqTabButton();
    ~CFqTabButton();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;

    // IFqTabButton.
    using CFqControl::get_state; // the control's state word, beside the visual state byte
    HRESULT get_state(BYTE *state);
    HRESULT put_state(int state);
    HRESULT get_pushed(BOOL *value);
    HRESULT put_pushed(BOOL value);
    HRESULT get_text(BSTR *text);
    HRESULT put_text(BSTR text);
    HRESULT get_texture(BSTR *file);
    HRESULT put_texture(BSTR file);
    HRESULT get_logoDraw(IFqDraw **draw);
    HRESULT put_logoDraw(IFqDraw *draw);
    HRESULT get_textureAlpha(double *alpha);
    HRESULT put_textureAlpha(double alpha);
    HRESULT get_internalGap(int *gap);
    HRESULT put_internalGap(int gap);
// The text colours and backgrounds of the six states, in state order.
#define FQ_TAB_ACCESSORS(name, Type)                                                                          \
    HRESULT get_##name(Type *value);                                                                          \
    HRESULT put_##name(Type value);
    FQ_TAB_ACCESSORS(unpushedNormalTextColor, DWORD)
    FQ_TAB_ACCESSORS(unpushedHighlightTextColor, DWORD)
    FQ_TAB_ACCESSORS(unpushedPushedTextColor, DWORD)
    FQ_TAB_ACCESSORS(pushedNormalTextColor, DWORD)
    FQ_TAB_ACCESSORS(pushedHighlightTextColor, DWORD)
    FQ_TAB_ACCESSORS(pushedPushedTextColor, DWORD)
    FQ_TAB_ACCESSORS(unpushedNormalBkg, IFqDraw *)
    FQ_TAB_ACCESSORS(unpushedHighlightBkg, IFqDraw *)
    FQ_TAB_ACCESSORS(unpushedPushedBkg, IFqDraw *)
    FQ_TAB_ACCESSORS(pushedNormalBkg, IFqDraw *)
    FQ_TAB_ACCESSORS(pushedHighlightBkg, IFqDraw *)
    FQ_TAB_ACCESSORS(pushedPushedBkg, IFqDraw *)
#undef FQ_TAB_ACCESSORS
    HRESULT get_seperator(IFqDraw **draw);
    HRESULT put_seperator(IFqDraw *draw);
    HRESULT get_border(RECT *border);
    HRESULT put_border(int left, int top, int right, int bottom);
    HRESULT get_align(int *value);
    HRESULT put_align(int value);
    HRESULT get_unpushedFont(IFqFont **font);
    HRESULT put_unpushedFont(IFqFont *font);
    HRESULT get_pushedFont(IFqFont **font);
    HRESULT put_pushedFont(IFqFont *font);
    HRESULT get_textimagerelation(int *value);
    HRESULT put_textimagerelation(int value);

    // IFqCheckable: the check value is the pushed flag.
    HRESULT get_check(int *check);
    HRESULT put_check(int check);
    HRESULT SetCheckGroup(IFqMutexLogic *group);

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    RECT GetTextRect() const { return m_textRect; }
    RECT GetLogoRect() const { return m_logoRect; }

private:
    HRESULT BuildStateMachine();
    int CurrentState();
    static bool IsPushed(int state) { return state >= FQTAB_PUSHED_NORMAL; }
    HRESULT PutStateColor(int state, DWORD color);
    HRESULT PutStateBackground(int state, IFqDraw *draw);
    HRESULT GetStateBackground(int state, IFqDraw **draw);
    HRESULT EnsureText();
    void ApplyFont();
    void MeasureContent(SIZE *text, SIZE *logo, SIZE *content);
    void ArrangeContent();
    void Paint(tagBaseArg *record);
    void InputToMachine(BYTE input);

    RECT m_border;
    atl::CComPtr<IFqFontString> m_text;
    atl::CComPtr<IFqFont> m_pushedFont;
    atl::CComPtr<IFqFont> m_unpushedFont;
    RECT m_textRect;
    DWORD m_textColors[FQTAB_STATE_COUNT];
    atl::CComPtr<IFqDraw> m_logo;
    RECT m_logoRect;
    atl::CComPtr<IFqDraw> m_seperator;
    int m_internalGap;
    atl::CComPtr<IFqDraw> m_backgrounds[FQTAB_STATE_COUNT];
    atl::CComPtr<IFqFiniteStateMachine> m_machine;
    atl::CComPtr<IFqMutexLogic> m_group;
    int m_align;
    int m_relation;
    double m_textureAlpha;
    BYTE m_contentDirty;
    atl::CComPtr<IFqBlendDraw> m_blend; // the logo drawn see-through, made on the first such paint
};
