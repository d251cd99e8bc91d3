// Data trees of the platform library: IJvData (a node of named, typed values), IJvDataRead (its read-only
// view), IJvArray / IJvArrayRead (an ordered list of typed values), IJvBuffer (bytes) and IJvTypedValue
// (a small binary value seen as a typed object).
//
// Objects are COM-style: reference counted (AddRef/Release, thread-safe counts), QueryInterface answers
// IUnknown and the interfaces of the object (a node answers IJvDataRead and IJvData, an array IJvArrayRead
// and IJvArray). The content of one node or array is not locked: use it from one thread at a time.
//
// Value types (the codes GetType answers, Remove and CheckType take, and the binary form stores):
//    1 BOOL (32-bit)       2 char (8-bit)        3 BYTE (8-bit unsigned)   4 WORD (16-bit)
//    6 DWORD (32-bit)      7 int (32-bit)        8 string (UTF-16)         9 binary (raw bytes)
//   10 interface (+IID)   11 nested node        12 array                  13 double
//   14 GUID               16 name (a reference by name, kept as UTF-16 text)
// Code 0 means "no value"; 5 and 15 are not used. ARGB colours are DWORD values 0xAARRGGBB (type 6).
//
// Callers name and read some of these values in more than one way; one reading serves them all:
// - 8 is the string type. Where a caller speaks of "value type 8, a pair of integers" it means the kind
//   of a typed value object held in a binary field (type 9), not a field type: see below.
// - 16 is the name reference. It is text (GetString reads it) and also "a byte buffer of UTF-16 text"
//   (GetBuffer gives its UTF-16 bytes with the flag 0), so callers that read a name either way agree.
// - Binary values (9) seen as typed value objects (GetTypedValue) report as their kind their size in
//   bytes: 4 an enumeration value (one int), 8 a pair of 32-bit integers (SIZE, POINT), 16 a RECT,
//   32 four doubles. So an 8-byte blob written by any writer is the int pair that size readers expect.
// - An integer attribute may be tested either as "a number field" or as "a 4-byte typed value": the
//   integer getters read a 4-byte binary value as an int, and GetTypedValue gives an integer field (1 to
//   7) as a kind-4 value. Both ways of reading an enumeration attribute therefore work on both forms.
//
// Getters: a getter fails (E_FAIL, or E_POINTER for a null out pointer) when the key is absent or its
// value does not convert, and then leaves the output untouched. Conversions: the integer getters (BOOL,
// char, BYTE, WORD, DWORD, int) accept every integer type, double (truncated), a 4-byte binary value and
// a string that is all one integer (decimal with optional sign, or 0x hexadecimal, blanks around it;
// "true"/"false" for BOOL), the value being cast to the getter's width; GetDouble accepts the same and
// decimal fractions;
// GetGUID accepts a GUID or a string in GUID form. Strings, binaries, interfaces, nodes and arrays are
// not converted to one another, except that GetString reads both 8 and 16 and GetBuffer reads both 9 and
// 16. GetType of an absent key writes 0 and fails.
//
// Putters store a value under the key, replacing any value of that key (of any type) in its place; a new
// key goes to the end. Keys are compared exactly (case-sensitive); the empty key is a valid key.
// Nested nodes and arrays are stored by reference (PutData shares the node; GetData gives the same node
// with a new reference), interfaces with one reference and their IID, strings and binaries by copy.
// Putting a node into itself is refused (E_INVALIDARG). Nodes and arrays given to PutData, PutArray,
// AddData, CopyTo, MergeInto and CopyJvDataField must be objects made by the same module (each DLL that
// carries this library has its own copy); others are refused. Any COM object can be stored as an
// interface value.
//
// Strings handed out as BSTR are the caller's to free (SysFreeString); names by index likewise.
//
// CopyTo(dest): every value of this node is written into dest (replacing same-named values of dest);
// nested nodes and arrays are copied deeply, interfaces share the object. MergeInto(dest): the same, but a
// key that dest already has keeps dest's value, except that when both hold a nested node the two nodes are
// merged the same way, recursively.
//
// The binary form (SaveBinary/LoadBinary) is described in jv/JvDataBinary.h.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

#include "jv/JvApi.h"
#ifndef CINTERFACE // the owning pointer calls through C++ interfaces
#include "atl/ComPtr.h"
#endif

enum JVDATA_TYPE {
    JVDT_NONE = 0,
    JVDT_BOOL = 1,
    JVDT_CHAR = 2,
    JVDT_BYTE = 3,
    JVDT_WORD = 4,
    JVDT_DWORD = 6,
    JVDT_INT = 7,
    JVDT_STRING = 8,
    JVDT_BINARY = 9,
    JVDT_INTERFACE = 10,
    JVDT_DATA = 11,
    JVDT_ARRAY = 12,
    JVDT_DOUBLE = 13,
    JVDT_GUID = 14,
    JVDT_NAME = 16,
};

// Kinds of typed value objects (their size in bytes).
enum JVVALUE_KIND {
    JVVK_ENUM = 4,       // one 32-bit int
    JVVK_INTPAIR = 8,    // two 32-bit ints (SIZE cx, cy; POINT x, y)
    JVVK_RECT = 16,      // four 32-bit ints left, top, right, bottom
    JVVK_RECTPAIR = 32,  // four doubles left, top, right, bottom
};

// Class id under which the platform core creates a data tree node (IJvData).
// {2C3F29CA-F983-4897-A545-2221773BC5A6}
static const CLSID CLSID_JvData = {0x2C3F29CA, 0xF983, 0x4897, {0xA5, 0x45, 0x22, 0x21, 0x77, 0x3B, 0xC5, 0xA6}};

struct IJvData;
struct IJvArray;
struct IJvBuffer;
struct IJvTypedValue;

// Bytes. The data pointer stays valid until the next call that changes the size.
struct IJvBuffer : public IUnknown {
    virtual DWORD STDMETHODCALLTYPE GetSize() = 0;
    virtual BYTE* STDMETHODCALLTYPE GetData() = 0;                      // null while empty
    virtual HRESULT STDMETHODCALLTYPE SetSize(DWORD cb) = 0;            // keeps the leading bytes; new bytes are 0
    virtual HRESULT STDMETHODCALLTYPE SetData(const void* pv, DWORD cb) = 0;  // replaces the content
    virtual HRESULT STDMETHODCALLTYPE Append(const void* pv, DWORD cb) = 0;   // writes a run at the end
    virtual HRESULT STDMETHODCALLTYPE Empty() = 0;                      // size 0
    virtual HRESULT STDMETHODCALLTYPE Reserve(DWORD cb) = 0;            // capacity only
};

// A small binary value seen as an object: its kind is its size in bytes (JVVALUE_KIND).
struct IJvTypedValue : public IUnknown {
    virtual DWORD STDMETHODCALLTYPE GetKind() = 0;
    virtual DWORD STDMETHODCALLTYPE GetSize() = 0;
    virtual const BYTE* STDMETHODCALLTYPE GetBytes() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInt(int* pValue) = 0;                    // kind 4
    virtual HRESULT STDMETHODCALLTYPE GetIntPair(int* pFirst, int* pSecond) = 0;  // kind 8
    virtual HRESULT STDMETHODCALLTYPE GetRect(RECT* pRect) = 0;                   // kind 16
};

struct IJvDataRead : public IUnknown {
    // Keys
    virtual int STDMETHODCALLTYPE GetCount() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNameAt(int index, BSTR* pName) = 0;          // insertion order
    virtual HRESULT STDMETHODCALLTYPE GetNameRefAt(int index, LPCWSTR* ppName) = 0;   // valid until the node changes
    virtual HRESULT STDMETHODCALLTYPE GetType(LPCWSTR name, DWORD* pType) = 0;        // absent: writes 0, E_FAIL
    virtual HRESULT STDMETHODCALLTYPE GetTypeAt(int index, DWORD* pType) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckType(LPCWSTR name, DWORD type) = 0;        // S_OK present with that type, S_FALSE another type, E_FAIL absent
    virtual BOOL STDMETHODCALLTYPE HasKey(LPCWSTR name) = 0;

    // Typed getters
    virtual HRESULT STDMETHODCALLTYPE GetBOOL(LPCWSTR name, BOOL* pValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChar(LPCWSTR name, char* pValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetByte(LPCWSTR name, BYTE* pValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWORD(LPCWSTR name, WORD* pValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDWORD(LPCWSTR name, DWORD* pValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInt(LPCWSTR name, int* pValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDouble(LPCWSTR name, double* pValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGUID(LPCWSTR name, GUID* pValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetString(LPCWSTR name, BSTR* pValue) = 0;      // types 8 and 16; caller frees
    virtual HRESULT STDMETHODCALLTYPE GetStringRef(LPCWSTR name, LPCWSTR* ppValue, int* pLength) = 0; // no copy; valid until the node changes
    // Binary (9) and name (16) values: a new buffer with a copy of the bytes. *pFlags (may be null)
    // gets 0 when the buffer holds the whole value; callers treat any other flag as a failed read.
    virtual HRESULT STDMETHODCALLTYPE GetBuffer(LPCWSTR name, IJvBuffer** ppBuffer, DWORD* pFlags) = 0;
    // Binary values without a buffer object: copies min(cbDest, size) bytes, *pcbValue gets the value's
    // size (either pointer may be null; pass a null pDest to ask the size only).
    virtual HRESULT STDMETHODCALLTYPE GetBinary(LPCWSTR name, void* pDest, DWORD cbDest, DWORD* pcbValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypedValue(LPCWSTR name, IJvTypedValue** ppValue) = 0;
    // Interface values (10): the stored object queried for riid; a stored null gives S_OK and null.
    virtual HRESULT STDMETHODCALLTYPE GetInterface(LPCWSTR name, REFIID riid, void** ppv) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInterfaceIID(LPCWSTR name, IID* pIID) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetData(LPCWSTR name, IJvData** ppData) = 0;      // 11, same node, new reference
    virtual HRESULT STDMETHODCALLTYPE GetArray(LPCWSTR name, IJvArray** ppArray) = 0;   // 12, same array, new reference

    // Whole-node operations
    virtual HRESULT STDMETHODCALLTYPE CopyTo(IJvData* pDest) = 0;
    virtual HRESULT STDMETHODCALLTYPE MergeInto(IJvData* pDest) = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveBinary(IJvBuffer* pOut) = 0;   // replaces pOut's content
};

struct IJvData : public IJvDataRead {
    virtual HRESULT STDMETHODCALLTYPE PutBOOL(LPCWSTR name, BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutChar(LPCWSTR name, char value) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutByte(LPCWSTR name, BYTE value) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutWORD(LPCWSTR name, WORD value) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutDWORD(LPCWSTR name, DWORD value) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutInt(LPCWSTR name, int value) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutDouble(LPCWSTR name, double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutGUID(LPCWSTR name, REFGUID value) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutString(LPCWSTR name, LPCWSTR value) = 0;       // null stores ""
    virtual HRESULT STDMETHODCALLTYPE PutStringLen(LPCWSTR name, LPCWSTR value, int length) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutName(LPCWSTR name, LPCWSTR value) = 0;         // type 16
    virtual HRESULT STDMETHODCALLTYPE PutBuffer(LPCWSTR name, IJvBuffer* pBuffer) = 0;  // type 9, copy; null stores no bytes
    virtual HRESULT STDMETHODCALLTYPE PutBinary(LPCWSTR name, const void* pv, DWORD cb) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutTypedValue(LPCWSTR name, IJvTypedValue* pValue) = 0;  // its bytes, type 9
    virtual HRESULT STDMETHODCALLTYPE PutInterface(LPCWSTR name, REFIID riid, IUnknown* pUnk) = 0;  // null allowed
    virtual HRESULT STDMETHODCALLTYPE PutData(LPCWSTR name, IJvData* pData) = 0;      // shared; null refused
    virtual HRESULT STDMETHODCALLTYPE PutArray(LPCWSTR name, IJvArray* pArray) = 0;   // shared; null refused

    // Removes the key when it holds a value of that type (0: any type). S_OK removed, E_FAIL otherwise.
    virtual HRESULT STDMETHODCALLTYPE Remove(LPCWSTR name, DWORD type) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAll() = 0;
    // Replaces the whole content with the tree of a binary form (jv/JvDataBinary.h). On failure the node
    // keeps its old content. E_INVALIDARG for a damaged form, E_OUTOFMEMORY.
    virtual HRESULT STDMETHODCALLTYPE LoadBinary(DWORD cb, const BYTE* pBytes) = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadBuffer(IJvBuffer* pBuffer) = 0;
};

struct IJvArrayRead : public IUnknown {
    virtual int STDMETHODCALLTYPE GetCount() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetType(int index, DWORD* pType) = 0;   // out of range: writes 0, E_FAIL
    // Typed getters by index, with the conversions of the node getters; out of range fails.
    virtual HRESULT STDMETHODCALLTYPE GetBOOL(int index, BOOL* pValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInt(int index, int* pValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDWORD(int index, DWORD* pValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDouble(int index, double* pValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGUID(int index, GUID* pValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetString(int index, BSTR* pValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStringRef(int index, LPCWSTR* ppValue, int* pLength) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBuffer(int index, IJvBuffer** ppBuffer, DWORD* pFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInterface(int index, REFIID riid, void** ppv) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetData(int index, IJvData** ppData) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetArray(int index, IJvArray** ppArray) = 0;

    virtual HRESULT STDMETHODCALLTYPE CopyTo(IJvArray* pDest) = 0;     // appends deep copies of every item
    virtual HRESULT STDMETHODCALLTYPE SaveBinary(IJvBuffer* pOut) = 0;
};

struct IJvArray : public IJvArrayRead {
    // Add* append; the index forms Set* replace the item at index (0 <= index < count).
    virtual HRESULT STDMETHODCALLTYPE AddBOOL(BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddInt(int value) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddDWORD(DWORD value) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddDouble(double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddGUID(REFGUID value) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddString(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddBinary(const void* pv, DWORD cb) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddInterface(REFIID riid, IUnknown* pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddData(IJvData* pData) = 0;      // shared; null refused
    virtual HRESULT STDMETHODCALLTYPE AddArray(IJvArray* pArray) = 0;   // shared; null and itself refused
    virtual HRESULT STDMETHODCALLTYPE InsertData(int index, IJvData* pData) = 0;  // 0 <= index <= count
    virtual HRESULT STDMETHODCALLTYPE SetData(int index, IJvData* pData) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetString(int index, LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetInt(int index, int value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetInterface(int index, REFIID riid, IUnknown* pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAt(int index) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadBinary(DWORD cb, const BYTE* pBytes) = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadBuffer(IJvBuffer* pBuffer) = 0;
};

__CRT_UUID_DECL(IJvDataRead, 0xF65678CE, 0x5711, 0x4767, 0xBF, 0xB9, 0x6A, 0x1B, 0x3F, 0xE5, 0xD8, 0x06)
__CRT_UUID_DECL(IJvData, 0x1762DA54, 0x2E1E, 0x4DE5, 0xA3, 0x5D, 0x2A, 0xDC, 0x8A, 0x5C, 0x81, 0xB5)
__CRT_UUID_DECL(IJvArrayRead, 0x936A37AE, 0xB6A5, 0x412D, 0xBF, 0x0E, 0xE3, 0x25, 0x28, 0xB3, 0x58, 0x2F)
__CRT_UUID_DECL(IJvArray, 0x93AEF5CA, 0x4AEB, 0x48A3, 0x95, 0xAC, 0x06, 0x3A, 0x77, 0xF1, 0x6F, 0x3A)
__CRT_UUID_DECL(IJvBuffer, 0x567F2820, 0xBDB8, 0x4467, 0x82, 0x09, 0x7C, 0xEF, 0xCF, 0x62, 0x1D, 0x00)
__CRT_UUID_DECL(IJvTypedValue, 0xC86FC96B, 0xFB4B, 0x49BB, 0xB8, 0x5E, 0xC2, 0x70, 0x65, 0x4D, 0x24, 0x02)

#define IID_IJvDataRead __uuidof(IJvDataRead)
#define IID_IJvData __uuidof(IJvData)
#define IID_IJvArrayRead __uuidof(IJvArrayRead)
#define IID_IJvArray __uuidof(IJvArray)
#define IID_IJvBuffer __uuidof(IJvBuffer)
#define IID_IJvTypedValue __uuidof(IJvTypedValue)

namespace Util {
namespace Data {

// Each gives a new empty object with one reference: S_OK, E_POINTER, E_OUTOFMEMORY.
JV_API HRESULT CreateJvData(IJvData** ppData);
JV_API HRESULT CreateJvArray(IJvArray** ppArray);
JV_API HRESULT CreateJvBuffer(IJvBuffer** ppBuffer);
JV_API HRESULT CreateJvBuffer(const void* pv, DWORD cb, IJvBuffer** ppBuffer);   // holding a copy of the bytes
JV_API HRESULT CreateJvTypedValue(const void* pv, DWORD cb, IJvTypedValue** ppValue);
JV_API HRESULT CreateJvEnumValue(int value, IJvTypedValue** ppValue);
JV_API HRESULT CreateJvIntPairValue(int first, int second, IJvTypedValue** ppValue);

// Creation by class id, for the platform core: CLSID_JvData gives a node queried for riid.
// CLASS_E_CLASSNOTAVAILABLE for other class ids.
JV_API HRESULT CreateJvObject(REFCLSID clsid, REFIID riid, void** ppv);

// Copies one value of pSource into pDest under destField. path names the value in pSource: keys
// separated by '.', each but the last naming a nested node, or a decimal index when the step is an array
// (an array step may also be the last one). An empty path copies the whole source node (deeply) as a
// nested node. Nested nodes and arrays are copied deeply. Nonzero on success; on failure pDest is unchanged.
JV_API BOOL CopyJvDataField(IJvDataRead* pSource, IJvData* pDest, LPCWSTR path, LPCWSTR destField);

// Typed blob helpers over GetBinary/PutBinary: the get fails unless the value has exactly that size.
JV_API HRESULT GetRect(IJvDataRead* pData, LPCWSTR name, RECT* pRect);
JV_API HRESULT PutRect(IJvData* pData, LPCWSTR name, const RECT& rect);
JV_API HRESULT GetPoint(IJvDataRead* pData, LPCWSTR name, POINT* pPoint);
JV_API HRESULT PutPoint(IJvData* pData, LPCWSTR name, const POINT& point);
JV_API HRESULT GetSize(IJvDataRead* pData, LPCWSTR name, SIZE* pSize);
JV_API HRESULT PutSize(IJvData* pData, LPCWSTR name, const SIZE& size);

#ifndef CINTERFACE
// An interface value (10) queried for T: out holds it on success (null for a stored null), is empty on
// failure.
template <class T>
HRESULT GetInterface(IJvDataRead* pData, LPCWSTR name, atl::CComPtr<T>& out)
{
    T* value = nullptr;
    HRESULT hr = pData->GetInterface(name, __uuidof(T), reinterpret_cast<void**>(&value));
    out.Attach(SUCCEEDED(hr) ? value : nullptr);
    return hr;
}
#endif

} // namespace Data
} // namespace Util
