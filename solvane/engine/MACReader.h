// Network adapter addresses of this machine, by the IP helper's adapter list, by NetBIOS, or by the
// output of "ipconfig /all". Each address is an 8-byte block, zero-padded.
#pragma once

#include "EngineMfc.h"

enum
{
    MACREADER_ANY = 0,
    MACREADER_ADAPTERS = 1,
    MACREADER_NETBIOS = 2,
    MACREADER_IPCONFIG = 3,
};

// What the pseudo-adapter test says of an address block.
enum
{
    MAC_UNREADABLE = -1,
    MAC_REAL = 0,
    MAC_DIALUP = 1,   // "RAS" among the bytes
    MAC_DEST = 2,     // begins with "DEST"
    MAC_SE = 3,       // a zero byte followed by "SE"
};

class CMACReader
{
public:
    static constexpr int kAddressBytes = 8;

    CMACReader();
    virtual ~CMACReader();

    // Empties the list and gathers addresses by one method (MACREADER_ANY: the first that finds one).
    // TRUE when addresses were found.
    BOOL Collect(int method);
    BOOL First(BYTE address[8]);
    BOOL Next(BYTE address[8]);
    int GetCount() const { return int(m_addresses.GetSize() / kAddressBytes); }

    static int PseudoAdapterKind(const BYTE* address);
    // The addresses in the output of "ipconfig /all" (runs of five dashes between hex pairs).
    static void ParseIpconfigOutput(const CString& output, CByteArray& addresses);

private:
    CMACReader(const CMACReader&) = delete;
    CMACReader& operator=(const CMACReader&) = delete;

    BOOL CollectAdapters();
    BOOL CollectNetBios();
    BOOL CollectIpconfig();
    void AddAddress(const BYTE* bytes, unsigned length);

    HMODULE m_ipHelper;  // loaded only while the adapters are read
    BYTE* m_adapterInfo;
    CByteArray m_addresses;
    INT_PTR m_position;
};
