// The package description view: shows an HTML fragment from the server as its page body, keeping it
// until the page is ready. Scripts and controls are off in this view: the fragment is outside text.
#pragma once

#include "CNqHtmlCtrl.h"
#include "mfc/CString.h"

class CPkgDetailHtmlCtrl : public CNqHtmlCtrl
{
public:
    CPkgDetailHtmlCtrl();

    void ShowHtml(LPCWSTR html);
    bool HasPendingHtml() const { return m_pending != 0; }

    void OnDownloadComplete() override;

private:
    int m_pending;
    CString m_pendingHtml;
};
