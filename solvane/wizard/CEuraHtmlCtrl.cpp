/*
 * Writes a small HTML page to disk, opens it in the browser control and then inserts agreement
 * titles and texts into its two placeholder elements. LoadPage has to succeed first, as the insert
 * methods do nothing until it has set m_pageLoaded. OnDownloadComplete tells the parent window
 * when to start inserting.
 */
#include "CEuraHtmlCtrl.h"

#include "FileUtil.h"
#include "HtmlEscape.h"
#include "WizardConstants.h"

namespace {
const wchar_t EURA_TITLE_ID[] = L"EuraTitle";
const wchar_t EURA_TEXT_ID[] = L"EuraText";
const wchar_t EURA_PAGE_FILE[] = L"aueula.htm";
} // namespace

CEuraHtmlCtrl::CEuraHtmlCtrl() : m_titleCount(0), m_textCount(0), m_pageLoaded(0) {}

CString CEuraHtmlCtrl::BuildPageContent()
{
    CString page;
    page.Format(L"<body oncontextmenu=\"return false;\">\r\n<div id=\"%s\"></div>\r\n<div id=\"%s\"></div>\r\n"
                L"</body>\r\n",
                EURA_TITLE_ID, EURA_TEXT_ID);
    return page;
}

CString CEuraHtmlCtrl::BuildTitleMarkup(UINT n, LPCWSTR title)
{
    CString markup;
    // The link target has to match the anchor name from BuildTextMarkup: title 2 links to
    // "#Title2" and jumps to the anchor "Title2".
    markup.Format(L"<a href=\"#Title%lu\">%s</a><BR>", static_cast<unsigned long>(n),
                  HtmlEscape(title).GetString());
    return markup;
}

CString CEuraHtmlCtrl::BuildTextMarkup(UINT n, LPCWSTR text)
{
    CString markup;
    markup.Format(L"<a name=\"Title%lu\"></a><pre>", static_cast<unsigned long>(n));
    // Escaping keeps characters such as "<" in the agreement from being read as markup, and the
    // pre element keeps its line breaks.
    markup += HtmlEscape(text);
    markup += L"</pre>";
    return markup;
}

CString CEuraHtmlCtrl::GetPagePath() const
{
    return GetUpdateRootDirectory() + EURA_PAGE_FILE;
}

void CEuraHtmlCtrl::NavigateToPage(const CString& path)
{
    Navigate2(path.GetString(), 0);
}

BOOL CEuraHtmlCtrl::WritePageFile(const CString& path)
{
    EnsureFolders(path);
    HANDLE file = ::CreateFileW(path.GetString(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    CString page = BuildPageContent();
    // The size is in bytes and leaves out the terminator: 100 characters give 200 bytes.
    DWORD bytes = DWORD(page.GetLength()) * sizeof(wchar_t);
    DWORD written = 0;
    BOOL ok = ::WriteFile(file, page.GetString(), bytes, &written, nullptr) && written == bytes;
    ::CloseHandle(file);
    return ok;
}

BOOL CEuraHtmlCtrl::LoadPage()
{
    if (!GetBrowser())
        return FALSE;
    // The page is ours: an existing file, whoever left it there, is replaced by our own content.
    CString path = GetPagePath();
    WritePageFile(path);
    NavigateToPage(path);
    // Set once navigation has been started, not once the page is complete; the parent waits for
    // WM_EURAPAGE_READY before it inserts.
    m_pageLoaded = 1;
    return TRUE;
}

void CEuraHtmlCtrl::InsertTitle(LPCWSTR title)
{
    if (!title || !*title || !m_pageLoaded)
        return;
    // The number is used up only when the insertion succeeds, so a failed title leaves no gap in
    // the numbering.
    if (SUCCEEDED(InsertAfterElement(EURA_TITLE_ID, BuildTitleMarkup(m_titleCount + 1, title).GetString())))
        ++m_titleCount;
}

void CEuraHtmlCtrl::InsertText(LPCWSTR text)
{
    if (!text || !*text || !m_pageLoaded)
        return;
    if (SUCCEEDED(InsertAfterElement(EURA_TEXT_ID, BuildTextMarkup(m_textCount + 1, text).GetString())))
        ++m_textCount;
}

void CEuraHtmlCtrl::OnDownloadComplete()
{
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageW(parent, WM_EURAPAGE_READY, 0, 0);
}
