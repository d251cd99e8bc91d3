// The rich edit element: the framework's rich text view and input box. It has no native window of its
// own: a windowless host (CRichEditHost) runs the system's text services inside the window of the tree,
// the element hands its frame messages to the host and paints the text into its canvas. Around the
// services it keeps framework scroll bars in place of the system's, a jump-to-bottom button that can
// blink while content waits below, a grey hint while empty and unfocused, link runs with their events,
// and embedded objects that take mouse and keyboard messages.
#pragma once

#include <windows.h>
#include <richedit.h>

#include <map>

#include "atl/ComPtr.h"
#include "controls/richedit/CRichEditHost.h"
#include "elements/base/CFqEventSink.h"
#include "elements/controls/CFqControl.h"
#include "fq/FqFrameMsg.h"
#include "FqButton.h"
#include "FqFontString.h"
#include "FqLayout.h"
#include "FqRichEdit.h"
#include "runtime/FqTimerSink.h"

class CFqRichEdit : public CFqControl, public IRichEditHostOwner, public IRichEditHostNotify {
public:
    // Stream-in through StreamIn hands the services at most this many bytes of the caller's stream.
    static constexpr DWORD kStreamInLimit = 16u << 20;

    CFqRichEdit();
    ~CFqRichEdit();

    HRESULT AttachTo(IFqElement *host, IJvData *metadata) override;
    HRESULT Uninit() override;
    HRESULT ParseAttributes(IJvData *node) override;
    HRESULT SetShowState(UINT command) override;

    HRESULT HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                           BOOL *continueRoute);

    // IFqRichEdit, in the interface's order.
    HRESULT put_bottomButton(BOOL value);
    HRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
    HRESULT InsertText(BSTR text, CHARFORMATW *format);
    HRESULT InsertTextUndoable(BSTR text, CHARFORMATW *format);
    HRESULT GetTextLength(int *length);
    HRESULT InsertLink(BSTR text, REFGUID link, IJvData *data, CHARFORMATW *format, DWORD *cookie);
    HRESULT RemoveLink(DWORD cookie);
    HRESULT UpdateLinks(int from, int to, BOOL inserted);
    HRESULT MarkLinks(int position);
    BOOL HasContentBelow();
    HRESULT GetTextRect(RECT *rect);
    HRESULT put_keepPosition(BOOL value);
    HRESULT ScrollToChar(int position);
    HRESULT put_holdPosition(BOOL value);
    HRESULT GetScrollInfo(int bar, int *min, int *max, int *page, int *pos);
    int StartBlink();
    HRESULT StopBlink();
    HRESULT GetOptions(DWORD ignored, DWORD *options);
    HRESULT SetOptions(DWORD operation, DWORD options);
    HRESULT put_xorPaint(BOOL value);
    HRESULT CharFromPos(int x, int y, int *position);
    HRESULT GetFirstVisibleLine(int *line);
    HRESULT GetLine(int line, WCHAR *buffer, int size, int *copied);
    HRESULT GetLineCount(int *count);
    HRESULT LineFromChar(int position, int *line);
    HRESULT LineIndex(int line, int *position);
    HRESULT LineLength(int position, int *length);
    HRESULT LineScroll(int lines, int characters);
    HRESULT PosFromChar(int position, int *x, int *y);
    HRESULT Clear();
    HRESULT GetSel(int *start, int *end);
    HRESULT GetSelectionType(WORD *type);
    HRESULT GetSelText(WCHAR *buffer, int size, int *copied);
    HRESULT GetTextRange(int start, int end, WCHAR *buffer, int size, int *copied);
    HRESULT HideSelection(BOOL hide, BOOL changeStyle);
    HRESULT InsertTextSelFormat(BSTR text, BOOL undoable);
    HRESULT SetSel(int start, int end);
    HRESULT CanRedo(BOOL *can);
    HRESULT CanUndo(BOOL *can);
    HRESULT EmptyUndoBuffer();
    HRESULT StreamIn(int format, EDITSTREAM *stream, int *result);
    HRESULT StreamOut(int format, EDITSTREAM *stream, int *result);
    HRESULT GetOleInterface(IUnknown **ole);
    HRESULT SetOleCallback(IUnknown *) { return E_NOINTERFACE; }
    HRESULT GetDefaultCharFormat(CHARFORMATW *format);
    HRESULT SetDefaultCharFormat(CHARFORMATW *format);
    HRESULT GetParaFormat(PARAFORMAT *format);
    HRESULT SetParaFormat(PARAFORMAT *format);
    HRESULT GetSelectionCharFormat(CHARFORMATW *format);
    HRESULT SetSelectionCharFormat(CHARFORMATW *format);
    HRESULT put_storedCharFormat(CHARFORMATW *format);
    HRESULT get_storedCharFormat(CHARFORMATW *format);
    HRESULT GetLimitText(int *limit);
    HRESULT LimitText(int limit);
    HRESULT IsReadOnly(BOOL *readOnly);
    HRESULT put_readOnly(BOOL value);
    HRESULT get_transBackground(BOOL *value);
    HRESULT put_transBackground(BOOL value);
    HRESULT GetText(BSTR *text);
    HRESULT SetText(BSTR text);
    HRESULT put_multiline(BOOL value);
    HRESULT put_password(BOOL value);
    HRESULT put_hintText(BSTR text);
    HRESULT GetEventMask(DWORD *mask);
    HRESULT SetEventMask(DWORD mask);
    HRESULT GetModify(BOOL *modified);
    HRESULT SetModify(BOOL modified);
    HRESULT GetTextMode(DWORD *mode);
    HRESULT SetTextMode(DWORD mode);
    HRESULT get_showCaret(BOOL *value);
    HRESULT put_showCaret(BOOL value);
    HRESULT put_arrowCursor(BOOL value);
    HRESULT get_style(DWORD *value);
    HRESULT put_style(DWORD value);
    HRESULT ReservedRichEdit() { return S_OK; }
    HRESULT BlinkTick();

    // For tests and the owner's own use: the host (null before attach), the bars (null until asked for).
    CRichEditHost *Host() const { return m_host; }
    IFqScrollBar *Bar(int bar) const { return bar == SB_VERT ? m_vbar : bar == SB_HORZ ? m_hbar : nullptr; }
    IFqButton *BottomButton() const { return m_bottomButton; }
    bool IsBlinking() const { return m_blinking; }
    size_t LinkCount() const { return m_links.size(); }

    // IRichEditHostOwner
    HWND OwnerWindow() override;
    RECT OwnerRect() override;
    RECT OwnerPadding() override;
    // IRichEditHostNotify
    void OnViewInset(const RECT &insetPixels) override;
    void OnNotify(DWORD code, void *data) override;
    int SetScrollRange(int bar, int minPos, int maxPos, int page, BOOL redraw) override;
    int SetScrollPos(int bar, int pos, BOOL redraw) override;
    BOOL IsAtBottom() override { return m_atBottom; }
    int PrepareScrollBar(int bar) override;

private:
    struct Link {
        LONG start = 0, end = 0;
        bool moved = false;
        GUID guid = {};
        atl::CComPtr<IJvData> data;
    };

    HRESULT HostMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result = nullptr);
    HRESULT InsertTextAs(BSTR text, CHARFORMATW *format, bool undoable);
    CHARFORMATW SelectionFormat();
    CHARRANGE Selection();
    void Select(LONG start, LONG end);
    HRESULT OnMouseMsg(tagBaseArg *record, BOOL *handled, LRESULT *result);
    HRESULT OnPaintMsg(const tagPaintArg *record);
    HRESULT OnDropMsg(tagBaseArg *record, LRESULT *result, BOOL *continueRoute);
    void OnLinkNotify(const ENLINK *link);
    // The embedded object that answers for the client point (window coordinates), or null.
    atl::CComPtr<IFqRichEditObject> ObjectAt(POINT client);
    // The active object's first look at a frame message: true when it took it.
    bool ActiveObjectTakes(tagBaseArg *record, BOOL *handled, LRESULT *result);
    void ForgetActiveObject(bool uiDeactivate);
    void UpdateAtBottom();
    void UserScroll(BOOL on);
    void ScrollVertically(WORD code, WORD position = 0);
    HRESULT OnBarEvent(int eventId, IFqEventSupporter *sender, IJvData *args);
    IFqScrollBar *EnsureBar(int bar);
    void ShowBar(int bar, bool show, const RECT *rect);
    void Layout();
    IFqButton *EnsureBottomButton();
    void OnBlinkTimer(UINT timerId);
    void FireZoom(int numerator, int denominator);
    RECT TextArea();

    atl::CComPtr<CRichEditHost> m_host;
    atl::CComPtr<IFqRichEditObject> m_activeObject;
    RECT m_viewInset = {};
    BOOL m_bottomButtonOn = FALSE;
    atl::CComPtr<IFqButton> m_bottomButton;
    bool m_blinking = false;
    int m_blinkPhase = 0;
    CFqTimerSinkPtr<CFqRichEdit> m_blinkSink;
    CComSinkPtr<CFqEventSink<CFqRichEdit>> m_barSink;
    atl::CComPtr<IFqScrollBar> m_vbar;
    atl::CComPtr<IFqScrollBar> m_hbar;
    int m_vbarWidth = 15;
    int m_hbarHeight = 15;
    BOOL m_atBottom = TRUE;
    DWORD m_style = 0;
    atl::CComPtr<IFqFontString> m_hint;
    BOOL m_xorPaint = FALSE;
    CHARFORMATW m_storedFormat = {};
    std::map<DWORD, Link> m_links;
    DWORD m_nextCookie = 0;
    LONG m_pressedLink = -1;
};
