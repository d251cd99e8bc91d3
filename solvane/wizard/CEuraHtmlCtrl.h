// The agreement view: a page with a list of titles and a list of texts, filled by its dialog once the
// page reports ready (WM_EURAPAGE_READY to the parent). Titles and texts are inserted as escaped text.
#pragma once

#include "CNqHtmlCtrl.h"

class CEuraHtmlCtrl : public CNqHtmlCtrl
{
public:
    CEuraHtmlCtrl();

    // 0 when the view has no browser yet.
    BOOL LoadPage();
    void InsertTitle(LPCWSTR title);
    void InsertText(LPCWSTR text);

    UINT GetTitleCount() const { return m_titleCount; }
    UINT GetTextCount() const { return m_textCount; }

    // The page's fixed content and the markup of agreement n.
    static CString BuildPageContent();
    static CString BuildTitleMarkup(UINT n, LPCWSTR title);
    static CString BuildTextMarkup(UINT n, LPCWSTR text);

    void OnDownloadComplete() override;

protected:
    // The page file, "aueula.htm" in the update root folder.
    virtual CString GetPagePath() const;
    // Starts the browser on the page file.
    virtual void NavigateToPage(const CString& path);
    static BOOL WritePageFile(const CString& path);

private:
    UINT m_titleCount;
    UINT m_textCount;
    int m_pageLoaded;
};
