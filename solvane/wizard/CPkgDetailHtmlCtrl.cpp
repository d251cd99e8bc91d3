/*
 * Puts an HTML fragment into the page body; one given before the document is ready is kept and
 * shown from OnDownloadComplete, which sets m_documentReady first so that the replay is not stored
 * again.
 */
#include "CPkgDetailHtmlCtrl.h"

CPkgDetailHtmlCtrl::CPkgDetailHtmlCtrl() : m_pending(0)
{
    // Descriptions come from the update server: shown as markup, never run.
    SetScriptingEnabled(false);
}

void CPkgDetailHtmlCtrl::ShowHtml(LPCWSTR html)
{
    if (!html || !*html)
        return;
    if (!m_documentReady)
    {
        m_pendingHtml = html;
        m_pending = 1;
    }
    SetBodyInnerHtml(html);
}

void CPkgDetailHtmlCtrl::OnDownloadComplete()
{
    m_documentReady = 1;
    if (m_pending && !m_pendingHtml.IsEmpty())
    {
        CString html = m_pendingHtml;
        ShowHtml(html.GetString());
    }
    m_pending = 0;
    m_pendingHtml.Empty();
}
