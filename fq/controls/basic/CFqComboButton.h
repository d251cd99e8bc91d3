// The combo button: a button part (text and image) beside a drop-down arrow part at its right edge.
// Each part has its own hover and pushed bits in the state word (button 0x10000 / 0x20000, arrow
// 0x40000 / 0x80000), its own state backgrounds and its own events: a click on the button part, a
// drop-down request on a press of the arrow part. Styles: 0 push, 1 toggle button part, 2 keyboard
// press.
//
// The virtual table continues CFqControl's with ApplyStateTransition.
#pragma once

#include "atl/ComPtr.h"
#include "elements/controls/CFqButtonFace.h"
#include "elements/controls/CFqControl.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqEventIds.h"
#include "FqComboButton.h"
#include "FqFontString.h"
#include "StateTransitionTable.h"


enum FQ_COMBOBUTTON_STATE {
    FQCOMBO_BUTTON_HOT = 0x10000,
    FQCOMBO_BUTTON_PUSHED = 0x20000,
    FQCOMBO_BUTTON_MASK = 0x30000,
    FQCOMBO_ARROW_HOT = 0x40000,
    FQCOMBO_ARROW_PUSHED = 0x80000,
    FQCOMBO_ARROW_MASK = 0xC0000,
    FQCOMBO_PARTS_MASK = 0xF0000,
};

enum FQ_COMBOBUTTON_STYLE {
    FQCOMBO_PUSH = 0,
    FQCOMBO_TOGGLE = 1,
    FQCOMBO_KEYPRESS = 2,
};

// The part keys of the transition tables (never routed as frame messages).
enum FQ_COMBOBUTTON_KEY {
    COMBO_ARROW_ENTER = 1403,
    COMBO_ARROW_LEAVE = 1404,
    COMBO_ARROW_PRESS = 1405,
    COMBO_ARROW_RELEASE = 1406,
    COMBO_BUTTON_ENTER = 1413,
    COMBO_BUTTON_LEAVE = 1414,
    COMBO_BUTTON_PRESS = 1415,
    COMBO_BUTTON_RELEASE = 1416,
};

class CFqComboButton : public CFqControl {
public:
    CFqComboButton();
    ~CFqComboButton();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    HRESULT ModifyState(int bits, int mask, BOOL fade) override;
    // Appended slot.
    virtual HRESULT ApplyStateTransition(DWORD key);

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);
    HRESULT CalcSizeInside(int cx, int cy, SIZE *content, SIZE *text, SIZE *texture, SIZE *arrow);
    HRESULT ArrangeParts();
    void BuildPartTables();

    HRESULT get_text(BSTR *text);
    HRESULT put_text(BSTR text);
    HRESULT get_font(IFqFont **font);
    HRESULT put_font(IFqFont *font);
    HRESULT get_clrText(DWORD *color);
    HRESULT put_clrText(DWORD color);
    HRESULT get_texture(BSTR *file);
    HRESULT put_texture(BSTR file);
    HRESULT get_arrow(BSTR *file);
    HRESULT put_arrow(BSTR file);
    HRESULT get_textimagerelation(int *value);
    HRESULT put_textimagerelation(int value);
    HRESULT get_internalGap(int *value);
    HRESULT put_internalGap(int value);
    HRESULT get_arrowGap(int *value);
    HRESULT put_arrowGap(int value);
    // A part background: the state draw of the key within the part's mask, then an auto-size.
    HRESULT PutPartBackground(int key, int mask, IFqDraw *draw);
    // The six part backgrounds: their attributes, keys and masks, in the order markup reads them (the
    // normal key 0 is shared: the button part's, read last, wins).
    static const FqAttributeReader::StateDraw kPartBackgrounds[6];
    HRESULT PutPartBackground(int index, IFqDraw *draw)
    {
        return PutPartBackground(kPartBackgrounds[index].key, kPartBackgrounds[index].mask, draw);
    }
    FQ_PUT_ONLY_PROPERTY(buttonNormalBackground, IFqDraw *, PutPartBackground(3, value))
    FQ_PUT_ONLY_PROPERTY(buttonHighlightBackground, IFqDraw *, PutPartBackground(4, value))
    FQ_PUT_ONLY_PROPERTY(buttonPushedBackground, IFqDraw *, PutPartBackground(5, value))
    FQ_PUT_ONLY_PROPERTY(arrowNormalBackground, IFqDraw *, PutPartBackground(0, value))
    FQ_PUT_ONLY_PROPERTY(arrowHighlightBackground, IFqDraw *, PutPartBackground(1, value))
    FQ_PUT_ONLY_PROPERTY(arrowPushedBackground, IFqDraw *, PutPartBackground(2, value))
    HRESULT get_visualState(int *value);
    HRESULT put_state(int value);
    HRESULT get_border(int *left, int *top, int *right, int *bottom);
    HRESULT put_border(int left, int top, int right, int bottom);
    HRESULT get_style(int *value);
    HRESULT put_style(int value);
    HRESULT get_textHidden(BOOL *value);
    HRESULT put_textHidden(BOOL value);
    HRESULT get_textureHidden(BOOL *value);
    HRESULT put_textureHidden(BOOL value);

    RECT GetButtonArea() const { return m_buttonArea; }
    RECT GetArrowArea() const { return m_arrowArea; }
    RECT GetTextRect() const { return m_textRect; }
    RECT GetTextureRect() const { return m_textureRect; }
    RECT GetArrowRect() const { return m_arrowRect; }

private:
    HRESULT PutTextureFile(IFqTexture *part, BSTR file);
    // A hidden flag of the face: (value == 1), then auto-size and arrange.
    HRESULT PutHidden(BOOL &flag, BOOL value);
    void SwitchPartBlend(CFqStateBlend &blend, int bits, int mask, int partMask, int pushedBit, BOOL fade);
    POINT ClientPoint(tagBaseArg *record);
    HRESULT OnLButtonDown(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                          BOOL *continueRoute);
    HRESULT OnKeyDown(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute);
    void OnPaint(tagBaseArg *record);
    void OnEraseBackground(tagBaseArg *record);
    void Repaint() { Invalidate(nullptr); }

    // The button part's text and texture (face 0), border, relation, gap and hidden flags.
    CFqButtonFace m_face;
    atl::CComPtr<IFqTexture> m_arrowPart;
    RECT m_textRect, m_textureRect, m_arrowRect;
    RECT m_buttonArea, m_arrowArea;
    CFqStateBlend m_arrowBlend, m_buttonBlend;
    StateTransitionTable m_buttonTable, m_arrowTable;
    int m_arrowGap;
    int m_partOverlap;
    int m_pressedPart;
    BOOL m_arrangePending;
    int m_style;
};
