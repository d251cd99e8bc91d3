// Writes "pluginlist.db" files: two zero bytes, then the serialised array of entries enciphered
// with the plug-in list key.
#pragma once

#include "Tea.h"

#include "TestFolder.h"

#include "atl/ComPtr.h"
#include "jv/JvData.h"

#include <string>
#include <vector>

namespace pluginlist {

// All members are text, even version and bit, so a test can write values such as "abc" or "-3".
// Tests fill it by position in this order.
struct Entry
{
    std::wstring guid, version, bitId, name;
};

// The key every installation shares: 5c0e93a1d7b24f68e91a03c7b5d28f46.
inline std::string Key()
{
    const BYTE key[16] = {0x5c, 0x0e, 0x93, 0xa1, 0xd7, 0xb2, 0x4f, 0x68,
                          0xe9, 0x1a, 0x03, 0xc7, 0xb5, 0xd2, 0x8f, 0x46};
    return std::string(reinterpret_cast<const char*>(key), 16);
}

inline std::string Encipher(const std::string& plain, const std::string& key)
{
    // The cipher text is longer than the plain text, so the buffer has 32 bytes to spare; the call
    // reports the true length and resize cuts the rest.
    std::string cipher(plain.size() + 32, '\0');
    int length = 0;
    TeaStreamEncrypt(reinterpret_cast<const BYTE*>(plain.data()), int(plain.size()),
                     reinterpret_cast<const BYTE*>(key.data()), reinterpret_cast<BYTE*>(&cipher[0]), &length);
    cipher.resize(size_t(length));
    // The two leading zero bytes stay outside the cipher.
    return std::string(2, '\0') + cipher;
}

inline std::string Serialised(const std::vector<Entry>& entries)
{
    atl::CComPtr<IJvArray> list;
    Util::Data::CreateJvArray(&list);
    for (const Entry& e : entries)
    {
        atl::CComPtr<IJvData> node;
        Util::Data::CreateJvData(&node);
        // An empty member is left out of the node altogether, so the reader meets a missing key
        // and not an empty string.
        if (!e.guid.empty())
            node->PutString(L"strAUGuid", e.guid.c_str());
        if (!e.version.empty())
            node->PutString(L"strVersion", e.version.c_str());
        if (!e.bitId.empty())
            node->PutString(L"bitID", e.bitId.c_str());
        if (!e.name.empty())
            node->PutString(L"strPluginName", e.name.c_str());
        list->AddData(node);
    }
    atl::CComPtr<IJvBuffer> buffer;
    Util::Data::CreateJvBuffer(&buffer);
    list->SaveBinary(buffer);
    // The size is passed because the binary data can contain zero bytes. The copy is made before
    // the buffer is released on return.
    return std::string(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetSize());
}

inline std::string File(const std::vector<Entry>& entries, const std::string& key = Key())
{
    return Encipher(Serialised(entries), key);
}

}  // namespace pluginlist
