/*
 * Keeps the settings of one native menu entry (command id, texts, colours, flags and an optional
 * sub-menu) and does no drawing or measuring of its own. The constructor sets the defaults,
 * ParseAttributes lays the markup's values over them, and the property methods read and change the
 * same fields afterwards. AttachTo fills in a config name when none was given, and Uninit lets go
 * of the sub-menu and the listeners before the base class is torn down.
 */
#include "CFqMenuItem.h"

#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqObjectApi.h"
#include "FqMenuSupport.h"

namespace {

// Colours are ARGB with the alpha in the top byte: 0xFF0F5B90 is opaque, with red 0F, green 5B and
// blue 90.
const DWORD kDefaultTextColor = 0xFF0F5B90;
const DWORD kDefaultSelTextColor = 0xFFFFFFFF;
const DWORD kDefaultDisableTextColor = 0xFFBABABA;
const DWORD kDefaultMaskColor = 0xFFC0C0C0;
const wchar_t kItemConfig[] = L"menuitem";

} // namespace

CFqMenuItem::CFqMenuItem()
    : m_events(this), m_cmdId(0), m_check(FALSE), m_enable(TRUE), m_separator(FALSE), m_autoHide(FALSE),
      m_textColor(kDefaultTextColor), m_selTextColor(kDefaultSelTextColor),
      m_disableTextColor(kDefaultDisableTextColor), m_maskColor(kDefaultMaskColor)
{
}

CFqMenuItem::~CFqMenuItem() {}

HRESULT CFqMenuItem::AttachTo(IFqElement *host, IJvData *metadata)
{
    HRESULT hr = CFqElement::AttachTo(host, metadata);
    // A config given before the attach (the menu extension logic's item config) is kept.
    if (!m_config.Length())
        put_config(CJvBSTR(kItemConfig));
    return hr;
}

HRESULT CFqMenuItem::Uninit()
{
    m_subMenu = nullptr;
    m_events.ClearEventListeners();
    return CFqElement::Uninit();
}

HRESULT CFqMenuItem::ParseAttributes(IJvData *node)
{
    HRESULT hr = CFqElement::ParseAttributes(node);
    if (!node)
        return hr;
    FqAttributeReader read(node);
    read.UInt(L"cmdId", m_cmdId);
    read.Bool(L"check", m_check);
    read.Bool(L"enable", m_enable);
    // The markup spells the attribute this way, so correcting the literal would cost existing
    // menus their separators.
    read.Bool(L"seperator", m_separator);
    // Read into a local first, so that a missing or unreadable attribute leaves a sub-menu set
    // earlier in place.
    atl::CComPtr<IFqMenu> subMenu;
    if (SUCCEEDED(ReadObjectAttribute(node, CJvBSTR(L"subMenu"), subMenu)) &&
        subMenu)
        m_subMenu = subMenu;
    read.Bool(L"autoHide", m_autoHide);
    read.Color(L"textColor", m_textColor);
    read.Color(L"selTextColor", m_selTextColor);
    read.Color(L"disableTextColor", m_disableTextColor);
    read.Color(L"maskColor", m_maskColor);
    read.Text(L"text", m_text);
    read.Text(L"texture", m_texture);
    read.Text(L"reportId", m_reportId);
    // With a node present the answer is S_OK even if the base class failed to parse; its result is
    // returned only for a null node.
    return S_OK;
}

FQ_FIELD_PROPERTY(CFqMenuItem, cmdId, UINT, m_cmdId)
FQ_FIELD_PROPERTY(CFqMenuItem, textColor, DWORD, m_textColor)
FQ_FIELD_PROPERTY(CFqMenuItem, selTextColor, DWORD, m_selTextColor)
FQ_FIELD_PROPERTY(CFqMenuItem, disableTextColor, DWORD, m_disableTextColor)
FQ_FIELD_PROPERTY(CFqMenuItem, maskColor, DWORD, m_maskColor)
FQ_FIELD_PROPERTY(CFqMenuItem, check, BOOL, m_check)
FQ_FIELD_PROPERTY(CFqMenuItem, enable, BOOL, m_enable)
FQ_FIELD_PROPERTY(CFqMenuItem, seperator, BOOL, m_separator)
FQ_FIELD_PROPERTY(CFqMenuItem, autoHide, BOOL, m_autoHide)

HRESULT CFqMenuItem::get_text(BSTR *text) { return CopyText(m_text, text, kNullOutAnswer); }

HRESULT CFqMenuItem::put_text(BSTR text) { return FqPutRequired(m_text, text); }

HRESULT CFqMenuItem::get_texture(BSTR *file) { return CopyText(m_texture, file, kNullOutAnswer); }

HRESULT CFqMenuItem::put_texture(BSTR file)
{
    m_texture = file ? file : L"";
    return S_OK;
}

HRESULT CFqMenuItem::get_subMenu(IFqMenu **menu) { return FqGetRequired(m_subMenu, menu); }

HRESULT CFqMenuItem::put_subMenu(IFqMenu *menu) { return FqPutRequired(m_subMenu, menu); }

HRESULT CFqMenuItem::get_reportId(BSTR *id) { return CopyText(m_reportId, id, E_POINTER); }

HRESULT CFqMenuItem::put_reportId(BSTR id)
{
    m_reportId = id ? id : L"";
    return S_OK;
}

BOOL CreateMenuItemElement(IFqMenuItem **item)
{
    if (!item)
        return FALSE;
    *item = nullptr;
    // The caller receives the reference held here and has to release it; on failure *item stays
    // null.
    atl::CComPtr<IFqMenuItem> made;
    if (FAILED(Util::Fq::CreateObject(IID_IFqMenuItem, made)) || !made)
        return FALSE;
    *item = made.Detach();
    return TRUE;
}
