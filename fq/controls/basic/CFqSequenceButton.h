// The sequence button: a push button whose background is the normal backdrop in the normal state and,
// while the pointer is over it or it is pressed, the frames of a numbered image sequence played in a
// loop (each frame 1000 / (count - 1) ms, the last one 500 ms). Its visual state lives in a finite
// state machine driven by the mouse. The frames run on the timer service (FqLayoutTimers), which tests
// replace with a clock of their own.
#pragma once

#include <vector>

#include "atl/ComPtr.h"
#include "elements/controls/CFqControl.h"
#include "jv/JvString.h"
#include "layout/FqLayoutTimers.h"
#include "FqSequenceButton.h"

enum FQ_SEQUENCE_STATE {
    FQSEQ_NORMAL = 0,
    FQSEQ_HIGHLIGHT = 1,
    FQSEQ_PUSHED = 2,
};

class CFqSequenceButton : public CFqControl {
public:
    CFqSequenceButton();
    ~CFqSequenceButton();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    // The COM class's measure: border and backdrop, not adjusted by padding or "maxAutoSize".
    HRESULT CalcSize(int widthHint, int heightHint, SIZE *size) override;

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);
    HRESULT CalcSizeInside(int cx, int cy, SIZE *content, SIZE *text, SIZE *background);
    void ArrangeParts();

    HRESULT get_text(BSTR *text);
    HRESULT put_text(BSTR text);
    HRESULT GetColor(int state, DWORD *color);
    HRESULT PutColor(int state, DWORD color);
    HRESULT get_normalColor(DWORD *color) { return GetColor(FQSEQ_NORMAL, color); }
    HRESULT put_normalColor(DWORD color) { return PutColor(FQSEQ_NORMAL, color); }
    HRESULT get_highlightColor(DWORD *color) { return GetColor(FQSEQ_HIGHLIGHT, color); }
    HRESULT put_highlightColor(DWORD color) { return PutColor(FQSEQ_HIGHLIGHT, color); }
    HRESULT get_pushedColor(DWORD *color) { return GetColor(FQSEQ_PUSHED, color); }
    HRESULT put_pushedColor(DWORD color) { return PutColor(FQSEQ_PUSHED, color); }
    HRESULT get_textHidden(BOOL *hidden);
    HRESULT put_textHidden(BOOL hidden);
    HRESULT get_textInching(int *x, int *y);
    HRESULT put_textInching(int x, int y);
    HRESULT get_textSinkageOffset(int *x, int *y);
    HRESULT put_textSinkageOffset(int x, int y);
    HRESULT get_font(IFqFont **font);
    HRESULT put_font(IFqFont *font);
    HRESULT put_normalBackdropImage(BSTR file);
    HRESULT get_normalBackdropImage(BSTR *file);
    // The two sequences: 0 highlight, 1 pushed.
    HRESULT PutExpression(int sequence, BSTR expression);
    HRESULT GetExpression(int sequence, BSTR *expression);
    HRESULT PutCount(int sequence, int count);
    HRESULT GetCount(int sequence, int *count);
    HRESULT put_highlightBackdropImageExpression(BSTR expression) { return PutExpression(0, expression); }
    HRESULT get_highlightBackdropImageExpression(BSTR *expression) { return GetExpression(0, expression); }
    HRESULT put_highlightBackdropSequenceCount(int count) { return PutCount(0, count); }
    HRESULT get_highlightBackdropSequenceCount(int *count) { return GetCount(0, count); }
    HRESULT put_pushedBackdropImageExpression(BSTR expression) { return PutExpression(1, expression); }
    HRESULT get_pushedBackdropImageExpression(BSTR *expression) { return GetExpression(1, expression); }
    HRESULT put_pushedBackdropSequenceCount(int count) { return PutCount(1, count); }
    HRESULT get_pushedBackdropSequenceCount(int *count) { return GetCount(1, count); }
    HRESULT get_state(BYTE *state);
    using CFqControl::get_state; // the control's state word, beside the visual state byte
    HRESULT put_state(int state);
    HRESULT get_border(int *left, int *top, int *right, int *bottom);
    HRESULT put_border(int left, int top, int right, int bottom);
    HRESULT get_horizontalAlignment(int *alignment);
    HRESULT put_horizontalAlignment(int alignment);
    HRESULT put_defaultButton(BOOL value);
    HRESULT get_defaultButton(BOOL *) { return E_NOTIMPL; } // write-only
    HRESULT get_prefix(BOOL *prefix);
    HRESULT put_prefix(BOOL prefix);

    RECT GetTextRect() const { return m_textRect; }
    int GetFrameIndex() const { return m_frameIndex; }
    size_t GetFrameCount(int sequence) const { return m_sequences[sequence].frames.size(); }

private:
    struct Sequence {
        std::vector<atl::CComPtr<IFqTexture>> frames;
        CJvBSTR expression;
        int count = 0;
    };

    HRESULT BuildStateMachine();
    int CurrentState();
    void BuildFrames(Sequence &sequence);
    void StartSequence(Sequence &sequence);
    void OnAnimationTick(UINT timerId);
    void StopAnimation();
    void ShowBackground(IFqDraw *draw);
    HRESULT EnsureTextPart(bool forText);
    BOOL QueryArc(BYTE action, BYTE *target);
    void FollowArc(DWORD message);
    void Rearrange() { m_arrangePending = TRUE; }

    atl::CComPtr<IStateText> m_textPart;
    RECT m_textRect;
    COLORREF m_colors[3];
    POINT m_sinkage;
    atl::CComPtr<IFqTexture> m_normalBackdrop;
    Sequence m_sequences[2];
    int m_frameIndex;
    atl::CComPtr<IFqFiniteStateMachine> m_machine;
    int m_horizontalAlignment;
    RECT m_border;
    BOOL m_textHidden;
    POINT m_textInching;
    BOOL m_arrangePending;
    BOOL m_prefix;
    CFqTimerSinkPtr<CFqSequenceButton> m_animationSink;
};
