// One item of the markup rich static: text, a link or an image. The control flows items into rows; an
// item fits a piece of itself into the room a row has, measures a piece and draws it, and answers the
// frame messages that reach it while the pointer is over it (cursor, tooltip, link states).
#pragma once

#include <windows.h>

#include <string>

#include "atl/ComPtr.h"
#include "jv/JvData.h"
#include "FqFontString.h"
#include "FqFrame.h"
#include "fq/FqFrameMsg.h"

// What a placed piece keeps between paints: the font string that drew it and the underline it was
// shaped with, so a repaint in the same look reuses the shaped text.
struct CFqRSPaintCache {
    atl::CComPtr<IFqFontString> painter;
    int underline = -1;
    UINT format = 0;
};

class CFqRSItem {
public:
    // owner is the control's frame, borrowed: the control owns its items.
    explicit CFqRSItem(IFqFrame *owner, BOOL colorize);
    virtual ~CFqRSItem();

    virtual std::wstring GetContent() const = 0;
    // Draws characters first..end (-1: to the end) into rect; with ellipsis a cut text ends in "...".
    virtual void Draw(int first, int end, UINT_PTR canvas, const RECT &rect, bool ellipsis, CFqRSPaintCache &cache) = 0;
    // The piece from first that fits into rect on a row of rowWidth: next is where the item goes on
    // (-1: it ended), newline whether a line feed ended the piece.
    virtual void Fit(int first, HDC dc, const RECT &rect, int rowWidth, int *next, bool *newline) = 0;
    virtual SIZE Measure(int first, int end, HDC dc) = 0;
    virtual void SetContent(const std::wstring &content) = 0;
    // "cursor", "toolTip", "colorize" for every item.
    virtual void ParseAttributes(IJvData *node);
    virtual void HandleMsg(tagBaseArg *record, LRESULT *result);

    const std::wstring &Label() const { return m_label; }
    void SetLabel(const std::wstring &label) { m_label = label; }
    // The cursor manager's cursor of the name; false (the cursor kept) when it has none.
    bool SetCursorName(LPCWSTR name);

protected:
    IFqFrame *Owner() const { return m_owner; }
    BOOL m_colorize;

private:
    std::wstring m_label;
    std::wstring m_toolTip;
    HCURSOR m_cursor;
    IFqFrame *m_owner; // borrowed
};
