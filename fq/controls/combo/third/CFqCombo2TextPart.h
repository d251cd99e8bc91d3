// The left part of the third combo box: the one interface of its two forms, the edit part (style 0, a
// native edit window over the box) and the label part (style 1, a drawn read-only text). The box owns
// its part and talks to it only through these operations; an operation a form has no use for does
// nothing.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include "FqFont.h"
#include "FqFrame.h"

class CFqCombo2TextPart {
public:
    virtual ~CFqCombo2TextPart() {}
    virtual void SetFont(IFqFont *font) = 0;
    virtual void SetText(BSTR text) = 0;
    // FALSE for a null out pointer, one already holding a string, or no window or text.
    virtual BOOL GetText(BSTR *text) = 0;
    virtual void SetNumberOnly(BOOL on) = 0;
    virtual void SetLimitText(int limit) = 0;
    virtual HWND GetPartWindow() = 0;
    // The box got a new parent frame (null: none).
    virtual void FollowParent(IFqFrame *parent) = 0;
    // For the box's host frame; FALSE when the part could not be made.
    virtual BOOL CreatePart(IFqFrame *host) = 0;
    virtual void DestroyPart() = 0;
    // A rectangle in box coordinates.
    virtual void SetPartRect(IFqFrame *box, const RECT &rect) = 0;
    virtual void EnablePart(BOOL enable) = 0;
    virtual void FocusPart() = 0;
    virtual void ShowPart(int command) = 0;
    virtual void PaintPart(UINT_PTR canvas) = 0;
    virtual SIZE GetPartSize() = 0;
};
