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
