/*
 * Builds a message box whose parts are created once and configured when it runs. AttachTo makes
 * the parts and hooks their events, while ParseAttributes and the setters only store texts, sizes
 * and the type word. DoModal turns these stored values into visible parts, picks the default
 * button, sizes the box and enters the modal loop. SetShowState passes the focus on once the
 * window is visible, and OnChildEvent records the outcome in m_returnValue and m_checkState for
 * the caller to read afterwards. Attachment and the setters therefore have to come before DoModal.
 */
#include "CFqMessageBox2.h"

#include "controls/basic/CFqCheckButton.h"
#include "elements/controls/FqControlSupport.h"
#include "elements/kit/FqAttributeReader.h"
#include "elements/kit/FqPropertyKit.h"
#include "fq/FqEventIds.h"
#include "fq/FqMetadataApi.h"
#include "fq/FqObjectApi.h"
#include "FqWindowHelpers.h"

using FqWindows::NewObject;
using FqWindows::QueryAs;

// Defaults only: the constructor copies both sizes into the object, so ParseAttributes and the
// size setters change one box and leave other boxes alone.
const SIZE CFqMessageBox2::kBaseSize = {340, 150};
const SIZE CFqMessageBox2::kMaxSize = {340, 230};

namespace {

// Marks an unused slot in ButtonSet::text. The Text values start at 0, so -1 cannot be mistaken
// for one.
const int kNoValue = -1;
// Rows of text up to this many keep the base size; each row past it adds kRowHeight up to the
// maximum, reached at kMaxRows.
const int kBaseRows = 3;
// With the default sizes the growth meets the maximum exactly: 150 + (8 - 3) * 16 = 230. Change
// the row constants and the default heights together, or the box jumps at the last row.
const int kMaxRows = 8;
const int kRowHeight = 16;
// The parts' places: the icon, and the text beside it or, without an icon, where the icon would be.
const POINT kIconAt = {16, 23};
const POINT kIconShownAt = {16, 14};
const SIZE kIconSize = {52, 48};
const POINT kTextAt = {72, 21};
const int kTextWidth = 245;
const POINT kTextAloneAt = {16, 14};
// Both text columns end at the same x: 72 + 245 = 317 beside an icon, 16 + 301 = 317 without one.
const int kTextAloneWidth = 301;
// Holds only until DoModal, which sets the view's height from the final box size.
const int kTextInitialHeight = 14;
// The text's view takes the box's height less the caption, the button row and the margins.
const int kChromeHeight = 107;
const RECT kIconMargin = {0, 0, 16, 0};
const RECT kOptionMargin = {4, 0, 0, 7};
const RECT kButtonMargin = {0, 0, 8, 6};
// If the type word has one of these bits, DoModal puts the text at kTextAt; otherwise it uses the
// wider column at kTextAloneAt.
const DWORD kIconFlags = 0xFF;

struct ButtonSet {
    DWORD flag;
    // Text and result for b1, b2, b3; kCount for an unused slot.
    int text[3];
    // Read only where text[i] is not kNoValue, so the zeros of unused slots never become a result.
    int value[3];
};

} // namespace

CFqMessageBox2::CFqMessageBox2()
    : m_baseSize(kBaseSize), m_maxSize(kMaxSize), m_type(0), m_returnValue(FQMBR_CANCEL), m_checkState(FALSE)
{
    // One sink serves all the parts; OnChildEvent tells their events apart by id.
    m_listener.Create(this)->Bind(&CFqMessageBox2::OnChildEvent);
}

// Uninit resets the sink as well; this covers a box destroyed without that call.
CFqMessageBox2::~CFqMessageBox2() { m_listener.Reset(); }

// Creates a part and attaches it in one of two ways: directly under parent, or, when place is
// given, unparented first and then through InsertChild, which receives the bag naming the client
// area. The result is null if the object cannot be created, so callers test it before use.
template <class I> atl::CComPtr<I> CFqMessageBox2::MakeChild(REFIID key, IFqFrame *parent, IJvData *place)
{
    atl::CComPtr<I> child = NewObject<I>(key);
    if (!child)
        return child;
    if (place) {
        child->AttachTo(nullptr, nullptr);
        InsertChild(child, place);
    } else {
        child->AttachTo(parent, nullptr);
    }
    return child;
}

HRESULT CFqMessageBox2::AttachTo(IFqElement *host, IJvData *metadata)
{
    if (FAILED(CFqStandardWin::AttachTo(host, metadata)))
        return E_FAIL;
    IFqFrame *self = GetSelfFrame(); // borrowed
    m_icon = MakeChild<IFqImageStatic>(IID_IFqImageStatic, self, nullptr);
    if (m_icon) {
        m_icon->put_zOrder(10);
        m_icon->put_autoWidth(TRUE);
        m_icon->put_autoHeight(TRUE);
        m_icon->put_margin(kIconMargin);
        m_icon->put_hidden(TRUE);
        m_icon->put_location(kIconAt);
        m_icon->put_size(kIconSize);
    }
    m_view = MakeChild<IFqScrollView>(IID_IFqScrollView, self, nullptr);
    if (m_view) {
        m_view->put_config(CJvBSTR(L"scrollview"));
        m_view->put_enableVert(TRUE);
        m_view->put_autoHideVert(TRUE);
        m_view->put_location(kTextAt);
        m_view->put_size(SIZE{kTextWidth, kTextInitialHeight});
        // The text is a child of the scroll view, not of the box. It is anchored left and right
        // and grows in height with its content, so a long message scrolls inside the view.
        m_message = MakeChild<IFqRichStaticEx>(IID_IFqRichStaticEx, m_view, nullptr);
        if (m_message) {
            m_message->put_anchor(CJvBSTR(L"TOPLEFT,RIGHT"));
            m_message->put_autoHeight(TRUE);
        }
    }
    // The option row and the buttons go into the status bar, in this order.
    atl::CComPtr<IJvData> place;
    // If the bag cannot be created, place stays null and MakeChild attaches the parts below
    // directly to the box.
    if (SUCCEEDED(Util::Data::CreateJvData(&place)) && place)
        Util::Metadata::Put(place, L"client", static_cast<int>(FQCLIENT_STATUSBAR));
    m_check = MakeChild<IFqCheckButton>(IID_IFqCheckButton, self, place);
    if (m_check) {
        m_check->put_config(CJvBSTR(L"checkbutton"));
        m_check->put_autoWidth(TRUE);
        m_check->put_autoHeight(TRUE);
        m_check->put_margin(kOptionMargin);
        m_check->put_anchor(CJvBSTR(L"LEFTCENTER"));
        m_check->put_hidden(TRUE);
    }
    m_link = MakeChild<IFqRichStaticEx>(IID_IFqRichStaticEx, self, place);
    if (m_link) {
        m_link->put_autoWidth(TRUE);
        m_link->put_autoHeight(TRUE);
        m_link->put_margin(kOptionMargin);
        m_link->put_anchor(CJvBSTR(L"LEFTCENTER"));
        m_link->put_hidden(TRUE);
    }
    // Slots b1 to b3 are made hidden and without text; ShowButton fills in the ones a run needs.
    for (atl::CComPtr<IFqButton> &button : m_buttons) {
        button = MakeChild<IFqButton>(IID_IFqButton, self, place);
        if (!button)
            continue;
        button->put_config(CJvBSTR(L"button"));
        button->put_autoWidth(TRUE);
        button->put_autoHeight(TRUE);
        button->put_margin(kButtonMargin);
        button->put_hidden(TRUE);
        if (atl::CComPtr<IFqEventSupporter> events = QueryAs<IFqEventSupporter>(button, IID_IFqEventSupporter))
            events->AddEventListener(FQEVT_COMMAND, m_listener.Get());
    }
    if (atl::CComPtr<IFqEventSupporter> events = QueryAs<IFqEventSupporter>(m_check, IID_IFqEventSupporter))
        events->AddEventListener(FQEVT_CHECKCHANGED, m_listener.Get());
    // Message and option text report link clicks through the same event, so one branch of
    // OnChildEvent handles both.
    for (IFqRichStaticEx *rich : {m_message.p, m_link.p})
        if (atl::CComPtr<IFqEventSupporter> events = QueryAs<IFqEventSupporter>(rich, IID_IFqEventSupporter))
            events->AddEventListener(FQEVT_RICHSTATICEX_ITEMCLICK, m_listener.Get());
    return S_OK;
}

HRESULT CFqMessageBox2::Uninit()
{
    // The sink was created around this object, so it goes before the parts that report to it are
    // released.
    m_listener.Reset();
    m_focusOnShow = nullptr;
    m_icon = nullptr;
    m_view = nullptr;
    m_message = nullptr;
    for (atl::CComPtr<IFqButton> &button : m_buttons)
        button = nullptr;
    m_check = nullptr;
    m_link = nullptr;
    return CFqStandardWin::Uninit();
}

HRESULT CFqMessageBox2::ParseAttributes(IJvData *node)
{
    if (!node)
        return S_FALSE;
    CFqStandardWin::ParseAttributes(node);
    struct Named {
        LPCWSTR name;
        Text text;
    };
    static const Named kNamed[] = {
        {L"warningFile", kWarningFile}, {L"questionFile", kQuestionFile}, {L"informationFile", kInformationFile},
        {L"errorFile", kErrorFile},     {L"okString", kOk},               {L"cancelString", kCancel},
        {L"retryString", kRetry},       {L"yesString", kYes},             {L"noString", kNo},
        {L"abortString", kAbort},       {L"ignoreString", kIgnore},       {L"continueString", kContinue},
        {L"helpString", kHelp},
    };
    FqAttributeReader read(node);
    // Attributes go through PutText like the public setters, so markup and code fill the same
    // slots and the later write wins.
    for (const Named &named : kNamed)
        read.Text(named.name, [&](BSTR text) { PutText(named.text, text); });
    read.Size(L"minSize", [&](SIZE size) { m_baseSize = size; });
    read.Size(L"maxSize", [&](SIZE size) { m_maxSize = size; });
    return S_OK;
}

HRESULT CFqMessageBox2::put_minSize(int cx, int cy)
{
    m_baseSize = {cx, cy};
    return S_OK;
}

// Only stores the text; a null one is refused and the earlier text stays. The parts are untouched
// here, so a text set after DoModal has read the slots does not reach the running box.
HRESULT CFqMessageBox2::PutText(Text which, BSTR text)
{
    if (!text)
        return E_INVALIDARG;
    m_texts[which] = FqTextOf(text);
    return S_OK;
}

HRESULT CFqMessageBox2::put_warningFile(BSTR path) { return PutText(kWarningFile, path); }
HRESULT CFqMessageBox2::put_questionFile(BSTR path) { return PutText(kQuestionFile, path); }
HRESULT CFqMessageBox2::put_informationFile(BSTR path) { return PutText(kInformationFile, path); }
HRESULT CFqMessageBox2::put_errorFile(BSTR path) { return PutText(kErrorFile, path); }
HRESULT CFqMessageBox2::put_okString(BSTR text) { return PutText(kOk, text); }
HRESULT CFqMessageBox2::put_cancelString(BSTR text) { return PutText(kCancel, text); }
HRESULT CFqMessageBox2::put_retryString(BSTR text) { return PutText(kRetry, text); }
HRESULT CFqMessageBox2::put_yesString(BSTR text) { return PutText(kYes, text); }
HRESULT CFqMessageBox2::put_noString(BSTR text) { return PutText(kNo, text); }
HRESULT CFqMessageBox2::put_abortString(BSTR text) { return PutText(kAbort, text); }
HRESULT CFqMessageBox2::put_ignoreString(BSTR text) { return PutText(kIgnore, text); }
HRESULT CFqMessageBox2::put_continueString(BSTR text) { return PutText(kContinue, text); }
HRESULT CFqMessageBox2::put_helpString(BSTR text) { return PutText(kHelp, text); }
HRESULT CFqMessageBox2::put_caption(BSTR text) { return PutText(kCaption, text); }
HRESULT CFqMessageBox2::put_text(BSTR text) { return PutText(kMessage, text); }
HRESULT CFqMessageBox2::put_checkText(BSTR text) { return PutText(kCheck, text); }
HRESULT CFqMessageBox2::put_linkText(BSTR text) { return PutText(kLink, text); }

HRESULT CFqMessageBox2::put_maxSize(int cx, int cy)
{
    m_maxSize = {cx, cy};
    return S_OK;
}

HRESULT CFqMessageBox2::put_type(DWORD type)
{
    m_type = type;
    return S_OK;
}

HRESULT CFqMessageBox2::get_returnValue(int *value)
{
    if (!value)
        return E_INVALIDARG;
    *value = m_returnValue;
    return S_OK;
}

// Starts as FALSE and follows the check box's change events. DoModal does not reset it, so it
// carries over between runs.
HRESULT CFqMessageBox2::get_checkState(int *value)
{
    if (!value)
        return E_INVALIDARG;
    *value = m_checkState;
    return S_OK;
}

// The result travels with the button: it is stored in the item data under "returnValue", and
// OnChildEvent reads it back with the same key on a click. Both places must agree on that name.
void CFqMessageBox2::ShowButton(IFqButton *button, Text text, int value)
{
    if (!button)
        return;
    button->put_text(CJvBSTR(m_texts[text].c_str()));
    atl::CComPtr<IJvData> data;
    if (SUCCEEDED(Util::Data::CreateJvData(&data)) && data) {
        Util::Metadata::Put(data, L"returnValue", value);
        button->put_itemData(data);
    }
    button->put_hidden(FALSE);
}

HRESULT CFqMessageBox2::DoModal(HWND owner, BOOL center)
{
    if (!m_texts[kCaption].empty())
        put_titleText(CJvBSTR(m_texts[kCaption].c_str()));

    struct IconFile {
        DWORD flag;
        Text file;
    };
    static const IconFile kIcons[] = {{FQMB_ICONWARNING, kWarningFile},
                                      {FQMB_ICONQUESTION, kQuestionFile},
                                      {FQMB_ICONINFORMATION, kInformationFile},
                                      {FQMB_ICONERROR, kErrorFile}};
    // The first matching row wins if the type word carries several icon flags.
    for (const IconFile &icon : kIcons)
        if ((m_type & icon.flag) && m_icon) {
            m_icon->put_file(CJvBSTR(m_texts[icon.file].c_str()));
            m_icon->put_hidden(FALSE);
            break;
        }
    if (!m_texts[kMessage].empty() && m_message)
        m_message->put_content(CJvBSTR(m_texts[kMessage].c_str()));

    // Which buttons show, in b1, b2, b3; kNoValue leaves a slot hidden.
    static const ButtonSet kSets[] = {
        {FQMB_OK, {kNoValue, kNoValue, kOk}, {0, 0, FQMBR_OK}},
        {FQMB_OKCANCEL, {kNoValue, kOk, kCancel}, {0, FQMBR_OK, FQMBR_CANCEL}},
        {FQMB_RETRYCANCEL, {kNoValue, kRetry, kCancel}, {0, FQMBR_RETRY, FQMBR_CANCEL}},
        {FQMB_YESNO, {kNoValue, kYes, kNo}, {0, FQMBR_YES, FQMBR_NO}},
        {FQMB_YESNOCANCEL, {kYes, kNo, kCancel}, {FQMBR_YES, FQMBR_NO, FQMBR_CANCEL}},
        {FQMB_ABORTRETRYIGNORE, {kAbort, kRetry, kIgnore}, {FQMBR_ABORT, FQMBR_RETRY, FQMBR_IGNORE}},
        {FQMB_CANCELTRYCONTINUE, {kCancel, kRetry, kContinue}, {FQMBR_CANCEL, FQMBR_RETRY, FQMBR_CONTINUE}},
    };
    // Filled without gaps, so an index here counts visible buttons and not the slots b1 to b3.
    IFqButton *shown[3] = {nullptr, nullptr, nullptr}; // borrowed
    int shownCount = 0;
    // Only the first matching set is used. A type that matches none leaves shownCount at 0, and
    // then no default button is chosen.
    for (const ButtonSet &set : kSets) {
        if (!(m_type & set.flag))
            continue;
        for (int i = 0; i < 3; ++i)
            if (set.text[i] != kNoValue && m_buttons[i]) {
                ShowButton(m_buttons[i], static_cast<Text>(set.text[i]), set.value[i]);
                shown[shownCount++] = m_buttons[i];
            }
        break;
    }
    // No default flag means the first visible button. With FQMB_YESNO and FQMB_DEFBUTTON2, shown
    // holds b2 and b3, position is 1, and b3 (No) becomes the default. With FQMB_OK the same flag
    // finds shownCount 1 and selects nothing.
    int position = 0;
    if (m_type & FQMB_DEFBUTTON1)
        position = 0;
    else if (m_type & FQMB_DEFBUTTON2)
        position = 1;
    else if (m_type & FQMB_DEFBUTTON3)
        position = 2;
    m_focusOnShow = nullptr;
    if (position < shownCount && shown[position]) {
        shown[position]->put_config(CJvBSTR(L"defaultbutton"));
        // A hidden frame takes no focus: the box is not shown yet, so it is handed over when it is.
        m_focusOnShow = shown[position];
        shown[position]->SetFocus();
    }

    IFqStackPanel *bar = StatusBar(); // borrowed
    // The option row holds one part: a check text takes precedence, and a link text is used only
    // without it.
    if (!m_texts[kCheck].empty() && m_check) {
        m_check->put_text(CJvBSTR(m_texts[kCheck].c_str()));
        m_check->put_hidden(FALSE);
        if (bar) {
            // The fill index follows the insertion order in AttachTo: check box 0, link text 1.
            // Reordering the parts there means changing both indexes.
            bar->put_fillItem(0);
            bar->put_anchor(CJvBSTR(L"LEFT,BOTTOMRIGHT"));
        }
    } else if (!m_texts[kLink].empty() && m_link) {
        m_link->put_content(CJvBSTR(m_texts[kLink].c_str()));
        m_link->put_hidden(FALSE);
        if (bar) {
            bar->put_fillItem(1);
            bar->put_anchor(CJvBSTR(L"LEFT,BOTTOMRIGHT"));
        }
    }

    int rows = 0;
    // Counted after put_content above, so the rows belong to this run's message. Without a message
    // part the count stays 0 and the box keeps its base size.
    if (m_message)
        m_message->get_rowCount(&rows);
    // Five rows give 150 + (5 - 3) * 16 = 182 with the default base. The middle branch changes
    // only the height, while from kMaxRows on the width comes from m_maxSize too.
    SIZE size = m_baseSize;
    if (rows >= kMaxRows)
        size = m_maxSize;
    else if (rows > kBaseRows)
        size.cy = m_baseSize.cy + (rows - kBaseRows) * kRowHeight;
    put_size(size);

    if (m_view) {
        // Uses the size just chosen: a box 150 high leaves 43 for the text, one 230 high leaves
        // 123, and further rows scroll.
        const LONG height = size.cy - kChromeHeight;
        if (m_type & kIconFlags) {
            if (m_icon)
                m_icon->put_location(kIconShownAt);
            m_view->put_location(kTextAt);
            m_view->put_size(SIZE{kTextWidth, height});
        } else {
            m_view->put_location(kTextAloneAt);
            m_view->put_size(SIZE{kTextAloneWidth, height});
        }
    }
    return CFqPopupWin::DoModal(owner, center);
}

HRESULT CFqMessageBox2::SetShowState(UINT command)
{
    HRESULT hr = CFqStandardWin::SetShowState(command);
    HWND hwnd = GetLiveHwnd();
    // The visibility test keeps the pending button when the command leaves the window hidden.
    // Moving it out makes the handover happen once, so a later show does not pull the focus back
    // to the default button.
    if (m_focusOnShow && hwnd && ::IsWindowVisible(hwnd)) {
        atl::CComPtr<IFqButton> button = std::move(m_focusOnShow);
        button->SetFocus();
    }
    return hr;
}

HRESULT CFqMessageBox2::OnChildEvent(int eventId, IFqEventSupporter *sender, IJvData *args)
{
    switch (eventId) {
    case FQEVT_COMMAND: {
        if (atl::CComPtr<IFqButton> button = QueryAs<IFqButton>(sender, IID_IFqButton)) {
            atl::CComPtr<IJvData> data;
            int value = 0;
            // A button without a stored value leaves m_returnValue as it was.
            if (SUCCEEDED(button->get_itemData(&data)) && data && SUCCEEDED(Util::Metadata::Get(data, L"returnValue", &value)))
                m_returnValue = value;
        }
        // Posted, not sent, so the click handler returns before the window starts to close. The
        // result is already recorded by then.
        if (HWND hwnd = GetLiveHwnd())
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
        break;
    }
    case FQEVT_CHECKCHANGED: {
        BOOL checked = FALSE;
        if (args && SUCCEEDED(Util::Metadata::GetBOOL(args, L"bChecked", &checked)))
            m_checkState = checked ? TRUE : FALSE;
        break;
    }
    case FQEVT_RICHSTATICEX_ITEMCLICK: {
        CJvBSTR label;
        if (args)
            args->GetString(L"strLabel", &label);
        // The clicked item's "strLabel" is passed on as "strLink" in a new bag. The box stays
        // open, and what the link does is left to the listener.
        atl::CComPtr<IJvData> bag = NewEventBag();
        if (bag)
            bag->PutString(L"strLink", label.GetString());
        FireEvent(FQEVT_MSGBOX2_LINK, bag);
        break;
    }
    default:
        break;
    }
    return S_OK;
}
