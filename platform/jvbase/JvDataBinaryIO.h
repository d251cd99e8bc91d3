// Writer and reader of the binary form of jv/JvDataBinary.h (internal).
#pragma once

#include "jv/JvData.h"

class CJvDataNode;
class CJvDataArray;

namespace JvDataBinaryIO {
HRESULT SaveNode(const CJvDataNode& node, IJvBuffer* pOut);
HRESULT SaveArray(const CJvDataArray& array, IJvBuffer* pOut);
// Fill an empty node / array; on failure it may hold a part of the tree (callers discard it).
HRESULT LoadNode(const BYTE* p, DWORD cb, CJvDataNode& node);
HRESULT LoadArray(const BYTE* p, DWORD cb, CJvDataArray& array);
}
