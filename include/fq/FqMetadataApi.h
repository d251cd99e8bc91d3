// Typed reading and writing of named values of data-tree nodes, the string rules of markup values,
// config metadata conversion, and metadata to element.
//
// String rules (Get of a string, TransStringValue): a value that starts with '$' names a text of the
// platform string bundle (the rest is the key); a value that starts with '^' stands for the rest taken
// literally ("^$KEY" is the text "$KEY"); any other value, and the empty value, is taken as it is.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include "jv/JvData.h"
#include "jv/JvString.h"

#include "fq/FqApi.h"
#include "FqDraw.h"
#include "FqElement.h"
#include "FqRuntime.h"

// An ARGB colour as stored in metadata: one 32-bit value 0xAARRGGBB.
struct tagARGB {
    BYTE blue;
    BYTE green;
    BYTE red;
    BYTE alpha;
};
static_assert(sizeof(tagARGB) == 4, "tagARGB is one 32-bit value");

namespace Util {
namespace Metadata {

// Each returns the platform accessor's result unchanged unless said otherwise; a failed read leaves
// the value untouched.
FQ_API HRESULT Get(IJvDataRead *node, LPCWSTR name, DWORD *value);
FQ_API HRESULT Get(IJvDataRead *node, LPCWSTR name, tagARGB *value);
// E_FAIL (not the accessor's code) when the read fails.
FQ_API HRESULT Get(IJvDataRead *node, LPCWSTR name, unsigned int *value);
FQ_API HRESULT Put(IJvData *node, LPCWSTR name, unsigned int value);
FQ_API HRESULT Put(IJvData *node, LPCWSTR name, DWORD value);
FQ_API HRESULT Put(IJvData *node, LPCWSTR name, tagARGB value);
FQ_API HRESULT Get(IJvDataRead *node, LPCWSTR name, WORD *value);
FQ_API HRESULT Put(IJvData *node, LPCWSTR name, WORD value);
FQ_API HRESULT GetBOOL(IJvDataRead *node, LPCWSTR name, BOOL *value);
FQ_API HRESULT PutBOOL(IJvData *node, LPCWSTR name, BOOL value);
FQ_API HRESULT Get(IJvDataRead *node, LPCWSTR name, int *value);
FQ_API HRESULT Put(IJvData *node, LPCWSTR name, int value);
FQ_API HRESULT Get(IJvDataRead *node, LPCWSTR name, double *value);
FQ_API HRESULT Put(IJvData *node, LPCWSTR name, double value);
FQ_API HRESULT Get(IJvDataRead *node, LPCWSTR name, BYTE *value);
FQ_API HRESULT Put(IJvData *node, LPCWSTR name, BYTE value);
FQ_API HRESULT Get(IJvDataRead *node, LPCWSTR name, char *value);
FQ_API HRESULT Put(IJvData *node, LPCWSTR name, char value);

// A string with the string rules applied: a new BSTR, freed with FreeData. E_FAIL, nothing written,
// when the read does not answer S_OK or a '$' key has no bundle text.
FQ_API HRESULT Get(IJvDataRead *node, LPCWSTR name, wchar_t **value);
// Stored unchanged; no rule applied.
FQ_API HRESULT Put(IJvData *node, LPCWSTR name, LPCWSTR value);

// Nested nodes and arrays, shared (a new reference out).
FQ_API HRESULT GetInterface(IJvDataRead *node, LPCWSTR name, IJvData **value);
FQ_API HRESULT PutInterface(IJvData *node, LPCWSTR name, IJvData *value);
FQ_API HRESULT GetInterface(IJvDataRead *node, LPCWSTR name, IJvArray **value);
FQ_API HRESULT PutInterface(IJvData *node, LPCWSTR name, IJvArray *value);

// Frees a string returned by Get; the caller's pointer is not cleared. S_OK.
FQ_API HRESULT FreeData(wchar_t *&value);

// The string rules on a text; a '$' key without a bundle text gives the text unchanged.
FQ_API CJvBSTR TransStringValue(CJvBSTR text);

// Converts one config metadata file (a serialised data tree) into its ".cf" twin beside it, the
// "configProp" arrays turned into nodes of typed values. S_OK also when the file does not exist;
// S_FALSE for an empty file. A failure, and no ".cf" written, when the file is damaged, when a value
// could not be converted (the twin would lose it) or when the twin cannot be written.
FQ_API HRESULT ConvertConfigMd(LPCWSTR path);

// A draw-object attribute, by the type of its stored value: an interface (a stored null: S_OK, *draw
// untouched), a nested node explained into a new element, or a name (UTF-16 text) looked up in the
// thread's current environment, else the default one. The object must answer IFqDraw; *draw gets a
// reference. E_FAIL for an absent attribute, any other type, a failed look-up or build, or an object
// that is no draw object.
FQ_API HRESULT GetElement(IJvData *node, LPCWSTR name, IFqDraw **draw);
// The object of an element-valued attribute by the same rules, whatever it answers: *object gets a
// reference (null for a stored null). E_FAIL as above.
FQ_API HRESULT GetElementObject(IJvData *node, LPCWSTR name, IUnknown **object);

// The text of a byte-buffer value: length / 2 UTF-16 characters (an odd last byte is dropped); empty
// for no buffer.
FQ_API CJvBSTR BufferToBSTR(IJvBuffer *buffer);

// Builds (or, with an element in, fills) the element tree of a metadata node through the metadata
// explain service. environment and coreName are not used. E_FAIL while no explain service exists.
FQ_API HRESULT TransMd2FqElement(IJvData *metadata, IFqElement **element, IFqEnvironment *environment,
                                 LPCWSTR coreName);

} // namespace Metadata
} // namespace Util
