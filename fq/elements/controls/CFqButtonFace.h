// The face of a button-like control, held by composition: its text parts and image parts (a second pair
// for a second face), the text colours by visual state, the inner border, where the image stands to the
// text and the gap between them, the hidden flags and the drawing options of the parts. The control
// that holds it (the button, the combo button, later controls) keeps its own policy: when to rearrange,
// measure, repaint, and what a setter answers; the face keeps the parts and the fields, makes parts,
// measures and draws them.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include "atl/ComPtr.h"
#include "FqDraw.h"
#include "FqFont.h"
#include "FqFontString.h"

// Where the image stands relative to the text.
enum FQ_TEXT_IMAGE_RELATION {
    FQTIR_IMAGE_ABOVE = 1,
    FQTIR_IMAGE_BELOW = 2,
    FQTIR_IMAGE_LEFT = 3,
    FQTIR_IMAGE_RIGHT = 4,
};

class CFqButtonFace {
public:
    // Where text parts come from: the framework's object registry (they get the face's text format) or
    // the platform core (its classes of every module; no format given).
    enum TextSource { kTextFromFramework, kTextFromCore };
    // The text colours by visual state (state & 3).
    enum TextColor { kNormalColor = 0, kHighlightColor = 1, kPushedColor = 2, kTextColorCount = 3 };
    static const int kFaces = 2;

    struct Defaults {
        RECT border;
        int relation;
        int gap;
        TextSource textSource;
    };
    explicit CFqButtonFace(const Defaults &defaults);

    // The parts of face 0 and face 1 (null until made or given).
    atl::CComPtr<IFqFontString> &TextPart(int face) { return m_text[face]; }
    atl::CComPtr<IFqDraw> &ImagePart(int face) { return m_image[face]; }
    IFqFontString *TextPart(int face) const { return m_text[face]; }
    IFqDraw *ImagePart(int face) const { return m_image[face]; }
    void ReleaseTexts();
    void ReleaseParts();

    // The text part of the face, made when absent; E_FAIL when it cannot be made.
    HRESULT EnsureTextPart(int face);
    // The text of the face's part: E_FAIL without the part.
    HRESULT GetText(int face, BSTR *value) const;
    // Makes the part if absent and sets its text: the part's result, or E_FAIL without a part.
    HRESULT SetText(int face, BSTR value);
    // The font of the first text part: E_FAIL without it.
    HRESULT GetFont(IFqFont **value) const;
    // The format of a new text part, and the one `prefix` gives the parts that exist.
    UINT TextFormat(bool existing) const;
    // Gives the existing text parts the format of the prefix flag.
    void ApplyPrefix(BOOL prefix);

    // A new texture of the framework's registry with the face's gray and colorize flags and transparency
    // on; the creation's failure (E_FAIL for a success without an object).
    HRESULT NewTexture(IFqTexture **out) const;
    // The file of the face's image part through IFqTexture: E_FAIL without a part or for another kind.
    HRESULT GetTextureFile(int face, BSTR *file) const;

    // Text colours cross as ARGB and are kept as RGB; a normal colour also fills the others still 0.
    HRESULT GetColor(TextColor which, DWORD *value) const;
    void PutColor(TextColor which, DWORD value);
    COLORREF ColorOf(int visual) const;

    const RECT &Border() const { return m_border; }
    void SetBorder(const RECT &border) { m_border = border; }
    HRESULT GetBorder(int *left, int *top, int *right, int *bottom) const;
    void PutBorder(int left, int top, int right, int bottom) { m_border = RECT{left, top, right, bottom}; }
    // The rectangle less the border.
    RECT Inside(RECT rect) const;

    // The parts' measures with the hints: (0, 0) for an absent or hidden part.
    SIZE MeasureText(int face, int cx, int cy) const;
    SIZE MeasureImage(int face, int cx, int cy) const;
    // The image beside the text (relations left and right) rather than above or below it.
    bool SideBySide() const { return relation == FQTIR_IMAGE_LEFT || relation == FQTIR_IMAGE_RIGHT; }

    // Draws an image part at the rectangle with the face's gray flag and constant opacity.
    void DrawImage(UINT_PTR canvas, IFqDraw *image, RECT rect) const;
    // Draws a text part at the rectangle, opaque, in the colour of the visual state.
    void DrawText(UINT_PTR canvas, IFqFontString *text, RECT rect, int visual) const;

    // The fields controls read and set as they are.
    int relation;
    int gap;
    BOOL textHidden;
    BOOL textureHidden;
    BOOL textColorize;
    BOOL textureColorize;
    BOOL textureGray;
    BOOL prefix;
    double textureAlpha;

private:
    atl::CComPtr<IFqFontString> m_text[kFaces];
    atl::CComPtr<IFqDraw> m_image[kFaces];
    COLORREF m_colors[kTextColorCount];
    RECT m_border;
    TextSource m_textSource;
};
