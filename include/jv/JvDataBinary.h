// The binary form of data trees: what IJvDataRead::SaveBinary / IJvArrayRead::SaveBinary write and
// IJvData::LoadBinary / IJvArray::LoadBinary read. It is the byte layout of markup twins (".gmd"), of the
// update client's data files (".db") and of every other stored tree, so it only ever grows by new
// versions; a reader refuses versions it does not know.
//
// All numbers are little-endian, with no padding.
//
//   header   4 bytes  signature 'J' 'V' 'D' 'T'
//            2 bytes  version (JVDATA_BINARY_VERSION, now 1)
//            2 bytes  reserved, 0
//            1 byte   root: 'N' (0x4E) a node, 'A' (0x41) an array
//   body     a node body or an array body, then nothing: trailing bytes make the form damaged.
//
//   node body   4 bytes count of entries, then per entry in insertion order:
//                 string  key
//                 1 byte  type code (JVDATA_TYPE)
//                 value   as below
//   array body  4 bytes count of items, then per item: 1 byte type code, value
//   string      4 bytes count of UTF-16 code units, then the code units (no terminator)
//
//   value by type:  1 BOOL 4 bytes (the stored 32-bit value)   2 char 1   3 BYTE 1   4 WORD 2
//                   6 DWORD 4   7 int 4   13 double 8 (IEEE 754)   14 GUID 16 (in memory layout)
//                   8 string, 16 name: a string
//                   9 binary: 4 bytes count of bytes, then the bytes
//                   10 interface: 16 bytes IID, 1 byte 0 (only a null interface has a byte form)
//                   11 nested node: a node body        12 array: an array body
//
// A reader refuses (E_INVALIDARG), reading nothing outside the bytes given and allocating no more than
// the bytes given can describe: a wrong signature, an unknown version or a reserved field not 0, a
// root byte other than 'N'/'A', a count or length larger than the bytes left could hold, an unknown
// type code, an interface byte other than 0, the same key twice in one node, nesting deeper than
// JVDATA_BINARY_MAX_DEPTH nodes and arrays, bytes missing at the end, or bytes left over.
// A writer fails (E_NOTIMPL) on a live (non-null) interface value, and (E_FAIL) on nesting deeper than
// JVDATA_BINARY_MAX_DEPTH (which a tree holding itself would otherwise make endless).
#pragma once

#define JVDATA_BINARY_SIGNATURE "JVDT"
#define JVDATA_BINARY_VERSION 1
#define JVDATA_BINARY_HEADER_SIZE 9
#define JVDATA_BINARY_ROOT_NODE 'N'
#define JVDATA_BINARY_ROOT_ARRAY 'A'
#define JVDATA_BINARY_MAX_DEPTH 256
