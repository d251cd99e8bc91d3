/*
 * Picks what carries a GET and cuts each wait so that it ends no later than the transfer's overall
 * deadline.
 */
#include "CSocketRequest.h"

#include "CHttpTransfer.h"
#include "CWinInetRequest.h"

std::unique_ptr<CHttpTransfer> CHttpTransfer::Make(const Target& target, const CProxyConfig& proxy, HANDLE hCancel,
                                                   DWORD idleTimeout)
{
    if (CSocketRequest::Serves(target, proxy))
        return std::unique_ptr<CHttpTransfer>(new CSocketRequest(hCancel, idleTimeout));
    return std::unique_ptr<CHttpTransfer>(new CWinInetRequest(hCancel, idleTimeout));
}

DWORD CHttpTransfer::WaitBudget(DWORD idleTimeout) const
{
    if (!m_deadline)
        return idleTimeout;
    const ULONGLONG now = GetTickCount64();
    if (now >= m_deadline)
        return 0;
    // The check above keeps this unsigned difference from wrapping. With 5000 ms left and an idle
    // timeout of 60000 the wait is 5000.
    const ULONGLONG left = m_deadline - now;
    return left < idleTimeout ? DWORD(left) : idleTimeout;
}

bool CHttpTransfer::IsPastDeadline() const
{
    return m_deadline && GetTickCount64() >= m_deadline;
}
