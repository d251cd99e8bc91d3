// The button: a control showing up to two texts and two images over its state backgrounds, measured
// from those parts, turning mouse and keyboard input into button events. One class, four styles:
// 0 push, 1 toggle, 2 face switch, 3 press notify.
//
// The virtual table continues CFqControl's with ApplyStateTransition.
#pragma once

#include "atl/ComPtr.h"
#include "elements/controls/CFqButtonFace.h"
#include "elements/controls/CFqControl.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqEventIds.h"
#include "jv/JvString.h"
#include "FqButton.h"
#include "FqFontString.h"
#include "StateTransitionTable.h"

// Kept in m_style as a plain int, and get_style and put_style use int too, so the compiler does
// not stop a value outside 0 to 3 from being passed in.
enum FQ_BUTTON_STYLE {
    FQBUTTON_PUSH = 0,
    FQBUTTON_TOGGLE = 1,
    FQBUTTON_FACESWITCH = 2,
    FQBUTTON_PRESSNOTIFY = 3,
};


// One bit rather than an ordinal like the enums around it, so it can be combined with other state
// bits. Test it with a mask: a state of 0x11 contains it although 0x11 != 0x10.
enum FQ_BUTTON_STATE {
    FQSTATE_FACE2 = 0x10,
};

// Travels through get_horizontalAlignment and put_horizontalAlignment as int. The values do not
// run from left to right, center being 2, so compare for equality and not by range.
enum FQ_BUTTON_ALIGN {
    FQALIGN_LEFT = 0,
    FQALIGN_RIGHT = 1,
    FQALIGN_CENTER = 2,
};

class CFqButton : public CFqControl {
public:
    CFqButton();
    ~CFqButton();

    // The overrides reuse slots of the base class, so their order here does not affect the virtual
    // table. A new virtual function adds a slot, so it belongs after ApplyStateTransition to leave
    // the existing ones in place.
    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT put_background(IFqDraw *draw) override;
    HRESULT put_toolTip(BSTR text) override;
    HRESULT get_toolTip(BSTR *text) override;
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;
    HRESULT ModifyState(int bits, int mask, BOOL fade) override;
    // Appended slot.
    virtual HRESULT ApplyStateTransition(DWORD message);

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    // The measured content of the parts; contentSize, textSize and imageSize are required.
    HRESULT CalcSizeInside(int cx, int cy, SIZE *contentSize, SIZE *textSize, SIZE *imageSize,
                           SIZE *backgroundSize, BOOL bothFaces);
    void ArrangeParts();

    // IFqButton.
    HRESULT get_text(BSTR *value);
    HRESULT put_text(BSTR value);
    HRESULT get_text2(BSTR *value);
    HRESULT put_text2(BSTR value);
    HRESULT get_normalColor(DWORD *value);
    HRESULT put_normalColor(DWORD value);
    HRESULT get_highlightColor(DWORD *value);
    HRESULT put_highlightColor(DWORD value);
    HRESULT get_pushedColor(DWORD *value);
    HRESULT put_pushedColor(DWORD value);
    HRESULT get_toolTip2(BSTR *value);
    HRESULT put_toolTip2(BSTR value);
    HRESULT get_textHidden(BOOL *value);
    HRESULT put_textHidden(BOOL value);
    HRESULT get_textureHidden(BOOL *value);
    HRESULT put_textureHidden(BOOL value);
    HRESULT get_textInching(int *x, int *y);
    HRESULT put_textInching(int x, int y);
    HRESULT get_textureInching(int *x, int *y);
    HRESULT put_textureInching(int x, int y);
    HRESULT get_sinkage(int *x, int *y);
    HRESULT put_sinkage(int x, int y);
    HRESULT get_font(IFqFont **value);
    HRESULT put_font(IFqFont *value);
    HRESULT get_textureColorize(BOOL *value);
    HRESULT put_textureColorize(BOOL value);
    HRESULT get_textColorize(BOOL *value);
    HRESULT put_textColorize(BOOL value);
    HRESULT get_texture(BSTR *value);
    HRESULT put_texture(BSTR value);
    HRESULT get_texture2(BSTR *value);
    HRESULT put_texture2(BSTR value);
    HRESULT get_logoDraw(IFqDraw **value);
    HRESULT put_logoDraw(IFqDraw *value);
    HRESULT get_logoDraw2(IFqDraw **value);
    HRESULT put_logoDraw2(IFqDraw *value);
    HRESULT get_textimagerelation(int *value);
    HRESULT put_textimagerelation(int value);
    HRESULT get_internalGap(int *value);
    HRESULT put_internalGap(int value);
    HRESULT get_style(int *value);
    HRESULT put_style(int value);
    HRESULT get_face(int *value);
    HRESULT put_face(int value);
    // The six extra state backgrounds: their attributes, keys and masks, in the interface's order.
    static const FqAttributeReader::StateDraw kStateBackgrounds[6];
    HRESULT PutStateBackground(int key, int mask, IFqDraw *draw);
    // Looks up the key and mask in kStateBackgrounds and hands over to the overload above. The
    // index is not checked, so it must be 0 to 5.
    HRESULT PutStateBackground(int index, IFqDraw *draw)
    {
        return PutStateBackground(kStateBackgrounds[index].key, kStateBackgrounds[index].mask, draw);
    }
    // The literals 0 to 5 in these six properties are row numbers of kStateBackgrounds. Reordering
    // that table without renumbering them would store a background under another state's key:
    // highlightBackground2, for example, relies on row 4.
    FQ_PUT_ONLY_PROPERTY(normalDefaultBackground, IFqDraw *, PutStateBackground(0, value))
    FQ_PUT_ONLY_PROPERTY(highlightDefaultBackground, IFqDraw *, PutStateBackground(1, value))
    FQ_PUT_ONLY_PROPERTY(pushedDefaultBackground, IFqDraw *, PutStateBackground(2, value))
    FQ_PUT_ONLY_PROPERTY(normalBackground2, IFqDraw *, PutStateBackground(3, value))
    FQ_PUT_ONLY_PROPERTY(highlightBackground2, IFqDraw *, PutStateBackground(4, value))
    FQ_PUT_ONLY_PROPERTY(pushedBackground2, IFqDraw *, PutStateBackground(5, value))
    HRESULT get_visualState(int *value);
    // The counterpart of get_visualState under a different name; the class declares neither
    // get_state nor put_visualState.
    HRESULT put_state(int value);
    HRESULT get_border(int *left, int *top, int *right, int *bottom);
    HRESULT put_border(int left, int top, int right, int bottom);
    HRESULT get_horizontalAlignment(int *value);
    HRESULT put_horizontalAlignment(int value);
    // Leaves its argument untouched, so a caller has to look at the HRESULT and not at the BOOL it
    // passed in.
    HRESULT get_defaultButton(BOOL *) { return E_NOTIMPL; }
    HRESULT put_defaultButton(BOOL value);
    HRESULT get_prefix(BOOL *value);
    HRESULT put_prefix(BOOL value);
    HRESULT get_textureAlpha(double *value);
    HRESULT put_textureAlpha(double value);
    HRESULT get_textureGray(BOOL *value);
    HRESULT put_textureGray(BOOL value);
    HRESULT get_postFix(BSTR *value);
    HRESULT put_postFix(BSTR value);
    HRESULT get_skinDraw(BOOL *value);
    HRESULT put_skinDraw(BOOL value);

    // Returns a copy of the stored rectangle and does not arrange first. While m_arrangePending is
    // set, the result can still be the placement from before the last change; GetImageRect works
    // the same way.
    RECT GetTextRect() const { return m_textRect; }
    RECT GetImageRect() const { return m_imageRect; }
    int GetStyle() const { return m_style; }

    // The process-wide tables (built by the first button).
    static const StateTransitionTable &ControlTable();
    // Static and returned by const reference, so the buttons share it and nothing that belongs to
    // a single button can be kept in it.
    static const StateTransitionTable &ToggleTable();
    static const StateTransitionTable &FaceTable();

private:
    HRESULT PutTexture(int face, BSTR file);
    HRESULT GetTexture(int face, BSTR *file);
    HRESULT PutLogo(int face, IFqDraw *draw);
    HRESULT PutColor(int which, DWORD value);
    // A hidden flag of the face: (value == 1), then auto-size and rearrange.
    HRESULT PutHidden(BOOL &flag, BOOL value);
    // Only raises the flag, so several property changes in a row cost no more than one. It does
    // not invalidate, just as Repaint() does not raise the flag: neither call stands in for the
    // other.
    void Rearrange() { m_arrangePending = TRUE; }
    void Repaint() { Invalidate(nullptr); }
    HRESULT FireBag(int eventId, LPCWSTR key, int value, bool isBool);
    void OnPaint(tagBaseArg *record);
    void OnLButtonDown(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result, BOOL *continueRoute,
                       HRESULT *hr);
    void OnClick();
    void OnDefaultAction();

    // The texts, images, colours, border, relation, gap and part options.
    CFqButtonFace m_face;
    // The rectangles, points and integers from here on have no initialiser in the class body, so
    // the constructor has to set them. Give a new plain member its starting value there too.
    RECT m_textRect;
    RECT m_imageRect;
    POINT m_sinkage;
    int m_style;
    int m_horizontalAlignment;
    POINT m_textInching;
    POINT m_textureInching;
    CJvBSTR m_toolTip2;
    CJvBSTR m_toolTip;
    // Raised by Rearrange() to record that the stored rectangles no longer match the properties.
    BOOL m_arrangePending;
};
