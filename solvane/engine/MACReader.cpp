/*
 * Gathers the hardware addresses of this machine's network adapters from the IP helper library,
 * from NetBIOS or from the printed output of ipconfig. Whichever method runs, AddAddress stores
 * its results as records of kAddressBytes in one flat array. Collect empties that array and
 * rewinds the position before it starts, so it must run before First and Next, which walk the
 * records. PseudoAdapterKind stands apart: collecting does not filter by it, so a caller has to
 * ask it about each record.
 */
#include "MACReader.h"

#include "FileUtil.h"

#include <iphlpapi.h>
#include <nb30.h>
#include <string.h>

namespace {

typedef DWORD(WINAPI* PFN_GetAdaptersInfo)(PIP_ADAPTER_INFO, PULONG);

const int kIpPassCount = 4;
const int kNetBiosEnumBytes = 256;
const int kNetBiosStatusBytes = 600;
const int kNetBiosAddressBytes = 6;
const DWORD kPipeBlockBytes = 1024;
// "xx-xx-xx-xx-xx-xx": five dashes three characters apart.
const int kDashCount = 5;
const int kDashStep = 3;

bool IpPasses(int pass, const char* ip)
{
    switch (pass)
    {
    case 1: return strcmp(ip, "127.0.0.1") != 0 && strcmp(ip, "0.0.0.0") != 0 && strncmp(ip, "169.", 4) != 0;
    case 2: return strcmp(ip, "127.0.0.1") != 0 && strcmp(ip, "0.0.0.0") != 0;
    case 3: return strcmp(ip, "0.0.0.0") != 0;
    default: return true;
    }
}

}  // namespace

CMACReader::CMACReader() : m_ipHelper(nullptr), m_adapterInfo(nullptr), m_position(0) {}

CMACReader::~CMACReader()
{
    if (m_ipHelper)
        FreeLibrary(m_ipHelper);
    delete[] m_adapterInfo;
}

// Shorter addresses are padded with zeros and longer ones cut, so that each record fills exactly
// kAddressBytes; Next steps by that size and would lose its alignment otherwise.
void CMACReader::AddAddress(const BYTE* bytes, unsigned length)
{
    BYTE block[kAddressBytes] = {};
    memcpy(block, bytes, length < unsigned(kAddressBytes) ? length : unsigned(kAddressBytes));
    for (BYTE b : block)
        m_addresses.Add(b);
}

BOOL CMACReader::Collect(int method)
{
    m_addresses.RemoveAll();
    m_position = 0;
    switch (method)
    {
    case MACREADER_ADAPTERS: return CollectAdapters();
    case MACREADER_NETBIOS: return CollectNetBios();
    case MACREADER_IPCONFIG: return CollectIpconfig();
    // The recursive call clears the array again, so nothing is carried from one method to the
    // next, and the first one that finds an address wins. The loop needs the method constants to
    // be consecutive, with MACREADER_ANY outside their range, or the recursion would not end.
    case MACREADER_ANY:
        for (int m = MACREADER_ADAPTERS; m <= MACREADER_IPCONFIG; ++m)
            if (Collect(m))
                return TRUE;
        return FALSE;
    default: return FALSE;
    }
}

BOOL CMACReader::First(BYTE address[8])
{
    m_position = 0;
    return Next(address);
}

BOOL CMACReader::Next(BYTE address[8])
{
    // At the end of the records the caller's buffer is left untouched, so only the return value
    // tells whether it holds an address.
    if (!address || m_position + kAddressBytes > m_addresses.GetSize())
        return FALSE;
    memcpy(address, m_addresses.GetData() + m_position, kAddressBytes);
    m_position += kAddressBytes;
    return TRUE;
}

int CMACReader::PseudoAdapterKind(const BYTE* a)
{
    // The caller must pass a whole record of kAddressBytes, since that many bytes are probed and
    // searched.
    if (!a || IsBadReadPtr(a, kAddressBytes))
        return MAC_UNREADABLE;
    if (memcmp(a, "DEST", 4) == 0)
        return MAC_DEST;
    if (a[0] == 0 && a[1] == 'S' && a[2] == 'E')
        return MAC_SE;
    // Unlike the two prefixes above, "RAS" counts at any offset where its three letters still fit
    // in the record.
    for (int i = 0; i + 3 <= kAddressBytes; ++i)
        if (memcmp(a + i, "RAS", 3) == 0)
            return MAC_DIALUP;
    return MAC_REAL;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
BOOL CMACReader::CollectAdapters()
{
    ULONG size = 0;
    // The library by its full system path, loaded for each call and freed after it.
    m_ipHelper = LoadSystemLibrary(L"iphlpapi.dll");
    if (!m_ipHelper)
        return FALSE;
    PFN_GetAdaptersInfo getAdapters =
        reinterpret_cast<PFN_GetAdaptersInfo>(GetProcAddress(m_ipHelper, "GetAdaptersInfo"));
    // Without a buffer the call only reports the size it needs, so ERROR_BUFFER_OVERFLOW is the
    // expected answer here; any other result means there is no list to fetch.
    const DWORD first = getAdapters ? getAdapters(nullptr, &size) : ERROR_NOT_SUPPORTED;
    FreeLibrary(m_ipHelper);
    m_ipHelper = nullptr;
    if (first != ERROR_BUFFER_OVERFLOW || size == 0)
        return FALSE;

    delete[] m_adapterInfo;
    m_adapterInfo = new (std::nothrow) BYTE[size];
    if (!m_adapterInfo)
        return FALSE;
    m_ipHelper = LoadSystemLibrary(L"iphlpapi.dll");
    // The function is looked up again because the pointer from the first load is not valid once
    // the library has been freed.
    getAdapters =
        m_ipHelper ? reinterpret_cast<PFN_GetAdaptersInfo>(GetProcAddress(m_ipHelper, "GetAdaptersInfo")) : nullptr;
    // If the list has outgrown the buffer since the size was asked, this call fails, the passes
    // are skipped and the method returns FALSE.
    const DWORD second = getAdapters ? getAdapters(reinterpret_cast<PIP_ADAPTER_INFO>(m_adapterInfo), &size)
                                     : ERROR_NOT_SUPPORTED;
    if (m_ipHelper)
        FreeLibrary(m_ipHelper);
    m_ipHelper = nullptr;

    if (second == ERROR_SUCCESS)
    {
        for (int pass = 1; pass <= kIpPassCount && m_addresses.GetSize() == 0; ++pass)
        {
            for (const IP_ADAPTER_INFO* adapter = reinterpret_cast<const IP_ADAPTER_INFO*>(m_adapterInfo); adapter;
                 adapter = adapter->Next)
            {
                for (const IP_ADDR_STRING* ip = &adapter->IpAddressList; ip; ip = ip->Next)
                {
                    if (IpPasses(pass, ip->IpAddress.String))
                    {
                        AddAddress(adapter->Address, adapter->AddressLength);
                        // One acceptable IP address is enough; going on would add the same adapter
                        // once for each further address.
                        break;
                    }
                }
            }
        }
    }
    delete[] m_adapterInfo;
    m_adapterInfo = nullptr;
    return m_addresses.GetSize() > 0;
}
#pragma GCC diagnostic pop

BOOL CMACReader::CollectNetBios()
{
    BYTE enumBuffer[kNetBiosEnumBytes] = {};
    NCB ncb = {};
    ncb.ncb_command = NCBENUM;
    ncb.ncb_buffer = enumBuffer;
    ncb.ncb_length = sizeof(enumBuffer);
    if (Netbios(&ncb) != NRC_GOODRET)
        return FALSE;
    const LANA_ENUM* lanas = reinterpret_cast<const LANA_ENUM*>(enumBuffer);
    // Every adapter number of the enumeration but the last.
    for (int i = 0; i + 1 < lanas->length; ++i)
    {
        memset(&ncb, 0, sizeof(ncb));
        ncb.ncb_command = NCBRESET;
        ncb.ncb_lana_num = lanas->lana[i];
        // NetBIOS wants an adapter number reset before other commands use it. The result is not
        // checked, because the status query below reports its own failure.
        Netbios(&ncb);

        BYTE status[kNetBiosStatusBytes] = {};
        memset(&ncb, 0, sizeof(ncb));
        ncb.ncb_command = NCBASTAT;
        ncb.ncb_lana_num = lanas->lana[i];
        // NetBIOS names have a fixed length and are padded with blanks; the name "*" asks for the
        // status of the local adapter.
        memset(ncb.ncb_callname, ' ', NCBNAMSZ);
        ncb.ncb_callname[0] = '*';
        ncb.ncb_buffer = status;
        ncb.ncb_length = sizeof(status);
        if (Netbios(&ncb) == NRC_GOODRET)
            AddAddress(reinterpret_cast<const ADAPTER_STATUS*>(status)->adapter_address, kNetBiosAddressBytes);
    }
    return m_addresses.GetSize() > 0;
}

BOOL CMACReader::CollectIpconfig()
{
    const CString system = GetSystemFolder();
    if (system.IsEmpty())
        return FALSE;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0))
        return FALSE;
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0))
    {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return FALSE;
    }
    // This process's ends are not handed to the child.
    HANDLE process = GetCurrentProcess();
    HANDLE ownRead = nullptr, ownWrite = nullptr;
    // The copies are made non-inheritable and the inheritable originals closed before the child
    // starts, so it receives just the ends meant for it.
    DuplicateHandle(process, outRead, process, &ownRead, 0, FALSE, DUPLICATE_SAME_ACCESS);
    DuplicateHandle(process, inWrite, process, &ownWrite, 0, FALSE, DUPLICATE_SAME_ACCESS);
    CloseHandle(outRead);
    CloseHandle(inWrite);

    // The tool by its full path in the system folder.
    const CString program = system + L"ipconfig.exe";
    CString commandLine = L"\"" + program + L"\" /all";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdOutput = outWrite;
    startup.hStdError = outWrite;
    startup.hStdInput = inRead;
    PROCESS_INFORMATION child = {};
    const BOOL started = CreateProcessW(program, commandLine.GetBuffer(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, nullptr, &startup, &child);
    // These ends must be closed here before reading: while this process still held the write end,
    // ReadFile would not see the end of the pipe and would wait forever after the child had
    // exited.
    CloseHandle(outWrite);
    CloseHandle(inRead);

    CByteArray output;
    if (started && ownRead)
    {
        CloseHandle(child.hThread);
        char block[kPipeBlockBytes];
        DWORD got = 0;
        // ReadFile fails once the last write end is closed, which is the normal end of the loop;
        // the child therefore needs no separate wait.
        while (ReadFile(ownRead, block, kPipeBlockBytes, &got, nullptr) && got > 0)
            for (DWORD i = 0; i < got; ++i)
                output.Add(BYTE(block[i]));
        CloseHandle(child.hProcess);
    }
    if (ownRead)
        CloseHandle(ownRead);
    if (ownWrite)
        CloseHandle(ownWrite);
    // A child that did not start and one that printed nothing both end here.
    if (output.GetSize() == 0)
        return FALSE;

    // The length is passed explicitly because the collected bytes have no terminator; the
    // character count therefore includes none either.
    const int chars = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(output.GetData()),
                                          int(output.GetSize()), nullptr, 0);
    CString text;
    if (chars > 0)
    {
        wchar_t* out = text.GetBufferSetLength(chars);
        MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(output.GetData()), int(output.GetSize()), out,
                            chars);
        text.ReleaseBufferSetLength(chars);
    }
    CByteArray found;
    ParseIpconfigOutput(text, found);
    for (INT_PTR i = 0; i + 6 <= found.GetSize(); i += 6)
        AddAddress(found.GetData() + i, 6);
    return m_addresses.GetSize() > 0;
}

// Takes each dash as the possible first dash of an address and checks the pattern around it.
// Matches are appended as six bytes each, and addresses is not cleared first.
void CMACReader::ParseIpconfigOutput(const CString& output, CByteArray& addresses)
{
    const int n = output.GetLength();
    int pos = 0;
    while (pos < n)
    {
        const int dash = output.Find(L'-', pos);
        if (dash < 0)
            break;
        // In "00-1A-2B-3C-4D-5E" the first dash is at 2 and the last at 14, so the final digit is
        // at 16 and the text needs at least 17 characters.
        const int last = dash + (kDashCount - 1) * kDashStep;
        bool fits = dash >= 2 && last + 2 < n;
        for (int k = 0; fits && k < kDashCount; ++k)
            fits = output[dash + k * kDashStep] == L'-';
        BYTE address[6] = {};
        for (int g = 0; fits && g < 6; ++g)
        {
            // The first pair lies before the dash, the others after their own: with the dash at 2,
            // the pairs start at 0, 3, 6, 9, 12 and 15.
            const int at = g == 0 ? dash - 2 : dash + (g - 1) * kDashStep + 1;
            fits = HexToBytes(output.GetString() + at, 2, &address[g]) != FALSE;
        }
        if (fits)
        {
            for (BYTE b : address)
                addresses.Add(b);
            // Continues just behind the last digit, 14 + 3 = 17 in the example, so the remaining
            // dashes of a match are not tried again. After a mismatch the search moves on by one
            // character, so a dash in ordinary text hides no address behind it.
            pos = last + kDashStep;
        }
        else
            pos = dash + 1;
    }
}
