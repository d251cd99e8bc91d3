/*
 * Turns an MB_* type word, a caption and a text into a modal box and reports the ID* value of the
 * button that was pressed. put_type builds the button row at once, while the caption is only
 * stored until Prepare applies it. Both modal calls run Prepare first, which sets title and text,
 * fits the size and loads the icon. The button name is the key that joins the sets, the captions,
 * the results and the numeric ids. The pressed button's result is kept in m_result, which the
 * modal calls copy out once the base call has returned.
 */
#include "CFqSysMessageBox.h"

#include <algorithm>
#include <vector>

#include "fq/FqFrameMsg.h"
#include "fq/FqMetadataApi.h"
#include "runtime/FqPlatformString.h"
#include "FqWindowHelpers.h"

using FqWindows::CopyOut;

namespace {

// One row per button name. A zero result or id keeps the row out of the matching map in AttachTo,
// so "help" has a caption but neither an answer nor a number.
struct ButtonKind {
    LPCWSTR name;
    LPCWSTR captionKey;
    int result;   // 0: none
    int buttonId; // 0: none
};

const ButtonKind kButtonKinds[] = {
    {L"ok", L"SYS_MESSAGEBOX_OK", IDOK, 105},
    {L"cancel", L"SYS_MESSAGEBOX_CANCEL", IDCANCEL, 103},
    {L"abort", L"SYS_MESSAGEBOX_ABORT", IDABORT, 107},
    {L"retry", L"SYS_MESSAGEBOX_RETRY", IDRETRY, 104},
    {L"ignore", L"SYS_MESSAGEBOX_IGNORE", IDIGNORE, 108},
    {L"yes", L"SYS_MESSAGEBOX_YES", IDYES, 101},
    {L"no", L"SYS_MESSAGEBOX_NO", IDNO, 102},
    {L"continue", L"SYS_MESSAGEBOX_CONTINUE", IDCONTINUE, 106},
    {L"help", L"SYS_MESSAGEBOX_HELP", 0, 0},
};

// The buttons of each MB_* button set, left to right; the sets beyond the table have none.
// MB_CANCELTRYCONTINUE's middle button is "retry" and answers IDRETRY.
const std::vector<LPCWSTR> kButtonSets[] = {
    {L"ok"},
    {L"ok", L"cancel"},
    {L"abort", L"retry", L"ignore"},
    {L"yes", L"no", L"cancel"},
    {L"yes", L"no"},
    {L"retry", L"cancel"},
    {L"cancel", L"retry", L"continue"},
};

// The type word is split by these masks. For example 0x134 is button set 4 (yes, no), icon 0x30
// (MB_ICONEXCLAMATION) and default button 0x100 (MB_DEFBUTTON2).
const UINT kButtonMask = 0xF, kIconMask = 0xF0, kDefButtonMask = 0xF00;
const UINT kIconBits = 0x70;
const UINT kIconValues[] = {MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK};

// Button places: 69 x 20, 75 apart, the rightmost 8 pixels from the right edge and 6 from the bottom.
const int kButtonPitch = 75, kButtonWidth = 69, kButtonHeight = 20, kButtonRight = 2, kButtonBottom = 6;
const int kTabOrderStep = 10;
// Content and window sizes.
const int kContentPad = 43, kIconContentMin = 68, kTextXIcon = 72, kTextXPlain = 18, kTextY = 21;
const int kMinWidth = 340, kWidthPad = 10, kMinHeight = 150, kTitleBand = 24, kButtonBand = 26, kBottomPad = 10;
const RECT kIconPlace = {16, 14, 56, 54};
const int kCentreButtonMaxWidth = 200;

// The set number comes straight from the type and may be as high as 15, so it is checked against
// the table before indexing.
size_t ButtonCountOf(UINT type)
{
    const UINT set = type & kButtonMask;
    return set < sizeof(kButtonSets) / sizeof(kButtonSets[0]) ? kButtonSets[set].size() : 0;
}


} // namespace

// The result starts as IDCANCEL, so a box closed before any button has stored its own answer
// reports cancel.
CFqSysMessageBox::CFqSysMessageBox()
    : m_type(0), m_defaultButton(1), m_textWidth(-1), m_fitPending(false), m_result(IDCANCEL)
{
}

CFqSysMessageBox::~CFqSysMessageBox() = default;

LPCWSTR CFqSysMessageBox::CaptionKeyOf(LPCWSTR name)
{
    for (const ButtonKind &kind : kButtonKinds)
        if (name && ::wcscmp(kind.name, name) == 0)
            return kind.captionKey;
    return L"";
}

CJvStringW CFqSysMessageBox::GetButtonText(LPCWSTR name)
{
    return CJvStringW(LoadPlatformString(CaptionKeyOf(name)));
}

// ---- attaching and attributes

HRESULT CFqSysMessageBox::AttachTo(IFqElement *host, IJvData *metadata)
{
    // The maps and the config name are set up before the base attaches, so they are in place while
    // it runs. Icon paths are cleared here too: a path set before attaching does not survive.
    m_results.clear();
    m_buttonNames.clear();
    for (const ButtonKind &kind : kButtonKinds) {
        if (kind.result)
            m_results[kind.name] = kind.result;
        if (kind.buttonId)
            m_buttonNames[kind.buttonId] = kind.name;
    }
    m_iconFiles.clear();
    CJvBSTR config(L"sysmessagebox");
    put_config(config);
    return CFqMessageBox::AttachTo(host, metadata);
}

HRESULT CFqSysMessageBox::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    // Calls the standard window's parser directly, passing over CFqMessageBox; the message box
    // attributes are read below.
    CFqStandardWin::ParseAttributes(node);
    FqAttributeReader read(node);
    read.Text(L"warningFile", [this](BSTR v) { put_iconFileOf(MB_ICONEXCLAMATION, v); });
    read.Text(L"stopFile", [this](BSTR v) { put_iconFileOf(MB_ICONHAND, v); });
    read.Text(L"questionFile", [this](BSTR v) { put_iconFileOf(MB_ICONQUESTION, v); });
    read.Text(L"inforFile", [this](BSTR v) { put_iconFileOf(MB_ICONASTERISK, v); });
    read.Text(L"text", [this](BSTR v) { put_text(v); });
    read.Text(L"caption", [this](BSTR v) { put_caption(v); });
    read.UInt(L"type", [this](unsigned int v) { put_type(v); });
    read.Int(L"textWidth", [this](int v) { put_textWidth(v); });
    return S_OK;
}

// ---- properties

HRESULT CFqSysMessageBox::get_text(BSTR *value)
{
    return CopyOut(m_sysText, value);
}

// Keeps a copy besides passing the text on, because Prepare applies the text again from m_sysText.
HRESULT CFqSysMessageBox::put_text(BSTR value)
{
    m_sysText = value;
    return CFqMessageBox::put_text(value);
}

HRESULT CFqSysMessageBox::get_caption(BSTR *value)
{
    return CopyOut(m_caption, value);
}

HRESULT CFqSysMessageBox::put_caption(BSTR value)
{
    m_caption = value;
    return S_OK;
}

HRESULT CFqSysMessageBox::get_type(UINT *value)
{
    if (!value)
        return E_INVALIDARG;
    *value = m_type;
    return S_OK;
}

HRESULT CFqSysMessageBox::put_type(UINT value)
{
    m_type = value;
    BuildButtons();
    return S_OK;
}

HRESULT CFqSysMessageBox::get_textWidth(int *value)
{
    if (!value)
        return E_INVALIDARG;
    *value = m_textWidth;
    return S_OK;
}

HRESULT CFqSysMessageBox::put_textWidth(int value)
{
    // Auto width is turned off before a fixed width is set, so that the two do not compete. Zero
    // or a negative width leaves the auto width setting as it is.
    if (value > 0 && m_textStatic)
        m_textStatic->put_autoWidth(FALSE);
    m_textWidth = value;
    if (m_textStatic)
        m_textStatic->put_size(SIZE{value, -1});
    return S_OK;
}

HRESULT CFqSysMessageBox::get_iconFileOf(UINT icon, BSTR *path)
{
    if (!path)
        return E_INVALIDARG;
    // Looks up with find, so asking for an icon that was never set adds no entry. The caller frees
    // the returned string.
    auto found = m_iconFiles.find(icon);
    *path = ::SysAllocString(found == m_iconFiles.end() ? L"" : found->second.GetString());
    return S_OK;
}

// The key is the bare MB_ICON* value, as ShowsIcon and ShowIcon look it up by the type masked with
// 0xF0. A key with other bits in it would not be found.
HRESULT CFqSysMessageBox::put_iconFileOf(UINT icon, BSTR path)
{
    m_iconFiles[icon] = path;
    return S_OK;
}

// ---- buttons

RECT CFqSysMessageBox::GetButtonRect(int i)
{
    // i counts from 1 at the right edge. In a 340 x 150 box, i = 1 gives left 340 - 75 - 2 = 263
    // and right 332, with top 124 and bottom 144; i = 2 starts at 188.
    const RECT frame = GetRectInternal();
    const int cx = frame.right - frame.left, cy = frame.bottom - frame.top;
    const int left = cx - kButtonPitch * i - kButtonRight;
    return RECT{left, cy - kButtonBottom - kButtonHeight, left + kButtonWidth, cy - kButtonBottom};
}

void CFqSysMessageBox::BuildButtons()
{
    const UINT set = m_type & kButtonMask;
    if (set < sizeof(kButtonSets) / sizeof(kButtonSets[0])) {
        const std::vector<LPCWSTR> &names = kButtonSets[set];
        const int n = static_cast<int>(names.size());
        // k runs left to right while places count from the right, hence n - k + 1. For yes, no,
        // cancel the places are 3, 2 and 1.
        for (int k = 1; k <= n; ++k) {
            LPCWSTR name = names[k - 1];
            const RECT place = GetButtonRect(n - k + 1);
            // The table name becomes the button's name, which ButtonById and OnButtonCommand rely
            // on later; only the caption is looked up by platform string.
            CJvBSTR id(name), text(GetButtonText(name));
            AddButton(id, text, place.left, place.top, place.right, place.bottom);
        }
    }
    ApplyDefaultButton();
}

// Reads the default button as a 1-based number, and gives the buttons tab orders 10, 20, 30 from
// left to right so that the keyboard follows the visual order.
void CFqSysMessageBox::ApplyDefaultButton()
{
    switch (m_type & kDefButtonMask) {
    case MB_DEFBUTTON2:
        m_defaultButton = 2;
        break;
    case MB_DEFBUTTON3:
        m_defaultButton = 3;
        break;
    case MB_DEFBUTTON4:
        m_defaultButton = 4;
        break;
    default:
        m_defaultButton = 1;
        break;
    }
    for (size_t i = 0; i < ButtonCount(); ++i) {
        if (IFqButton *button = ButtonAt(i)) {
            button->put_tabOrder(static_cast<UINT>(kTabOrderStep * (i + 1)));
            button->put_tabStop(TRUE);
        }
    }
    // An index beyond the buttons (a set without buttons among them) leaves the box without one.
    if (IFqButton *button = ButtonAt(static_cast<size_t>(m_defaultButton - 1)))
        button->put_defaultButton(TRUE);
}

// Goes from number to name to button, for example 101 to "yes". The result is null for an unknown
// number or a button the current set does not have, and the two setters below then do nothing and
// still return S_OK.
atl::CComPtr<IFqButton> CFqSysMessageBox::ButtonById(int id)
{
    atl::CComPtr<IFqButton> button;
    auto name = m_buttonNames.find(id);
    if (name == m_buttonNames.end())
        return button;
    CJvBSTR wanted(name->second.c_str());
    FindButton(wanted, &button);
    return button;
}

HRESULT CFqSysMessageBox::SetButtonText(int id, BSTR text)
{
    if (atl::CComPtr<IFqButton> button = ButtonById(id))
        button->put_text(text);
    return S_OK;
}

HRESULT CFqSysMessageBox::SetButtonWidth(int id, int width)
{
    if (atl::CComPtr<IFqButton> button = ButtonById(id))
        button->put_size(SIZE{width, kButtonHeight});
    return S_OK;
}

// A name without a result leaves m_result unchanged, but the box closes all the same.
HRESULT CFqSysMessageBox::OnButtonCommand(int, IFqButton *button, IJvData *)
{
    if (button) {
        CJvBSTR name;
        button->get_name(&name);
        auto found = m_results.find(name.GetString());
        if (found != m_results.end())
            m_result = found->second;
    }
    PostClose();
    return 0;
}

// ---- size, icon and the modal run

bool CFqSysMessageBox::HasIconType() const
{
    // MB_USERICON (0x80) lies inside the icon mask but outside 0x70, so it does not count as an
    // icon type here.
    const UINT icon = m_type & kIconMask;
    return icon == MB_ICONHAND || icon == MB_ICONQUESTION || (m_type & kIconBits) != 0;
}

bool CFqSysMessageBox::ShowsIcon() const
{
    // Needs both an icon type and a path stored for it; FitToContent reserves room for the icon
    // only then.
    if (!HasIconType())
        return false;
    auto found = m_iconFiles.find(m_type & kIconMask);
    return found != m_iconFiles.end() && !found->second.IsEmpty();
}

void CFqSysMessageBox::FitToContent()
{
    // Sizing waits while the frame is locked; HandleFrameMsg calls this again once the lock is
    // gone.
    if (CheckLocked()) {
        m_fitPending = true;
        return;
    }
    m_fitPending = false;
    SIZE text = {0, 0};
    if (m_textStatic)
        m_textStatic->get_size(&text);
    // Without an icon to show the text keeps to the left, as in a box of no icon type: an icon type
    // alone left an empty band where the icon would be.
    const bool icon = ShowsIcon();
    // With an icon the content is at least 68 high: a text 20 high gives max(63, 68) = 68, one 60
    // high gives 103.
    const int content = icon ? std::max<int>(text.cy + kContentPad, kIconContentMin) : text.cy + kContentPad;
    const int textX = icon ? kTextXIcon : kTextXPlain;
    // Three buttons need 3 * 75 + 10 = 235, so the minimum of 340 decides the width for the sets
    // in the table.
    const int width = std::max(static_cast<int>(ButtonCountOf(m_type)) * kButtonPitch + kWidthPad, kMinWidth);
    // The band below the content is reckoned from ncArea.left, not ncArea.bottom: boxes are laid out
    // by it as they stand.
    const int height = std::max<int>(kTitleBand + (m_ncArea.left + kButtonBand) + content + kBottomPad, kMinHeight);
    // With ncArea.left 4 and content 103 the height is 24 + 30 + 103 + 10 = 167; content 68 gives
    // 132, which is raised to 150.
    put_size(SIZE{width, height});
    put_textLocation(textX, kTextY);
}

// The place is set only for a real icon type. A path stored under another key is still loaded but
// gets no rectangle from here.
void CFqSysMessageBox::ShowIcon()
{
    auto found = m_iconFiles.find(m_type & kIconMask);
    if (found == m_iconFiles.end() || found->second.IsEmpty())
        return;
    CJvBSTR path(found->second);
    put_iconFile(path);
    if (HasIconType())
        put_iconRect(kIconPlace.left, kIconPlace.top, kIconPlace.right, kIconPlace.bottom);
}

// The text has to be in place before FitToContent, which measures the text control to find the
// height.
void CFqSysMessageBox::Prepare()
{
    CJvBSTR caption(m_caption), text(m_sysText);
    put_titleText(caption);
    CFqMessageBox::put_text(text);
    FitToContent();
    ShowIcon();
    const RECT frame = GetRectInternal();
    const int width = frame.right - frame.left;
    IFqButton *first = ButtonAt(0);
    if (width <= kCentreButtonMaxWidth && (m_type & kButtonMask) == MB_OK && first) {
        RECT r = {0, 0, 0, 0};
        first->get_rect(&r);
        const int w = r.right - r.left;
        first->put_location(POINT{(width - w) / 2, r.top});
    }
}

// The caller's flag is ignored and TRUE is passed on. The base gets no result pointer, as the
// answer comes from m_result; the caller may pass null if it does not need it.
HRESULT CFqSysMessageBox::DoModal(IFqFrame *owner, BOOL, int *result)
{
    Prepare();
    CFqMessageBox::DoModal(owner, TRUE, nullptr);
    if (result)
        *result = m_result;
    return S_OK;
}

HRESULT CFqSysMessageBox::DoModalOnHwnd(HWND owner, BOOL, int *result)
{
    Prepare();
    CFqMessageBox::DoModalOnHwnd(owner, TRUE, nullptr);
    if (result)
        *result = m_result;
    return S_OK;
}

HRESULT CFqSysMessageBox::HandleFrameMsg(IFqFrame *target, tagBaseArg *record, BOOL *handled, LRESULT *result,
                                         BOOL *continueRoute)
{
    // Carries out a fit that was put off by a lock, before the base sees the message. FitToContent
    // clears the flag, so later lock messages do not resize the box again.
    if (record && record->dwMsgId == FQMSG_LOCK && m_fitPending && atl::IsSameObject(target, GetSelfFrame()) &&
        !CheckLocked())
        FitToContent();
    return CFqMessageBox::HandleFrameMsg(target, record, handled, result, continueRoute);
}
