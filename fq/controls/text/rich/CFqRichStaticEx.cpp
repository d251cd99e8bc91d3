/*
 * Turns markup, or items added one at a time, into a list of owned items, flows them into rows of
 * placed pieces, and paints and routes pointer input by those pieces. A placement names its item
 * by index, so clearing the items clears the placements too. Changing the items sets a dirty flag;
 * the next measure, paint, hit test or row count goes through LayoutItems, which runs FlowItems
 * only when the flag or the width calls for it. A pointer message is mapped to the item under it
 * and handed to that item; presses and clicks then also fire an event.
 */
#include "CFqRichStaticEx.h"

#include <algorithm>
#include <climits>

#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqAttributeReader.h"
#include "draw/FqTextChars.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqElementApi.h"
#include "fq/FqEventIds.h"
#include "fq/FqFrameMsg.h"
#include "jv/JvString.h"
#include "jv/JvXml.h"
#include "jv/JvXmlChildren.h"
#include "pentrix/Pentrix.h"
#include "runtime/FqLog.h"
#include "runtime/FqScreenMeasure.h"
#include "FqMarkupServices.h"
#include "CFqRSImageItem.h"
#include "CFqRSLinkItemEx.h"
#include "CFqRSTextItem.h"

namespace {

const DWORD kBlack = 0xFF000000;
// What a control may hold: the markup of a content, and the characters of all its items together (an
// item without text counts one). Past them a content is refused, or its text cut, with a log line.
const size_t kMaxContentMarkup = 1 << 20;
const size_t kMaxHeldChars = 1 << 16;

std::wstring Lower(std::wstring text)
{
    for (wchar_t &ch : text)
        ch = towlower(ch);
    return text;
}

// With value set, reads the node's own value, as a text node needs; otherwise takes the text of
// the element and its descendants together. A failed call or a null string gives an empty text.
std::wstring NodeText(IXMLDOMNode *node, bool value)
{
    std::wstring text;
    if (value) {
        VARIANT v;
        VariantInit(&v);
        if (SUCCEEDED(node->get_nodeValue(&v)) && v.vt == VT_BSTR && v.bstrVal)
            text.assign(v.bstrVal, SysStringLen(v.bstrVal));
        // The variant owns the string it was given, so it is cleared only after the copy is taken.
        VariantClear(&v);
        return text;
    }
    BSTR content = nullptr;
    if (SUCCEEDED(node->get_text(&content)) && content)
        text.assign(content, SysStringLen(content));
    SysFreeString(content);
    return text;
}

// The content as a document of its own. White space is the content's: the root keeps it.
atl::CComPtr<IXMLDOMElement> LoadContent(const std::wstring &content)
{
    // An XML document has exactly one root element, so the wrapper lets a content with several
    // nodes side by side, such as text, a link and more text, still load.
    const std::wstring document = L"<RS xml:space=\"preserve\">" + content + L"</RS>";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, document.c_str(), static_cast<int>(document.size()), nullptr,
                                          0, nullptr, nullptr);
    // The first call only asked for the byte count; the second fills a buffer of that size. Both
    // are given the source length, so no terminating null is counted or written.
    std::string utf8(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, document.c_str(), static_cast<int>(document.size()), &utf8[0], bytes,
                            nullptr, nullptr);
    atl::CComPtr<IXMLDOMDocument> xml;
    atl::CComPtr<IXMLDOMElement> root;
    // A failed load, a missing document and a missing root element all end as a null root, which
    // ParseContent tests for.
    if (FAILED(xml.KeepIfSucceeded(
            Util::FS::LoadXmlFromMemory(utf8.data(), static_cast<DWORD>(utf8.size()), &xml))) ||
        !xml || FAILED(root.KeepIfSucceeded(xml->get_documentElement(&root))))
        root = nullptr;
    return root;
}

// Builds the enter and leave records that the control makes up for its items out of a move
// message. The initialisation comes first so that it cannot overwrite the position and keys set
// after it.
template <class Record> Record ItemRecord(DWORD id, int x, int y, DWORD keys)
{
    Record record;
    FqInitFrameMsg(&record, id);
    record.x = x;
    record.y = y;
    record.dwKeyState = keys;
    return record;
}

} // namespace

// Starts with no hovered item (-1) and no row limit (-1, as only limits from 1 up count). The
// dirty flag starts set, so the first request lays out whatever the cached width says.
CFqRichStaticEx::CFqRichStaticEx()
    : m_hovered(-1), m_maxRows(-1), m_rowCount(0), m_defaultTextColor(kBlack), m_dirty(true), m_laidOutWidth(0),
      m_laidOutSize{0, 0}, m_layoutCount(0), m_heldChars(0),
      m_cutLogged(false)
{
}

CFqRichStaticEx::~CFqRichStaticEx()
{
    m_placements.clear();
    m_items.clear();
}

void CFqRichStaticEx::ParseOwnAttributes(IJvData *node)
{
    atl::CComQIPtr<IFqRichStaticEx> self(m_owner);
    FqAttributeReader read(node);
    // The colour is read before the content because ParseContent copies it into the items as it
    // makes them.
    read.Color(L"defaultTextColor",
               FqSetThrough(self.p, &IFqRichStaticEx::put_defaultTextColor, this, &CFqRichStaticEx::put_defaultTextColor));
    read.Text(L"content", FqSetThrough(self.p, &IFqRichStaticEx::put_content, this, &CFqRichStaticEx::put_content));
    read.Int(L"maxRows", FqSetThrough(self.p, &IFqRichStaticEx::put_maxRows, this, &CFqRichStaticEx::put_maxRows));
}

// ---- properties

HRESULT CFqRichStaticEx::get_content(BSTR *value)
{
    return CopyText(m_content.c_str(), value);
}

HRESULT CFqRichStaticEx::put_content(BSTR value)
{
    ParseContent(FqTextOf(value));
    Invalidate(nullptr);
    return S_OK;
}

HRESULT CFqRichStaticEx::get_maxRows(int *value) { return FqGetValue(m_maxRows, value); }

// A value below 1 means no limit. A limit of exactly 1 also turns off wrapping at the control's
// width, as LayoutItems then flows at kUnboundedRow. The flag is needed because the cached layout
// is otherwise compared by width alone.
HRESULT CFqRichStaticEx::put_maxRows(int value)
{
    m_maxRows = value;
    m_dirty = true;
    InvalidateAutoSize();
    return S_OK;
}

FQ_FIELD_PROPERTY(CFqRichStaticEx, defaultTextColor, DWORD, m_defaultTextColor)

HRESULT CFqRichStaticEx::get_itemConfig(BSTR *value) { return CopyText(m_itemConfig.c_str(), value); }

// Counts only for contents parsed afterwards: ParseContent applies it to nodes without a config of
// their own, while items already made, and those from the Add methods, do not take it.
HRESULT CFqRichStaticEx::put_itemConfig(BSTR value)
{
    m_itemConfig = FqTextOf(value);
    return S_OK;
}

HRESULT CFqRichStaticEx::get_rowCount(int *value)
{
    // The count belongs to the last layout, so pending changes are laid out first; a null out
    // pointer is spared that work.
    if (value)
        EnsureRows();
    return FqGetValue(m_maxRows >= 1 ? std::min(m_rowCount, m_maxRows) : m_rowCount, value);
}

// ---- items

IFqFont *CFqRichStaticEx::ItemFont()
{
    // One font object serves every item that keeps its starting font: an item replaces it, never changes it.
    if (!m_itemFont)
        m_itemFont = NewItemFont();
    return m_itemFont;
}

// Resets everything that refers to the items by index along with the items: a placement or hovered
// index left behind would point past the end of the list. The character count and the log flag
// start again for the next content. The markup in m_content stays as it was.
HRESULT CFqRichStaticEx::ClearItems()
{
    m_placements.clear();
    m_items.clear();
    m_hovered = -1;
    m_dirty = true;
    m_heldChars = 0;
    m_cutLogged = false;
    return S_OK;
}

// Has the agents merge the named configs into a fresh tree, then lets the item read the
// "properties" node of that tree. On a failure the item is left as it was; the callers here ignore
// the answer, so such an item is still added, just without the config.
HRESULT CFqRichStaticEx::ApplyConfig(CFqRSItem &item, BSTR configs)
{
    atl::CComPtr<IFqConfigAgentMgr> agents;
    if (!Util::Fq::GetConfigAgentMgr(&agents) || !agents)
        return E_FAIL;
    // The agents merge their values into the tree's "properties" node: it must be there beforehand.
    atl::CComPtr<IJvData> tree, properties;
    if (FAILED(tree.KeepIfSucceeded(Util::Data::CreateJvData(&tree))) || !tree ||
        FAILED(properties.KeepIfSucceeded(Util::Data::CreateJvData(&properties))) || !properties ||
        FAILED(tree->PutData(L"properties", properties)))
        return E_FAIL;
    HRESULT hr = agents->PrepareMetadata(configs, tree);
    if (FAILED(hr))
        return hr;
    item.ParseAttributes(properties);
    return S_OK;
}

bool CFqRichStaticEx::Append(std::unique_ptr<CFqRSItem> item)
{
    // Cannot wrap below zero: an item is counted in full only when it fits the room left, and a
    // cut one sets the count to exactly the limit.
    const size_t room = kMaxHeldChars - m_heldChars;
    CFqRSTextItem *text = dynamic_cast<CFqRSTextItem *>(item.get());
    const size_t length = text ? text->GetContent().size() : 0;
    if (room == 0 || length > room) {
        if (!m_cutLogged)
            LogPrintf(JV_LOG_HERE, 2, L"RichStaticEx",
                      L"CFqRichStaticEx::Append| the items hold more than %d characters: the rest is cut",
                      static_cast<int>(kMaxHeldChars));
        m_cutLogged = true;
        if (room == 0)
            return false;
        // Cut between whole characters: no lone half of a pair, no base without its marks. What was
        // cut fills the control.
        const std::wstring content = text->GetContent();
        // Only a text item gets here, since other items have length 0 and never exceed the room.
        // With 65530 characters held the room is 6, so a text of 10 is cut at the character start
        // at or before position 6, and may keep fewer than 6.
        const int keep = FqCharStartAtOrBefore(content.c_str(), static_cast<int>(content.size()), static_cast<int>(room));
        text->SetContent(content.substr(0, static_cast<size_t>(keep)));
        m_heldChars = kMaxHeldChars;
    } else {
        // An empty text or an image still counts one, so the limit also bounds the number of
        // items.
        m_heldChars += std::max<size_t>(1, length);
    }
    m_items.push_back(std::move(item));
    m_dirty = true;
    return true;
}

// Replaces all items, including those from the Add methods, with what the markup describes. The
// markup is stored before its size is checked, so get_content answers even a refused content.
void CFqRichStaticEx::ParseContent(const std::wstring &content)
{
    ClearItems();
    m_content = content;
    atl::CComPtr<IXMLDOMElement> root;
    if (content.size() > kMaxContentMarkup)
        LogPrintf(JV_LOG_HERE, 2, L"RichStaticEx",
                  L"CFqRichStaticEx::ParseContent| a content of %d characters is refused (at most %d)",
                  static_cast<int>(std::min<size_t>(content.size(), INT_MAX)), static_cast<int>(kMaxContentMarkup));
    else
        root = LoadContent(content);
    atl::CComPtr<IXMLDOMNode> rootNode;
    if (root)
        rootNode.QueryFrom(root, IID_IXMLDOMNode);
    Util::FS::ForEachXmlChild(rootNode, [&](IXMLDOMNode *node) {
        BSTR nameText = nullptr;
        // Answering true moves on to the next node; false, which comes only from a full Append,
        // ends the walk.
        if (FAILED(node->get_nodeName(&nameText))) {
            SysFreeString(nameText);
            return true;
        }
        // Lowering the name makes the match ignore case, so Link and LINK both make a link item.
        const std::wstring name = Lower(FqTextOf(nameText));
        SysFreeString(nameText);
        std::unique_ptr<CFqRSItem> item;
        std::wstring text;
        if (name == L"#text" || name == L"text") {
            auto made = std::make_unique<CFqRSTextItem>(GetSelfFrame(), ItemFont());
            made->SetColor(m_defaultTextColor);
            item = std::move(made);
            text = NodeText(node, name == L"#text");
        } else if (name == L"link") {
            auto made = std::make_unique<CFqRSLinkItemEx>(GetSelfFrame(), ItemFont());
            made->SetColor(m_defaultTextColor);
            item = std::move(made);
            text = NodeText(node, false);
        } else if (name == L"image") {
            item = std::make_unique<CFqRSImageItem>(GetSelfFrame());
            text = NodeText(node, false);
        } else {
            return true; // other elements, comments, sections and instructions with their content
        }
        // Content first, then config, then label: a label attribute therefore replaces a label
        // that the config may have set. The shared item config is used only when the node has no
        // config attribute, never on top of one.
        item->SetContent(text);
        CJvBSTR configs, label;
        if (Util::FS::GetXmlNodeAttribute(node, L"config", &configs) == 0)
            ApplyConfig(*item, configs);
        else if (!m_itemConfig.empty())
            ApplyConfig(*item, CJvBSTR(m_itemConfig.c_str()));
        if (Util::FS::GetXmlNodeAttribute(node, L"label", &label) == 0)
            item->SetLabel(FqTextOf(label));
        return Append(std::move(item)); // full: nothing after it is kept
    });
    InvalidateAutoSize();
}

// Sets the label in every case, so a null one replaces whatever the item had, while a null cursor
// leaves the item's cursor name alone. The answer is S_OK even when the control is full and Append
// drops the item.
HRESULT CFqRichStaticEx::AddAndLayOut(std::unique_ptr<CFqRSItem> item, BSTR label, BSTR cursor)
{
    item->SetLabel(FqTextOf(label));
    if (cursor)
        item->SetCursorName(cursor);
    Append(std::move(item));
    InvalidateAutoSize();
    return S_OK;
}

HRESULT CFqRichStaticEx::AddTextItem(BSTR text, DWORD argb, IFqFont *font, BSTR label, BSTR cursor)
{
    auto item = std::make_unique<CFqRSTextItem>(GetSelfFrame(), ItemFont());
    item->SetColor(argb);
    item->SetContent(FqTextOf(text));
    item->SetFont(font);
    return AddAndLayOut(std::move(item), label, cursor);
}

HRESULT CFqRichStaticEx::AddImageItem(BSTR file, BSTR label, BSTR cursor)
{
    auto item = std::make_unique<CFqRSImageItem>(GetSelfFrame());
    item->SetContent(FqTextOf(file));
    return AddAndLayOut(std::move(item), label, cursor);
}

HRESULT CFqRichStaticEx::AddLinkItem(BSTR text, BSTR configs, BSTR label)
{
    auto item = std::make_unique<CFqRSLinkItemEx>(GetSelfFrame(), ItemFont());
    // The config goes in before the text, so the text passed by the caller is the one that stands.
    ApplyConfig(*item, configs);
    item->SetContent(FqTextOf(text));
    return AddAndLayOut(std::move(item), label, nullptr);
}

// The type must be exactly "image", "link" or "text" in lower case, unlike element names in
// markup. Anything else fails before an item is made.
HRESULT CFqRichStaticEx::AddItem(BSTR type, IJvData *attributes)
{
    const std::wstring kind = FqTextOf(type);
    std::unique_ptr<CFqRSItem> item;
    if (kind == L"image") {
        item = std::make_unique<CFqRSImageItem>(GetSelfFrame());
    } else if (kind == L"link" || kind == L"text") {
        std::unique_ptr<CFqRSTextItem> made;
        if (kind == L"link")
            made = std::make_unique<CFqRSLinkItemEx>(GetSelfFrame(), ItemFont());
        else
            made = std::make_unique<CFqRSTextItem>(GetSelfFrame(), ItemFont());
        made->SetColor(m_defaultTextColor);
        item = std::move(made);
    } else {
        return E_FAIL;
    }
    if (attributes) {
        item->ParseAttributes(attributes);
        CJvBSTR configs;
        if (attributes->GetString(L"config", &configs) == S_OK)
            ApplyConfig(*item, configs); // config values override the tree's
    }
    // AddAndLayOut overwrites the label, so the one read from the attributes or config is copied
    // out here and passed back in. The copy is taken before the item is moved away.
    const std::wstring label = item->Label();
    return AddAndLayOut(std::move(item), CJvBSTR(label.c_str()), nullptr);
}

// ---- layout

int CFqRichStaticEx::FrameWidth()
{
    const RECT client = GetClientRect();
    return client.right - client.left;
}

// The height hint plays no part: the height follows from the rows that the width gives.
HRESULT CFqRichStaticEx::CalcSize(int widthHint, int, SIZE *size)
{
    if (!size)
        return E_FAIL;
    *size = LayoutItems(widthHint);
    return S_OK;
}

SIZE CFqRichStaticEx::LayoutItems(int width)
{
    BOOL autoWidth = FALSE;
    get_autoWidth(&autoWidth);
    // With one fixed width for all unwrapped layouts, a resize of the frame does not cause a new
    // layout. Rows then end only where an item breaks or a piece is wider than 65535.
    if (autoWidth || m_maxRows == 1)
        width = kUnboundedRow;
    // Whatever changes the items must set the dirty flag, as a stale layout at the same width
    // would be reused here.
    if (!m_dirty && width == m_laidOutWidth)
        return m_laidOutSize;
    CFqMeasureDC dc;
    m_laidOutSize = FlowItems(width, dc.Get());
    m_laidOutWidth = width;
    m_dirty = false;
    ++m_layoutCount;
    return m_laidOutSize;
}

void CFqRichStaticEx::EnsureRows()
{
    LayoutItems(FrameWidth());
}

// Closes a row once its height is known, which is only after its last piece. With y 40 and a
// height of 20, a piece 14 high ends up from 46 to 60. The pieces move into m_placements, so the
// row is empty for the next one.
void CFqRichStaticEx::EndRow(std::vector<CFqRSPlacement> &row, int y, int height)
{
    for (CFqRSPlacement &placement : row) {
        const int h = placement.rect.bottom - placement.rect.top;
        placement.rect.bottom = y + height; // bottom-aligned, its height kept
        placement.rect.top = placement.rect.bottom - h;
        m_placements.push_back(std::move(placement));
    }
    row.clear();
}

// Places the items left to right, cutting an item into several pieces where it must wrap. Pieces
// wait in a local row until EndRow aligns them, and x is the room already used in that row.
SIZE CFqRichStaticEx::FlowItems(int width, HDC dc)
{
    BOOL autoWidth = FALSE;
    get_autoWidth(&autoWidth);
    m_placements.clear();
    m_rowCount = 0;
    int y = 0, rowHeight = 0, x = 0;
    std::vector<CFqRSPlacement> row;
    for (size_t i = 0; i < m_items.size(); ++i) {
        CFqRSItem *item = m_items[i].get();
        if (!item)
            continue;
        const SIZE whole = item->Measure(0, -1, dc);
        int first = 0;
        for (;;) {
            int next = -1;
            bool newline = false;
            // Fit gets the room left in this row and the full row width. With width 100 and x 60
            // the room is 40; if it answers next 5, the piece runs from first up to 5 and the rest
            // starts a new row. A next of -1 means the item is finished.
            item->Fit(first, dc, RECT{0, 0, width - x, whole.cy}, width, &next, &newline);
            const SIZE piece = item->Measure(first, next, dc);
            CFqRSPlacement placement = {static_cast<int>(i), first, next, {x, y, x + piece.cx, y + piece.cy}, {}};
            row.push_back(std::move(placement));
            rowHeight = std::max(rowHeight, static_cast<int>(piece.cy));
            // A piece wider than the row ends it even when its item is finished, so the next item
            // starts at x 0 and not beyond the right edge.
            if (newline || next >= 0 || piece.cx > width) {
                EndRow(row, y, rowHeight);
                if (rowHeight > 0)
                    ++m_rowCount;
                // Items past the limit get no placement, so they are neither painted nor hit. The
                // last piece placed here is the one Paint gives the ellipsis. A row of no height
                // does not count towards the limit.
                if (m_maxRows >= 1 && m_rowCount == m_maxRows)
                    return SIZE{width, y + rowHeight};
                y += rowHeight;
                rowHeight = 0;
                x = 0;
            } else {
                x += piece.cx;
            }
            // A next equal to first goes round again: nothing was taken, but x is now 0, so the
            // same characters are tried against a whole row. A next before first ends the item,
            // which keeps the loop from stepping back.
            if (next < 0 || next < first)
                break;
            first = next;
        }
    }
    // The last row is still open here unless the row limit returned earlier, so it is aligned and
    // counted now.
    EndRow(row, y, rowHeight);
    ++m_rowCount;
    return SIZE{autoWidth ? x : width, y + rowHeight};
}

// ---- paint and input

void CFqRichStaticEx::Paint(UINT_PTR canvas)
{
    // The automatic size is brought up to date first, so that the rows are laid out for the width
    // the frame then has.
    UpdateAutoSize();
    LayoutItems(FrameWidth());
    const RECT client = GetClientRect();
    const int clientWidth = client.right - client.left;
    // Pieces wholly outside what the canvas lets through draw nothing: a long text paints what shows.
    RECT drawable = {0, 0, 0, 0};
    HDC dc = canvas ? GetCanvasHandle(reinterpret_cast<HPCANVAS>(canvas)) : nullptr;
    // Without a device context or a usable clip box nothing is skipped and every piece is drawn.
    const bool clipped = dc && GetClipBox(dc, &drawable) != ERROR;
    for (size_t i = 0; i < m_placements.size(); ++i) {
        CFqRSPlacement &placement = m_placements[i];
        CFqRSItem *item = placement.item < static_cast<int>(m_items.size()) ? m_items[placement.item].get() : nullptr;
        if (!item)
            continue;
        // A single row may have been laid out far wider than the control, so any of its pieces can
        // be the one that meets the edge. In a client area 200 wide, a piece from 150 to 260 is
        // narrowed to end at 200 and drawn with the ellipsis allowed.
        const bool ellipsis = i + 1 == m_placements.size() || m_rowCount == 1;
        RECT rect = placement.rect;
        if (m_rowCount == 1)
            rect.right = std::min(rect.right, static_cast<LONG>(clientWidth));
        OffsetRect(&rect, client.left, client.top);
        if (clipped) {
            RECT reach = rect, shown = {0, 0, 0, 0};
            // The margin is the height of the piece: one from 100 to 120 reaches to 140, so it is
            // still drawn when the clip box starts at 135.
            const int overhang = rect.bottom - rect.top; // italics and accents reach past the box
            InflateRect(&reach, overhang, overhang);
            if (!IntersectRect(&shown, &reach, &drawable))
                continue;
        }
        item->Draw(placement.first, -1, canvas, rect, ellipsis, placement.paint);
    }
}

// Gives the index of the item under a screen point, or -1 between and outside the pieces. The rows
// are made first because the pointer can arrive before the first paint or after a change.
int CFqRichStaticEx::HitTestItem(int screenX, int screenY)
{
    EnsureRows();
    RECT screen = {0, 0, 0, 0}, padding = {0, 0, 0, 0};
    GetScreenRect(&screen);
    get_padding(&padding);
    // Placements are relative to the padded area. With the frame at screen x 300 and a left
    // padding of 5, a pointer at 325 becomes 20.
    const POINT local = {screenX - screen.left - padding.left, screenY - screen.top - padding.top};
    for (const CFqRSPlacement &placement : m_placements)
        if (PtInRect(&placement.rect, local))
            return placement.item >= 0 && placement.item < static_cast<int>(m_items.size()) ? placement.item : -1;
    return -1;
}

// The index must be a valid one, as it is not checked here. The item is read in full before the
// event fires, since a listener may clear the items.
void CFqRichStaticEx::FireItemEvent(int eventId, int index, int x, int y)
{
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (!bag)
        return;
    bag->PutInt(L"nIndex", index);
    bag->PutString(L"strLabel", m_items[index]->Label().c_str());
    bag->PutString(L"strText", m_items[index]->GetContent().c_str());
    bag->PutInt(L"nX", x);
    bag->PutInt(L"nY", y);
    atl::CComPtr<IFqFrame> keep(GetSelfFrame()); // a listener may let the control go
    FireEvent(eventId, bag);
}

// Acts only on messages for the control's own frame. Most cases break to the base class, which
// sees the message too; painting and a cursor set by an item return at once.
HRESULT CFqRichStaticEx::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                        BOOL *continueRoute)
{
    if (!record || !target || !atl::IsSameObject(target, GetSelfFrame()))
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    // The record's size tells whether it really carries a position and keys; pointer cases given a
    // shorter record skip to the base class unread.
    const bool pointer = record->dwSize >= sizeof(tagMouseArg);
    const tagMouseArg *mouse = reinterpret_cast<const tagMouseArg *>(record);
    auto answerOne = [result] {
        if (result)
            *result = 1;
    };
    switch (record->dwMsgId) {
    case FQMSG_MOUSEMOVE: {
        if (!pointer)
            break;
        const int hit = HitTestItem(mouse->x, mouse->y);
        // The old item is left before the new one is entered. Moving from item 2 to item 3 sends
        // leave to 2, then enter and the move itself to 3; moving into a gap gives hit -1 and
        // sends only the leave.
        if (m_hovered >= 0 && hit != m_hovered) {
            tagMouseArg leave = ItemRecord<tagMouseArg>(FQMSG_MOUSELEAVE, mouse->x, mouse->y, mouse->dwKeyState);
            m_items[m_hovered]->HandleMsg(reinterpret_cast<tagBaseArg *>(&leave), nullptr);
            Invalidate(nullptr);
        }
        if (hit >= 0 && hit != m_hovered) {
            tagMouseArg enter = ItemRecord<tagMouseArg>(FQMSG_MOUSEENTER, mouse->x, mouse->y, mouse->dwKeyState);
            m_items[hit]->HandleMsg(reinterpret_cast<tagBaseArg *>(&enter), nullptr);
            Invalidate(nullptr);
        }
        m_hovered = hit;
        if (hit >= 0)
            m_items[hit]->HandleMsg(record, nullptr);
        answerOne();
        break;
    }
    case FQMSG_MOUSELEAVE:
        if (m_hovered >= 0 && m_hovered < static_cast<int>(m_items.size()))
            m_items[m_hovered]->HandleMsg(record, nullptr);
        m_hovered = -1;
        Invalidate(nullptr);
        answerOne();
        break;
    case FQMSG_LBUTTONDOWN:
    case FQMSG_LBUTTONUP:
    case FQMSG_LCLICK:
    case FQMSG_RBUTTONDOWN:
    case FQMSG_RCLICK: {
        if (!pointer)
            break;
        const int hit = HitTestItem(mouse->x, mouse->y);
        if (hit >= 0) {
            m_items[hit]->HandleMsg(record, nullptr);
            const DWORD id = record->dwMsgId;
            if (id == FQMSG_LBUTTONDOWN || id == FQMSG_LBUTTONUP)
                Invalidate(nullptr);
            // A left button release maps to 0: the item gets the message and is repainted, but no
            // event fires. The click that may follow has its own message.
            const int eventId = id == FQMSG_LBUTTONDOWN   ? FQEVT_RICHSTATICEX_ITEMLBUTTONDOWN
                                : id == FQMSG_LCLICK      ? FQEVT_RICHSTATICEX_ITEMCLICK
                                : id == FQMSG_RBUTTONDOWN ? FQEVT_RICHSTATICEX_ITEMRBUTTONDOWN
                                : id == FQMSG_RCLICK      ? FQEVT_RICHSTATICEX_ITEMRCLICK
                                                          : 0;
            if (eventId)
                FireItemEvent(eventId, hit, mouse->x, mouse->y);
        }
        answerOne();
        break;
    }
    case FQMSG_SETCURSOR: {
        const tagSetCursorArg *arg = reinterpret_cast<const tagSetCursorArg *>(record);
        if (record->dwSize < sizeof(tagSetCursorArg))
            break;
        const int hit = HitTestItem(arg->x, arg->y);
        // The item reports through this local answer whether it set a cursor. Left at 0, the
        // message goes on to the base class.
        LRESULT set = 0;
        if (hit >= 0)
            m_items[hit]->HandleMsg(record, &set);
        if (set) {
            // The item's cursor stays: nothing after it sets another.
            if (handled)
                *handled = TRUE;
            answerOne();
            return S_OK;
        }
        break;
    }
    case FQMSG_PAINT:
        if (record->dwSize >= sizeof(tagPaintArg))
            Paint(reinterpret_cast<UINT_PTR>(reinterpret_cast<const tagPaintArg *>(record)->hCanvas));
        return S_OK;
    case FQMSG_SIZECHANGE:
        // The rows follow the new width when next needed: laid out now, a size given before the
        // content made a layout of its own.
        InvalidateAutoSize();
        break;
    default:
        break;
    }
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}
