// CJvHttpDownload: the exported face of CJvHttpDownloadImpl.
#include "lorrel/JvHttpDownload.h"

#include "CJvHttpDownloadImpl.h"
#include "HttpFieldCodec.h"

#include <string.h>

CJvHttpDownload::CJvHttpDownload()
{
    m_pImpl.Attach(new CJvHttpDownloadImpl(this)); // made with one reference: ours
}

// Delegating to the default constructor makes sure that m_pImpl exists before the sink is set.
CJvHttpDownload::CJvHttpDownload(CJvHttpDownloadSink* pSink) : CJvHttpDownload()
{
    m_pImpl->SetSink(pSink);
}

CJvHttpDownload::~CJvHttpDownload()
{
    // Runs before the member m_pImpl gives up its reference, because the implementation was handed
    // a pointer to this object, which is about to disappear.
    m_pImpl->Shutdown();
}

BOOL CJvHttpDownload::InitDownloadTempDirectory(LPCWSTR folder)
{
    return CJvHttpDownloadImpl::SetTempFolder(folder);
}

CJvStringW CJvHttpDownload::GetDownloadTempDirectory()
{
    return CJvStringW(CJvHttpDownloadImpl::ResolveTempFolder().c_str());
}

void CJvHttpDownload::SetUIInterface(CJvHttpDownloadSink* pSink)
{
    m_pImpl->SetSink(pSink);
}
CJvHttpDownloadSink* CJvHttpDownload::GetUIInterface() const
{
    return m_pImpl->GetSink();
}
void CJvHttpDownload::SetEventMask(DWORD dwMask)
{
    m_pImpl->SetEventMask(dwMask);
}
DWORD CJvHttpDownload::GetEventMask() const
{
    return m_pImpl->GetEventMask();
}
void CJvHttpDownload::SetIdleTimeout(DWORD dwMilliseconds)
{
    m_pImpl->SetIdleTimeout(dwMilliseconds);
}
void CJvHttpDownload::SetBodyLimit(ULONGLONG maxBodyBytes)
{
    m_pImpl->SetBodyLimit(maxBodyBytes);
}
void CJvHttpDownload::SetMinimumRate(DWORD bytesPerSecond, DWORD graceMs)
{
    m_pImpl->SetMinimumRate(bytesPerSecond, graceMs);
}
void CJvHttpDownload::ClearRequestHeader()
{
    m_pImpl->ClearFields();
}

BOOL CJvHttpDownload::AddInfo(LPCWSTR name, LPCWSTR text)
{
    // Null is refused here because EncodeText measures the string without a check. An empty string
    // is accepted and gives an empty value.
    if (!text)
        return FALSE;
    return m_pImpl->AddField(name, CHttpFieldCodec::EncodeText(text));
}

BOOL CJvHttpDownload::AddInfo(LPCWSTR name, DWORD value)
{
    return m_pImpl->AddField(name, CHttpFieldCodec::EncodeNumber(value));
}

BOOL CJvHttpDownload::AddInfo(LPCWSTR name, const BYTE* pBytes, DWORD cb)
{
    // A null pointer is fine for zero bytes, which are sent as an empty value.
    if (!pBytes && cb)
        return FALSE;
    // Hex doubles the size, so the largest accepted block of 16384 bytes becomes 32768 characters.
    if (cb > 16 * 1024)
        return FALSE;
    return m_pImpl->AddField(name, CHttpFieldCodec::EncodeBytes(pBytes, cb));
}

int CJvHttpDownload::GetInfoCount() const
{
    return m_pImpl->GetFieldCount();
}

BOOL CJvHttpDownload::Download(LPCWSTR url, LPCWSTR ifModifiedSince, LPCWSTR targetFile, DWORD flags)
{
    return m_pImpl->Start(url, ifModifiedSince, targetFile, flags);
}

BOOL CJvHttpDownload::CancelDownload()
{
    return m_pImpl->Cancel();
}
BOOL CJvHttpDownload::IsDownloading() const
{
    return m_pImpl->IsBusy();
}

BOOL CJvHttpDownload::QueryInfo(LPCWSTR name, DWORD* pValue) const
{
    std::string wire;
    DWORD v = 0;
    // Decoded into a local first, so *pValue keeps its old content when the field is missing or
    // not a number.
    if (!pValue || !m_pImpl->FindAnswer(name, &wire) || !CHttpFieldCodec::DecodeNumber(wire, &v))
        return FALSE;
    *pValue = v;
    return TRUE;
}

BOOL CJvHttpDownload::QueryInfo(LPCWSTR name, int* pValue) const
{
    DWORD v = 0;
    // Uses the DWORD overload and reinterprets the 32 bits: "-5" decodes to 0xFFFFFFFB and comes
    // back as -5.
    if (!pValue || !QueryInfo(name, &v))
        return FALSE;
    *pValue = int(v);
    return TRUE;
}

BOOL CJvHttpDownload::QueryInfo(LPCWSTR name, LPWSTR pszText, DWORD* pcch) const
{
    std::string wire;
    std::wstring text;
    // A missing or undecodable field returns FALSE and leaves *pcch as it was, unlike a buffer
    // that is too small.
    if (!pcch || !m_pImpl->FindAnswer(name, &wire) || !CHttpFieldCodec::DecodeText(wire, &text))
        return FALSE;
    // On entry *pcch is the buffer size in characters with room for the terminator; on success it
    // becomes the length without it. For "abc", a size of 3 fails and sets *pcch to 4, while a
    // size of 4 succeeds and sets it to 3.
    DWORD need = DWORD(text.size()) + 1;
    if (!pszText || *pcch < need)
    {
        *pcch = need;
        return FALSE;
    }
    memcpy(pszText, text.c_str(), need * sizeof(wchar_t));
    *pcch = need - 1;
    return TRUE;
}

BOOL CJvHttpDownload::QueryInfo(LPCWSTR name, CJvStringW& text) const
{
    std::string wire;
    std::wstring decoded;
    if (!m_pImpl->FindAnswer(name, &wire) || !CHttpFieldCodec::DecodeText(wire, &decoded))
        return FALSE;
    // Passes the decoded length instead of measuring up to the first null character.
    text = CJvStringW(decoded.c_str(), int(decoded.size()));
    return TRUE;
}

BOOL CJvHttpDownload::QueryInfo(LPCWSTR name, BYTE* pBytes, DWORD* pcb) const
{
    std::string wire, bytes;
    if (!pcb || !m_pImpl->FindAnswer(name, &wire) || !CHttpFieldCodec::DecodeBytes(wire, &bytes))
        return FALSE;
    // Sizes are in bytes, with no terminator. A null buffer asks for the size: the call returns
    // FALSE with *pcb set, except for an empty value, which succeeds without a buffer.
    if ((!pBytes && !bytes.empty()) || *pcb < bytes.size())
    {
        *pcb = DWORD(bytes.size());
        return FALSE;
    }
    if (!bytes.empty())
        memcpy(pBytes, bytes.data(), bytes.size());
    *pcb = DWORD(bytes.size());
    return TRUE;
}

DWORD CJvHttpDownload::GetStatusCode() const
{
    return m_pImpl->GetStatus();
}
DWORD CJvHttpDownload::GetDownloadedSize() const
{
    return m_pImpl->GetReceived();
}

void CJvHttpDownload::SetBodyDigests(BOOL bCompute)
{
    // Any nonzero BOOL counts as true.
    m_pImpl->SetDigests(bCompute != FALSE);
}

BOOL CJvHttpDownload::GetBodyDigests(BYTE md5[16], BYTE sha256[32]) const
{
    if (!md5 || !sha256)
        return FALSE;
    // Both output arrays are required, even by a caller that wants just one of the digests.
    return m_pImpl->GetDigests(md5, sha256) ? TRUE : FALSE;
}

BOOL CJvHttpDownload::MoveDownloadFile(LPCWSTR path, BOOL bReplace)
{
    return m_pImpl->MoveBody(path, bReplace);
}
