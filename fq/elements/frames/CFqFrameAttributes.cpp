// The frame's markup attributes, read and applied in a fixed order (later ones may override earlier
// ones: "sizeAsParent" after "anchor", "dragMove" after "oleDrag", "alpha" after "opaque").
#include "CFqFrame.h"
#include "FqFrameIids.h"

// The base class reads its own attributes first. The setters are then called through the self
// interface, and their results are not checked here: a refusal, such as put_autoWidth on a frame
// that cannot measure itself, does not stop the attributes after it. A null node gives S_FALSE; a
// frame without a self interface gets the base attributes only and still returns S_OK.
HRESULT CFqFrame::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqElement::ParseAttributes(node);
    IFqFrame *self = GetSelfFrame();
    if (!self)
        return S_OK;

    FqAttributeReader read(node);
    read.Rect(L"rect", self, &IFqFrame::put_rect);
    read.Rect(L"margin", self, &IFqFrame::put_margin);
    read.Rect(L"padding", self, &IFqFrame::put_padding);
    read.Draw(L"paddingDraw", self, &IFqFrame::put_paddingDraw);
    // Has to come before "anchor" and "sizeAsParent", because put_location ignores the new
    // position once an anchor is set.
    read.Point(L"location", self, &IFqFrame::put_location);
    read.Size(L"size", self, &IFqFrame::put_size);
    read.Size(L"maxAutoSize", self, &IFqFrame::put_maxAutoSize);
    read.Text(L"anchor", self, &IFqFrame::put_anchor);
    read.Bool(L"hidden", self, &IFqFrame::put_hidden);
    read.Bool(L"oleDrop", self, &IFqFrame::put_oleDrop);
    read.Bool(L"oleDrag", self, &IFqFrame::put_oleDrag);
    read.Bool(L"dragMove", self, &IFqFrame::put_dragMove);
    // A false value is not neutral: put_sizeAsParent then sets an empty anchor and so wipes out
    // what "anchor" has just stored.
    read.Bool(L"sizeAsParent", self, &IFqFrame::put_sizeAsParent);
    // Switching an automatic dimension on marks the frame for measuring, which replaces that
    // dimension of the "size" read above; a dimension left fixed keeps it.
    read.Bool(L"autoWidth", self, &IFqFrame::put_autoWidth);
    read.Bool(L"autoHeight", self, &IFqFrame::put_autoHeight);
    read.Bool(L"colorizeBackground", self, &IFqFrame::put_colorizeBackground);
    read.Int(L"zOrder", self, &IFqFrame::put_zOrder);
    read.Int(L"ncHitTest", self, &IFqFrame::put_ncHitTest);
    read.Bool(L"doubleClick", self, &IFqFrame::put_doubleClick);
    read.Bool(L"opaque", self, &IFqFrame::put_opaque);
    read.Byte(L"alpha", self, &IFqFrame::put_alpha);
    read.Bool(L"sizeAsParent", self, &IFqFrame::put_sizeAsParent);
    read.Draw(L"background", self, &IFqFrame::put_background);
    read.Bool(L"enable", self, &IFqFrame::put_enable);
    read.Bool(L"client", self, &IFqFrame::put_client);
    read.Text(L"toolTip", self, &IFqFrame::put_toolTip);
    read.Text(L"cursor", self, &IFqFrame::put_cursor);
    read.UInt(L"toolTipInitialTime", self, &IFqFrame::put_toolTipInitialTime);
    read.UInt(L"toolTipAutoPopTime", self, &IFqFrame::put_toolTipAutoPopTime);
    read.Bool(L"fillPaddingDraw", self, &IFqFrame::put_fillPaddingDraw);
    read.Text(L"reportId", self, &IFqFrame::put_reportId);
    read.Bool(L"transparent", self, &IFqFrame::put_transparent);
    read.Bool(L"dragSizing", self, &IFqFrame::put_dragSizing);
    read.Enum(L"clipChild", self, &IFqFrame::put_clipChild);
    return S_OK;
}
