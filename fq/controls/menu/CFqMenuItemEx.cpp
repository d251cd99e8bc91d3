/*
 * Draws, measures and runs one entry of the popup menu: picture or check mark, text, shortcut,
 * delete button and sub-menu arrow. Setters that change the needed room call Remeasure, which
 * waits while the item is locked and is caught up by the lock message or the next paint.
 * HandleFrameMsg feeds mouse, paint and default-action messages to the helpers. Hovering starts an
 * open or close timer, and OnTimer looks at where the pointer is by then before it acts on the
 * sub-menu. Paint also records where the delete button lies, which the mouse handling and Click
 * depend on.
 */
#include "CFqMenuItemEx.h"

#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqControlAttributes.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "FqMenuSupport.h"

namespace {

const int kDefaultHeight = 22;
const int kSeparatorHeight = 4;
const int kShortcutGap = 10;
const int kDeleteWidth = 22;
const int kArrowGap = 16;
const int kArrowMargin = 8;
// The left gap less the right gap must equal the side of the button (17 - 5 = 12), or Paint would
// stretch it.
const int kDeleteSide = 12;
const int kDeleteRightGap = 5;
const int kDeleteLeftGap = 17;
const int kShortcutTextGap = 5;
const int kSubMenuReach = 5; // the pointer may stray this far left of a sub-menu and keep it open
// DT_NOPREFIX shows an '&' as it stands. The mnemonic and shortcut formats leave that flag out, so
// there an '&' underlines the character after it.
const UINT kPlainFormat = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_HIDEPREFIX;
const UINT kMnemonicFormat = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
const UINT kShortcutFormat = DT_VCENTER | DT_SINGLELINE;
const int kStateNormal = 0;
const int kStateHover = 1;
const int kStatePushed = 2;
const wchar_t kItemConfig[] = L"menuItemEx";

// Works in screen coordinates, so callers pass rectangles from GetScreenRect, not client ones.
bool CursorIn(const RECT &rect)
{
    POINT cursor = {0, 0};
    ::GetCursorPos(&cursor);
    return ::PtInRect(&rect, cursor) != FALSE;
}

HRESULT FileOf(const atl::CComPtr<IFqTexture> &texture, BSTR *file)
{
    // Without a texture the answer is S_OK and *file is not written, so a caller should null it
    // beforehand. The two delete-texture getters answer E_FAIL instead.
    return texture ? texture->get_file(file) : S_OK;
}

} // namespace

CFqMenuItemEx::CFqMenuItemEx()
    : m_defaultSize{0, kDefaultHeight}, m_check(FALSE), m_enabled(TRUE), m_separator(FALSE), m_canDelete(FALSE),
      m_highlighted(FALSE), m_overDelete(FALSE), m_shortcutFromText(TRUE), m_pendingRemeasure(FALSE),
      m_arrowSize{4, 7}, m_deleteRect{0, 0, 0, 0}, m_textureSize{0, 0}, m_checkTextureSize{0, 0},
      m_imageScaling{16, 16}, m_textColor(0xFF0F5B90), m_selTextColor(0xFFFFFFFF), m_disableTextColor(0xFFBABABA),
      m_maskColor(0xFFFF00FF), m_text2RightSpace(20), m_textLength(0), m_image2TextSpace(5), m_fixLength(0),
      m_fixHeight(0)
{
    m_timer.Create(this, &CFqMenuItemEx::OnTimer);
    // Made here rather than on attach, so that text and font can be set on an item that is not yet
    // in a menu. If it is missing, put_text and put_font answer E_FAIL.
    CreateFontStringElement(&m_text);
}

// The timer was created with a pointer to this item, so it must be cleared before the item is
// gone.
CFqMenuItemEx::~CFqMenuItemEx() { m_timer.Clear(); }

HRESULT CFqMenuItemEx::AttachTo(IFqElement *host, IJvData *metadata)
{
    // A config given before the attach (the menu extension logic's item config) is kept; markup's own
    // "config" comes later and wins.
    if (!m_config.Length())
        put_config(CJvBSTR(kItemConfig));
    HRESULT hr = CFqControl::AttachTo(host, metadata);
    put_ncHitTest(HTCLIENT);
    return hr;
}

HRESULT CFqMenuItemEx::Uninit()
{
    // The reference is moved out of the member before the detach, so that code run by the detach
    // already finds this item without a sub-menu.
    if (atl::CComPtr<IFqMenuEx> sub = std::move(m_subMenu))
        sub->Detach();
    FqLayoutTimers().Erase(m_timer, 0);
    m_separatorDraw = nullptr;
    m_highlightBackground = nullptr;
    m_text = nullptr;
    m_shortcutText = nullptr;
    m_texture = m_arrowTexture = m_checkTexture = m_deleteTexture = m_deleteHighlightTexture = nullptr;
    m_owner = nullptr;
    return CFqControl::Uninit();
}

HRESULT CFqMenuItemEx::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqControl::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader read(node);
    // Must come before "text", because put_text consults this flag to choose the format and to
    // look for a key. "shortcut" follows "text" for a similar reason: an explicit key then
    // replaces the one taken from the text.
    read.Bool(L"shortcutFromText", this, &CFqMenuItemEx::put_shortcutFromText);
    read.Text(L"text", this, &CFqMenuItemEx::put_text);
    read.Int(L"text2RightSpace", this, &CFqMenuItemEx::put_text2RightSpace);
    read.Text(L"shortcut", this, &CFqMenuItemEx::put_shortcut);
    // Must come before the textures, since MakeTexture hands over the mask colour at the moment a
    // texture is made.
    read.Color(L"maskColor", m_maskColor);
    read.Text(L"texture", this, &CFqMenuItemEx::put_texture);
    read.Text(L"arrowTexture", this, &CFqMenuItemEx::put_arrowTexture);
    read.Text(L"checkTexture", this, &CFqMenuItemEx::put_checkTexture);
    read.Color(L"textColor", m_textColor);
    read.Color(L"selTextColor", m_selTextColor);
    read.Color(L"disableTextColor", m_disableTextColor);
    read.Bool(L"check", m_check);
    read.Bool(L"enable", this, &CFqMenuItemEx::put_enable);
    read.Bool(L"seperator", this, &CFqMenuItemEx::put_seperator);
    read.Text(L"group", m_group);
    read.Text(L"reportId", m_reportId);
    atl::CComPtr<IFqMenuEx> subMenu;
    // put_subMenu is called only for a menu really read, so markup without the attribute does not
    // remove one set earlier.
    if (SUCCEEDED(ReadObjectAttribute(node, CJvBSTR(L"subMenu"), subMenu)) &&
        subMenu)
        put_subMenu(subMenu);
    read.Draw(L"hightlightBackground", m_highlightBackground);
    read.Size(L"imageScalingSize", [&](SIZE v) { put_imageScalingSize(v.cx, v.cy); });
    read.Bool(L"canDelete", this, &CFqMenuItemEx::put_canDelete);
    read.Text(L"delTexture", this, &CFqMenuItemEx::put_delTexture);
    read.Text(L"delHightlightTexture", this, &CFqMenuItemEx::put_delHightlightTexture);
    read.Int(L"textLength", m_textLength);
    read.Int(L"fixLength", this, &CFqMenuItemEx::put_fixLength);
    read.Int(L"fixHeight", this, &CFqMenuItemEx::put_fixHeight);
    read.Int(L"image2TextSpace", m_image2TextSpace);
    read.Draw(L"seperatorDraw", m_separatorDraw);
    atl::CComPtr<IFqFrame> owner;
    if (SUCCEEDED(ReadObjectAttribute(node, CJvBSTR(L"owner"), owner)) &&
        owner)
        m_owner = owner;
    read.Font(L"font", this, &CFqMenuItemEx::put_font);
    return S_OK;
}

// Makes a texture with the mask colour of this moment, or returns null if the registry cannot
// supply one. The texture setters reuse an existing texture and change only its file, so they do
// not hand it a mask colour set later.
atl::CComPtr<IFqTexture> CFqMenuItemEx::MakeTexture(BSTR file, bool colorize)
{
    atl::CComPtr<IFqTexture> texture;
    if (FAILED(Util::Fq::CreateObject(IID_IFqTexture, texture)) || !texture)
        return nullptr;
    texture->put_trans(TRUE);
    texture->put_mask(m_maskColor);
    texture->put_file(file);
    if (colorize)
        texture->put_colorize(TRUE);
    return texture;
}

HRESULT CFqMenuItemEx::get_text(BSTR *text) { return FqGetFromPart(m_text, &IFqFontString::get_text, text); }

HRESULT CFqMenuItemEx::put_text(BSTR text)
{
    if (!m_text)
        return E_FAIL;
    const CJvStringW whole(text ? text : L"");
    UINT format = kPlainFormat;
    // The character after the last '&' becomes the key: "Save &As" has it at index 5 and yields
    // "A". A trailing '&' yields nothing, and without a usable '&' the earlier key stays.
    if (m_shortcutFromText) {
        format = kMnemonicFormat;
        const int amp = whole.ReverseFind(L'&');
        if (amp >= 0 && amp + 1 < whole.GetLength()) {
            wchar_t key[2] = {whole[amp + 1], 0};
            m_shortcutKey = key;
            // The base setter is called on purpose: this class's own put_shortcut would also
            // create the separate "(&A)" text beside a label that already shows its key.
            CFqControl::put_shortcut(m_shortcutKey);
        }
    }
    m_text->put_format(format);
    m_text->put_text(CJvBSTR(whole));
    Remeasure();
    return S_OK;
}

HRESULT CFqMenuItemEx::get_shortcutKey(BSTR *key) { return CopyText(m_shortcutKey, key); }

// Sets the key and the text shown for it to the right of the label: "K" is drawn as "(&K)", with
// the K underlined. The text object is made on first use, so items without an explicit shortcut
// reserve no room for one.
HRESULT CFqMenuItemEx::put_shortcut(BSTR text)
{
    m_shortcutKey = text ? text : L"";
    if (!m_shortcutText)
        CreateFontStringElement(&m_shortcutText);
    if (m_shortcutText) {
        m_shortcutText->put_format(kShortcutFormat);
        CJvStringW shown(L"(&");
        shown += m_shortcutKey.GetString();
        shown += L")";
        m_shortcutText->put_text(CJvBSTR(shown));
    }
    Remeasure();
    return CFqControl::put_shortcut(m_shortcutKey);
}

HRESULT CFqMenuItemEx::get_texture(BSTR *file) { return FileOf(m_texture, file); }

HRESULT CFqMenuItemEx::put_texture(BSTR file)
{
    if (!m_texture)
        m_texture = MakeTexture(file, false);
    else
        m_texture->put_file(file);
    SIZE natural = MeasurePart(m_texture, -1, -1);
    // The recorded size changes only when the new picture is larger on at least one side, while
    // the image column grows side by side. From 16 x 16, a 24 x 12 picture makes the column 24 x
    // 16. A later 10 x 10 picture changes neither and is drawn into the 24 x 12 place.
    if (natural.cx > m_textureSize.cx || natural.cy > m_textureSize.cy) {
        m_textureSize = natural;
        m_imageScaling.cx = natural.cx > m_imageScaling.cx ? natural.cx : m_imageScaling.cx;
        m_imageScaling.cy = natural.cy > m_imageScaling.cy ? natural.cy : m_imageScaling.cy;
        Remeasure();
    }
    return S_OK;
}

HRESULT CFqMenuItemEx::get_arrowTexture(BSTR *file) { return FileOf(m_arrowTexture, file); }

HRESULT CFqMenuItemEx::put_arrowTexture(BSTR file)
{
    if (!m_arrowTexture)
        m_arrowTexture = MakeTexture(file, true);
    else
        m_arrowTexture->put_file(file);
    // Replaces the constructor's 4 x 7 with the picture's natural size, from which Remeasure and
    // Paint work out the arrow's room and place.
    if (m_arrowTexture)
        m_arrowSize = MeasurePart(m_arrowTexture, -1, -1);
    return S_OK;
}

HRESULT CFqMenuItemEx::get_checkTexture(BSTR *file) { return FileOf(m_checkTexture, file); }

HRESULT CFqMenuItemEx::put_checkTexture(BSTR file)
{
    if (!m_checkTexture)
        m_checkTexture = MakeTexture(file, true);
    else
        m_checkTexture->put_file(file);
    SIZE natural = MeasurePart(m_checkTexture, -1, -1);
    // The check mark shares the image column with the picture, so the column must fit the larger
    // of the two. Otherwise the labels would be overlapped when the mark is shown.
    if (natural.cx > m_checkTextureSize.cx || natural.cy > m_checkTextureSize.cy) {
        m_checkTextureSize = natural;
        m_imageScaling.cx = natural.cx > m_imageScaling.cx ? natural.cx : m_imageScaling.cx;
        m_imageScaling.cy = natural.cy > m_imageScaling.cy ? natural.cy : m_imageScaling.cy;
        Remeasure();
    }
    return S_OK;
}

HRESULT CFqMenuItemEx::get_delTexture(BSTR *file)
{
    return m_deleteTexture ? m_deleteTexture->get_file(file) : E_FAIL;
}

HRESULT CFqMenuItemEx::put_delTexture(BSTR file)
{
    if (!m_deleteTexture)
        m_deleteTexture = MakeTexture(file, true);
    else
        m_deleteTexture->put_file(file);
    return S_OK;
}

HRESULT CFqMenuItemEx::get_delHightlightTexture(BSTR *file)
{
    return m_deleteHighlightTexture ? m_deleteHighlightTexture->get_file(file) : E_FAIL;
}

HRESULT CFqMenuItemEx::put_delHightlightTexture(BSTR file)
{
    if (!m_deleteHighlightTexture)
        m_deleteHighlightTexture = MakeTexture(file, true);
    else
        m_deleteHighlightTexture->put_file(file);
    return S_OK;
}

HRESULT CFqMenuItemEx::get_textColor(DWORD *argb) { return argb ? FqGetValue(m_textColor, argb) : E_INVALIDARG; }
HRESULT CFqMenuItemEx::get_selTextColor(DWORD *argb) { return argb ? FqGetValue(m_selTextColor, argb) : E_INVALIDARG; }
HRESULT CFqMenuItemEx::get_disableTextColor(DWORD *argb)
{
    return argb ? FqGetValue(m_disableTextColor, argb) : E_INVALIDARG;
}
HRESULT CFqMenuItemEx::get_maskColor(DWORD *argb) { return argb ? FqGetValue(m_maskColor, argb) : E_INVALIDARG; }
// The properties below that name Remeasure() enter the item's width or height. Colours and the
// check state do not, so they need no new measure.
FQ_FIELD_SETTER(CFqMenuItemEx, textColor, DWORD, m_textColor)
FQ_FIELD_SETTER(CFqMenuItemEx, selTextColor, DWORD, m_selTextColor)
FQ_FIELD_SETTER(CFqMenuItemEx, disableTextColor, DWORD, m_disableTextColor)
FQ_FIELD_SETTER(CFqMenuItemEx, maskColor, DWORD, m_maskColor)
FQ_FIELD_PROPERTY(CFqMenuItemEx, check, BOOL, m_check)
FQ_FIELD_PROPERTY(CFqMenuItemEx, seperator, BOOL, m_separator, Remeasure())
FQ_FIELD_PROPERTY(CFqMenuItemEx, canDelete, BOOL, m_canDelete, Remeasure())
FQ_FIELD_PROPERTY(CFqMenuItemEx, text2RightSpace, int, m_text2RightSpace, Remeasure())
FQ_FIELD_PROPERTY(CFqMenuItemEx, fixLength, int, m_fixLength, Remeasure())
FQ_FIELD_PROPERTY(CFqMenuItemEx, fixHeight, int, m_fixHeight, Remeasure())
FQ_FIELD_PROPERTY(CFqMenuItemEx, textLength, int, m_textLength)
FQ_FIELD_PROPERTY(CFqMenuItemEx, image2TextSpace, int, m_image2TextSpace)
FQ_FIELD_GETTER(CFqMenuItemEx, shortcutFromText, BOOL, m_shortcutFromText)
FQ_FIELD_GETTER(CFqMenuItemEx, highlight, BOOL, m_highlighted)

HRESULT CFqMenuItemEx::get_group(BSTR *group) { return CopyText(m_group, group); }

HRESULT CFqMenuItemEx::put_group(BSTR group)
{
    m_group = group ? group : L"";
    return S_OK;
}

HRESULT CFqMenuItemEx::get_reportId(BSTR *id) { return CopyText(m_reportId, id); }

HRESULT CFqMenuItemEx::put_reportId(BSTR id)
{
    m_reportId = id ? id : L"";
    return S_OK;
}

HRESULT CFqMenuItemEx::get_subMenu(IFqMenuEx **menu) { return FqGetRequired(m_subMenu, menu); }

// Stores the menu and makes this item its owner, the link by which the chain of menus is climbed
// from a sub-menu to its parent. Remeasure has to follow the assignment, because room for the
// arrow is reserved only when a sub-menu is set. A null menu just drops the reference.
HRESULT CFqMenuItemEx::put_subMenu(IFqMenuEx *menu)
{
    m_subMenu = menu;
    if (m_subMenu) {
        m_subMenu->put_owner(GetSelfFrame());
        m_subMenu->InheritAutoDestroy();
    }
    Remeasure();
    return S_OK;
}

HRESULT CFqMenuItemEx::get_hightlightBackground(IFqDraw **draw) { return FqGetRequired(m_highlightBackground, draw); }

FQ_FIELD_SETTER(CFqMenuItemEx, hightlightBackground, IFqDraw *, m_highlightBackground)

HRESULT CFqMenuItemEx::get_seperatorDraw(IFqDraw **draw) { return FqGetRequired(m_separatorDraw, draw); }

FQ_FIELD_SETTER(CFqMenuItemEx, seperatorDraw, IFqDraw *, m_separatorDraw)

HRESULT CFqMenuItemEx::get_owner(IFqFrame **owner) { return FqGetRequired(m_owner, owner); }

FQ_FIELD_SETTER(CFqMenuItemEx, owner, IFqFrame *, m_owner)

HRESULT CFqMenuItemEx::get_imageScalingSize(int *cx, int *cy) { return FqGetPair(m_imageScaling, cx, cy); }

HRESULT CFqMenuItemEx::put_imageScalingSize(int cx, int cy)
{
    // Taken as given, even if smaller than the present pictures; only a later, larger picture
    // widens the column again.
    m_imageScaling = SIZE{cx, cy};
    Remeasure();
    return S_OK;
}

HRESULT CFqMenuItemEx::put_shortcutFromText(BOOL value)
{
    m_shortcutFromText = value;
    CJvBSTR text;
    // The text is put again so that its format and key follow the new flag. Switching the flag off
    // keeps a key already taken from the text.
    if (m_text && SUCCEEDED(m_text->get_text(&text)) && text.Length())
        put_text(text);
    return S_OK;
}

HRESULT CFqMenuItemEx::get_font(IFqFont **font) { return FqGetFromPart(m_text, &IFqFontString::get_font, font); }

HRESULT CFqMenuItemEx::put_font(IFqFont *font)
{
    if (!m_text)
        return E_FAIL;
    m_text->put_font(font);
    Remeasure();
    return S_OK;
}

HRESULT CFqMenuItemEx::put_enable(BOOL enable)
{
    // Kept here as well as in the base class, because Click, the hover opening and the highlight
    // drawing test this field directly.
    m_enabled = enable;
    return CFqControl::put_enable(enable);
}

HRESULT CFqMenuItemEx::get_enable(BOOL *enable) { return FqGetValue(m_enabled, enable); }

bool CFqMenuItemEx::SubMenuVisible()
{
    BOOL visible = FALSE;
    return m_subMenu && SUCCEEDED(m_subMenu->IsVisible(&visible)) && visible;
}

bool CFqMenuItemEx::CursorOverItem()
{
    RECT own = {0, 0, 0, 0};
    GetScreenRect(&own);
    return CursorIn(own);
}

bool CFqMenuItemEx::CursorOverSubMenu()
{
    RECT sub = {0, 0, 0, 0};
    if (!m_subMenu || FAILED(m_subMenu->GetScreenRect(&sub)))
        return false;
    // With the sub-menu's left edge at 200, a pointer at 195 still counts as inside and one at 194
    // does not.
    sub.left -= kSubMenuReach;
    return CursorIn(sub);
}

HRESULT CFqMenuItemEx::put_highlight(BOOL value)
{
    // An open sub-menu is not hidden at once: the timer is started and OnTimer decides by the
    // pointer, which may be on its way into the sub-menu.
    if (!value && SubMenuVisible())
        FqLayoutTimers().SetInterval(kCloseDelayMs, m_timer, kCloseTimer);
    m_highlighted = value;
    Invalidate(nullptr);
    return S_OK;
}

// Fires an item event with this item's frame and, if asked, its name. The event goes out even when
// no bag could be made, so listeners must cope with a null one.
void CFqMenuItemEx::FireItemEvent(int id, bool withName)
{
    atl::CComPtr<IJvData> bag = NewEventBag();
    if (bag) {
        if (withName) {
            CJvBSTR name;
            get_name(&name);
            bag->PutString(L"name", name);
        }
        bag->PutInterface(L"frame", IID_IFqFrame, GetSelfFrame());
    }
    FireEvent(id, bag);
}

void CFqMenuItemEx::PopupSubMenu()
{
    if (!m_subMenu)
        return;
    // Sent before the popup, so that a listener can still fill or change the sub-menu's items
    // before they are shown.
    FireItemEvent(FQEVT_MENUITEMEX_SUBMENU, false);
    RECT own = {0, 0, 0, 0};
    GetScreenRect(&own);
    // In block mode Popup would not return until the sub-menu closed, which would hold up the
    // timer or key handling that called this.
    m_subMenu->put_blockMode(FALSE);
    m_subMenu->Popup(GetSelfFrame(), own.right, own.top);
}

// Opens or closes the sub-menu, at once when "now" is set and otherwise through a timer. Opening
// one that is already visible, or that of a disabled item, does nothing and still answers S_OK;
// only an item without a sub-menu answers E_FAIL.
HRESULT CFqMenuItemEx::ShowSubMenu(BOOL open, BOOL highlightFirst, BOOL now)
{
    if (!m_subMenu)
        return E_FAIL;
    if (!open) {
        if (now) {
            // Hiding moves the focus, which may close (and release) the menus meanwhile.
            atl::CComPtr<IFqMenuEx> sub(m_subMenu);
            // The sub-menu's own items are reset first, which closes deeper sub-menus before the
            // one that owns them disappears.
            sub->ResetItems(TRUE);
            sub->SetShowState(SW_HIDE);
        } else {
            FqLayoutTimers().SetInterval(kCloseDelayMs, m_timer, kCloseTimer);
        }
        return S_OK;
    }
    if (SubMenuVisible() || !m_enabled)
        return S_OK;
    m_subMenu->put_hightlightFirstItem(highlightFirst);
    if (now)
        PopupSubMenu();
    else
        FqLayoutTimers().SetInterval(kOpenDelayMs, m_timer, kOpenTimer);
    return S_OK;
}

void CFqMenuItemEx::OnTimer(UINT id)
{
    // Listeners and the hiding of a menu can release this item, so it is held until the handler
    // ends.
    atl::CComPtr<IFqFrame> keep(GetSelfFrame());
    if (id == kOpenTimer) {
        // Erased on its first tick, so that an interval timer acts only once per start. The
        // sub-menu opens only if the pointer still rests on the item.
        FqLayoutTimers().Erase(m_timer, kOpenTimer);
        if (CursorOverItem())
            PopupSubMenu();
    } else if (id == kCloseTimer) {
        FqLayoutTimers().Erase(m_timer, kCloseTimer);
        // The sub-menu closes only when the pointer is on neither the item nor the sub-menu. If it
        // came back in time, the open sub-menu stays, a pending opening is dropped and the
        // sub-menu event is sent again.
        if (!CursorOverSubMenu() && !CursorOverItem()) {
            if (m_subMenu) {
                m_subMenu->ResetItems(TRUE);
                m_subMenu->SetShowState(SW_HIDE);
            }
        } else if (SubMenuVisible()) {
            FqLayoutTimers().Erase(m_timer, kOpenTimer);
            FireItemEvent(FQEVT_MENUITEMEX_SUBMENU, false);
        }
    }
}

// Works out the size from the parts present and puts it if it changed. A locked item only notes
// the request, so a run of setters under one lock costs a single measure.
void CFqMenuItemEx::Remeasure()
{
    if (CheckLocked()) {
        m_pendingRemeasure = TRUE;
        return;
    }
    m_pendingRemeasure = FALSE;
    const SIZE current = {m_rect.right - m_rect.left, m_rect.bottom - m_rect.top};
    int w = current.cx, h = current.cy;
    CJvBSTR text;
    if (m_text)
        m_text->get_text(&text);
    // A separator takes a fixed height and keeps its width. An item with no text and no size yet
    // gets only the default height.
    if (m_separator) {
        h = kSeparatorHeight;
    } else if (!text.Length() && (current.cx == 0 || current.cy == 0)) {
        h = m_defaultSize.cy;
    } else {
        SIZE measured = MeasurePart(m_text, -1, -1);
        // A text 60 wide with the defaults gives 60 + 20 + 5 + 16 = 101; a sub-menu with the
        // default arrow adds 16 + 4, making 121. The height is the image column plus 2 but at
        // least 22, so a 16-high column gives 22 and a 32-high one 34.
        w = measured.cx + m_text2RightSpace;
        if (m_shortcutText)
            w += kShortcutGap + MeasurePart(m_shortcutText, -1, -1).cx;
        w += m_image2TextSpace + m_imageScaling.cx;
        if (m_canDelete)
            w += kDeleteWidth;
        if (m_subMenu)
            w += kArrowGap + m_arrowSize.cx;
        h = m_imageScaling.cy + 2 > m_defaultSize.cy ? m_imageScaling.cy + 2 : m_defaultSize.cy;
        // In this branch the item never shrinks below its present size, so a shorter text leaves
        // the width as it is.
        w = w < current.cx ? current.cx : w;
        h = h < current.cy ? current.cy : h;
    }
    // The fixed sizes come last and override everything above, separators and the no-shrink rule
    // included; zero or less means not fixed.
    if (m_fixLength > 0)
        w = m_fixLength;
    if (m_fixHeight > 0)
        h = m_fixHeight;
    // An unchanged size is not put again, which spares a needless layout and repaint.
    if (w != current.cx || h != current.cy) {
        put_size(SIZE{w, h});
        Invalidate(nullptr);
    }
}

// Draws from left to right and then the parts tied to the right edge. A measure still waiting is
// done first, so that the rectangles match the current content.
void CFqMenuItemEx::Paint(tagBaseArg *record)
{
    if (m_pendingRemeasure)
        Remeasure();
    // The record arrives as its base type; its size shows whether it is long enough to be read as
    // a paint record, so this test must precede the cast.
    if (record->dwSize < sizeof(tagPaintArg))
        return;
    const UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<const tagPaintArg *>(record)->hCanvas);
    if (!canvas)
        return;
    const RECT r = GetClientRect();
    if (m_separator) {
        if (m_separatorDraw) {
            // The line starts after the image column and is 2 high: in an item 100 wide with a
            // 16-wide column it spans 16 to 98 and rows 1 to 3.
            const RECT line = {m_imageScaling.cx, r.top + 1, r.right - 2, r.top + 3};
            m_separatorDraw->Draw(canvas, &line);
        }
        return;
    }
    if (m_texture || m_checkTexture) {
        // Centres the column in the item and then the picture in the column. With a height of 22
        // and a 16 x 16 column the column starts at 3, and a 10 x 10 picture lands at left 3, top
        // 6.
        const int top0 = (r.bottom - m_imageScaling.cy - r.top) / 2;
        const bool checkShown = m_check && m_checkTexture;
        IFqTexture *image = checkShown ? m_checkTexture.p : m_texture.p;
        const SIZE size = m_check ? m_checkTextureSize : m_textureSize;
        if (image) {
            const int left = (m_imageScaling.cx - size.cx) / 2;
            const int top = top0 + (m_imageScaling.cy - size.cy) / 2;
            const RECT place = {left, top, left + size.cx, top + size.cy};
            image->Draw(canvas, &place);
        }
    }
    const DWORD colour = m_highlighted ? m_selTextColor : m_textColor;
    const bool arrowShown = m_arrowTexture && m_subMenu;
    RECT textRect = {m_image2TextSpace + m_imageScaling.cx, r.top, 0, r.bottom};
    // Without a fixed length the text gets its full width. With one, the parts at the right take
    // their share first: at 120, an arrow 4 wide leaves 108, the delete button 91, and a shortcut
    // 20 wide 66. The end-ellipsis format shortens what does not fit.
    if (m_fixLength <= 0) {
        textRect.right = textRect.left + MeasurePart(m_text, -1, -1).cx;
    } else {
        textRect.right = r.right;
        if (arrowShown)
            textRect.right -= kArrowMargin + m_arrowSize.cx;
        if (m_highlighted && m_canDelete && m_deleteTexture)
            textRect.right -= kDeleteLeftGap;
        if (m_shortcutText)
            textRect.right -= kShortcutTextGap + MeasurePart(m_shortcutText, -1, -1).cx;
    }
    if (m_text) {
        m_text->put_color(colour);
        m_text->Draw(canvas, &textRect);
    }
    if (m_shortcutText) {
        const RECT shortcut = {textRect.right + kShortcutTextGap, r.top, r.right, r.bottom};
        m_shortcutText->put_color(colour);
        m_shortcutText->Draw(canvas, &shortcut);
    }
    if (m_highlighted && m_canDelete && m_deleteTexture) {
        // The button moves left to make way for an arrow. In an item 120 wide it spans 103 to 115,
        // or 83 to 95 beside an arrow 4 wide.
        const int x = arrowShown ? r.right - m_arrowSize.cx - kArrowGap : r.right;
        const int top = (r.bottom - r.top - kDeleteSide) / 2;
        // Kept in client coordinates for the mouse-move handling, so the button can be hit only
        // after it has been painted.
        m_deleteRect = RECT{x - kDeleteLeftGap, top, x - kDeleteRightGap, top + kDeleteSide};
        IFqTexture *button = (m_overDelete && m_deleteHighlightTexture) ? m_deleteHighlightTexture.p : m_deleteTexture.p;
        button->Draw(canvas, &m_deleteRect);
    }
    if (arrowShown) {
        // For a width of 120 and an arrow of 4 x 7 this gives 108 to 112, clear of the delete
        // button; at a height of 22 the top is 7.
        const int left = r.right - m_arrowSize.cx - kArrowMargin;
        const int top = (r.bottom - m_arrowSize.cy - r.top) / 2;
        const RECT arrow = {left, top, left + m_arrowSize.cx, top + m_arrowSize.cy};
        m_arrowTexture->Draw(canvas, &arrow);
    }
}

void CFqMenuItemEx::EraseBackground(tagBaseArg *record)
{
    // Hovering marks disabled items and separators as highlighted too, so they have to be excluded
    // here to stay without a highlight background.
    if (!m_highlighted || !m_highlightBackground || m_separator || !m_enabled || record->dwSize < sizeof(tagPaintArg))
        return;
    const UINT_PTR canvas = reinterpret_cast<UINT_PTR>(reinterpret_cast<const tagPaintArg *>(record)->hCanvas);
    const RECT r = GetClientRect();
    if (canvas)
        m_highlightBackground->Draw(canvas, &r);
}

void CFqMenuItemEx::OnMouseLeave()
{
    // An opening still waiting is cancelled, so that sweeping the pointer across the menu does not
    // pop up sub-menus behind it.
    FqLayoutTimers().Erase(m_timer, kOpenTimer);
    m_highlighted = FALSE;
    if (m_subMenu && m_enabled) {
        // The item stays highlighted when the pointer has gone into its sub-menu, which keeps the
        // path to that menu visible. Elsewhere the close is delayed, giving the pointer time to
        // get there.
        if (CursorOverSubMenu())
            m_highlighted = TRUE;
        else if (SubMenuVisible())
            FqLayoutTimers().SetInterval(kCloseDelayMs, m_timer, kCloseTimer);
    }
    ModifyState(kStateNormal, FQSTATE_VISUAL_MASK, FALSE);
    Invalidate(nullptr);
}

// TRUE means the click ends here and is no command: a separator, a disabled item, a sub-menu or
// the delete button. FALSE lets it travel on as the choice of this item.
BOOL CFqMenuItemEx::Click()
{
    if (m_separator || !m_enabled)
        return TRUE;
    if (m_subMenu) {
        m_subMenu->SetShowState(SW_SHOWNA);
        return TRUE;
    }
    // These conditions match those under which Paint draws the button, plus the pointer being on
    // it, so a hidden button cannot be clicked.
    if (m_highlighted && m_canDelete && m_deleteTexture && m_overDelete) {
        FireItemEvent(FQEVT_MENUITEMEX_DELETE, true);
        return TRUE;
    }
    return FALSE;
}

// Sorts messages by the frame they hit: entering a child only reports a hover, clicks are handled
// for children too, and the rest is handled here only when the item itself is the target.
HRESULT CFqMenuItemEx::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                      BOOL *continueRoute)
{
    if (!record)
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    IFqFrame *self = GetSelfFrame();
    // Event listeners may drop the last other reference to the item, so it is held until the
    // message is done.
    atl::CComPtr<IFqFrame> keep(self);
    if (record->dwMsgId == FQMSG_MOUSEENTER && target != self) {
        FireEvent(FQEVT_MENUITEMEX_HOVER, nullptr); // a child of the item
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    }
    if (record->dwMsgId == FQMSG_LCLICK) {
        // The question goes to the clicked frame, not to this item, so a click on a child that is
        // no menu item passes on to Click.
        atl::CComQIPtr<IFqMenuItemEx> clickedItem(target);
        atl::CComPtr<IFqMenuEx> clickedSub;
        if (clickedItem && SUCCEEDED(clickedItem->get_subMenu(&clickedSub)) && clickedSub) {
            if (handled)
                *handled = TRUE; // opens by hovering; the route goes on
            return S_OK;
        }
        if (Click()) {
            if (handled)
                *handled = TRUE;
            if (continueRoute)
                *continueRoute = FALSE;
            return S_OK;
        }
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    }
    if (target != self)
        return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
    switch (record->dwMsgId) {
    case FQMSG_MOUSEMOVE: {
        const tagMouseArg *mouse = reinterpret_cast<const tagMouseArg *>(record);
        RECT screen = m_deleteRect;
        RECT own = {0, 0, 0, 0};
        GetScreenRect(&own);
        // The recorded rectangle is moved to the screen, where the mouse position is given: 103 to
        // 115 in an item whose left edge is at 300 becomes 403 to 415.
        OffsetRect(&screen, own.left, own.top);
        const POINT at = {mouse->x, mouse->y};
        const BOOL over = ::PtInRect(&screen, at) ? TRUE : FALSE;
        // Repaints only when the pointer crosses the button's edge, not on every move.
        if (over != m_overDelete) {
            m_overDelete = over;
            Invalidate(nullptr);
        }
        break;
    }
    case FQMSG_MOUSEENTER:
        FireEvent(FQEVT_MENUITEMEX_HOVER, nullptr);
        m_highlighted = TRUE;
        Invalidate(nullptr);
        if (m_subMenu && !SubMenuVisible() && m_enabled) {
            // A sub-menu opened by the mouse starts with no item chosen, unlike the one opened by
            // the default action below.
            m_subMenu->put_hightlightFirstItem(FALSE);
            FqLayoutTimers().SetInterval(kOpenDelayMs, m_timer, kOpenTimer);
        }
        ModifyState(kStateHover, FQSTATE_VISUAL_MASK, FALSE);
        break;
    case FQMSG_MOUSELEAVE:
        OnMouseLeave();
        break;
    case FQMSG_LBUTTONDOWN:
        ModifyState(kStatePushed, FQSTATE_VISUAL_MASK, FALSE);
        break;
    case FQMSG_LBUTTONUP:
        ModifyState(kStateHover, FQSTATE_VISUAL_MASK, FALSE);
        break;
    case FQMSG_PAINT:
        Paint(record);
        break;
    case FQMSG_ERASEBACKGROUND:
        EraseBackground(record);
        break;
    case FQMSG_LOCK:
        // Makes up for measures requested during the lock, but only once the item is no longer
        // locked.
        if (m_pendingRemeasure && !CheckLocked())
            Remeasure();
        break;
    case FQMSG_DEFAULTACTION: {
        IJvData *bag = reinterpret_cast<IJvData *>(static_cast<UINT_PTR>(reinterpret_cast<tagControlArg *>(record)->dwValue));
        if (m_subMenu) {
            // Opens at once with the first item highlighted, so that the arrow keys can go on from
            // there.
            ShowSubMenu(TRUE, TRUE, TRUE);
        } else {
            const BOOL swallowed = Click();
            // Tells the sender whether the click was used up: 1 for a disabled item or a
            // separator, for instance, and 0 for a plain command that is still to be carried out.
            if (bag)
                bag->PutInt(L"bHandled", swallowed ? 1 : 0);
        }
        if (handled)
            *handled = TRUE;
        return S_OK;
    }
    default:
        break;
    }
    // Messages that leave the switch by a break also reach the base class, after the item's own
    // work such as painting.
    return CFqControl::HandleFrameMsg(target, record, handled, result, continueRoute);
}

BOOL CreateMenuItemExElement(IFqMenuItemEx **item)
{
    if (!item)
        return FALSE;
    *item = nullptr;
    // Held in a local until creation has succeeded, then handed over with its reference, which the
    // caller must release.
    atl::CComPtr<IFqMenuItemEx> made;
    if (FAILED(Util::Fq::CreateObject(IID_IFqMenuItemEx, made)) || !made)
        return FALSE;
    *item = made.Detach();
    return TRUE;
}
