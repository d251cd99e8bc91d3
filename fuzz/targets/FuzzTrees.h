// Data trees as bytes, for the targets whose parsers read or write trees.
#pragma once

#include <string>

#include "atl/ComPtr.h"
#include "jv/JvData.h"

// The binary form of a node or an array (empty when the save fails).
inline std::string TreeBytes(IJvDataRead* node)
{
    atl::CComPtr<IJvBuffer> buffer;
    if (FAILED(Util::Data::CreateJvBuffer(&buffer)) || FAILED(node->SaveBinary(buffer)))
        return std::string();
    return std::string(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetSize());
}

inline std::string TreeBytes(IJvArrayRead* array)
{
    atl::CComPtr<IJvBuffer> buffer;
    if (FAILED(Util::Data::CreateJvBuffer(&buffer)) || FAILED(array->SaveBinary(buffer)))
        return std::string();
    return std::string(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetSize());
}

// A node of every value type, nested node and array included: what the writers of stored trees make.
inline atl::CComPtr<IJvData> SampleTree()
{
    atl::CComPtr<IJvData> root, child;
    atl::CComPtr<IJvArray> array;
    Util::Data::CreateJvData(&root);
    Util::Data::CreateJvData(&child);
    Util::Data::CreateJvArray(&array);
    const GUID guid = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    const BYTE blob[] = {0, 1, 2, 0xFF, 0x80};
    root->PutBOOL(L"flag", TRUE);
    root->PutChar(L"c", 'x');
    root->PutByte(L"b", 200);
    root->PutWORD(L"w", 65535);
    root->PutDWORD(L"colour", 0xFF102030);
    root->PutInt(L"i", -7);
    root->PutDouble(L"d", 2.5);
    root->PutGUID(L"g", guid);
    root->PutString(L"s", L"text 文字");
    root->PutName(L"n", L"ref.name");
    root->PutBinary(L"bin", blob, sizeof(blob));
    root->PutInterface(L"none", IID_IUnknown, nullptr);
    child->PutString(L"", L"empty key");
    child->PutInt(L"depth", 1);
    array->AddInt(3);
    array->AddString(L"item");
    array->AddBinary(blob, 2);
    array->AddData(child);
    root->PutData(L"child", child);
    root->PutArray(L"list", array);
    return root;
}
