// The control kit's attribute reader: a class's markup attributes read one call per attribute, in the
// order the class reads them (a later attribute may override an earlier one). Each call reads one
// typed value; when the attribute is present and of that type it hands the value on, to
//   - a field:                       reader.Bool(L"textColorize", m_textColorize);
//   - a setter of an interface:      reader.Text(L"text", self, &IFqButton::put_text);
//   - anything callable:             reader.Enum(L"style", [&](int v) { m_style = v; });
// and answers true. An absent attribute, or one of another type, changes nothing and answers false, so
// the fields keep the defaults their constructor gave them; `NameOr(name, fallback)` answers the value or
// the fallback for a class that reads into locals.
//
// The kinds and their markup forms: Bool (BOOL), Int (integer field), UInt, Byte, Double, Color (a 32-bit
// ARGB value), Enum (an integer or a one-integer typed value), Text (a string with the string rules of
// Util::Metadata::Get), Draw (a draw object: interface, nested node or name), Font (the same for fonts),
// Rect (a rectangle typed value), Point and Size (a two-integer typed value), Node (a nested data tree:
// a panel child's attach parameters, an element's "properties"), Array (a list of nested trees) and
// Object (an element reference: unlike the draw kinds, one that resolves to nothing hands on null, so
// that a class can clear what it held).
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <memory>
#include <type_traits>
#include <utility>

#include "atl/ComPtr.h"
#include "jv/JvData.h"
#include "jv/JvDataKeyFilter.h"
#include "jv/JvString.h"
#include "FqDraw.h"
#include "FqFont.h"

// A number or enumeration attribute: an integer field or a typed value of one int (kind 4). A negative
// result, the output untouched, when it is absent or stored in another form.
HRESULT ReadEnumAttribute(IJvDataRead *node, LPCWSTR name, int *value);
// A binary markup value of the given kind (16 a rectangle, 8 two integers); null when absent or of
// another form.
atl::CComPtr<IJvTypedValue> FqReadTypedValue(IJvData *node, LPCWSTR name, DWORD kind);
// A rectangle of markup (kind 16); E_FAIL, the output untouched, when absent or of another form.
HRESULT FqReadRect(IJvData *node, LPCWSTR name, RECT *out);
// A two-integer markup value (a size or a point); E_FAIL, the outputs untouched, when absent.
HRESULT GetMetadataSize(IJvData *node, LPCWSTR name, int *first, int *second);
// A font-valued markup attribute: a stored interface, a nested markup node built into an element, or
// a name looked up in the thread's environments. S_OK with a referenced font in *font; S_OK with *font
// untouched when the value is empty (a null interface, a node that builds nothing); E_FAIL for anything
// else (absent, not a font, plain text). *font is never written on failure.
HRESULT ReadFontAttribute(IJvData *node, BSTR name, IFqFont **font);
// The same for an object answering iid (*out gets that interface): the spin control's query.
HRESULT ReadObjectAttribute(IJvData *node, BSTR name, REFIID iid, void **out);
// The same, asking for T: out holds the object on success and is empty on failure.
template <class T>
HRESULT ReadObjectAttribute(IJvData *node, BSTR name, atl::CComPtr<T> &out)
{
    T *read = nullptr;
    HRESULT hr = ReadObjectAttribute(node, name, __uuidof(T), reinterpret_cast<void **>(&read));
    out.Attach(SUCCEEDED(hr) ? read : nullptr);
    return hr;
}

class FqAttributeReader {
public:
    // The node is borrowed for the reader's life; a null node reads nothing.
    explicit FqAttributeReader(IJvData *node) : m_node(node), m_keys(Util::Data::GetKeyFilter(node)) {}

    IJvData *Node() const { return m_node; }

    // The typed reads: true, with *out set, when the attribute is present and of the kind.
    bool ReadBool(LPCWSTR name, BOOL *out) const;
    bool ReadInt(LPCWSTR name, int *out) const;
    bool ReadUInt(LPCWSTR name, unsigned int *out) const;
    bool ReadByte(LPCWSTR name, BYTE *out) const;
    bool ReadDouble(LPCWSTR name, double *out) const;
    bool ReadColor(LPCWSTR name, DWORD *out) const;
    bool ReadEnum(LPCWSTR name, int *out) const;
    bool ReadText(LPCWSTR name, CJvBSTR *out) const;
    // A present attribute that yields no object (a stored null) counts as absent.
    bool ReadDraw(LPCWSTR name, atl::CComPtr<IFqDraw> *out) const;
    bool ReadFont(LPCWSTR name, atl::CComPtr<IFqFont> *out) const;
    bool ReadRect(LPCWSTR name, RECT *out) const;
    bool ReadPoint(LPCWSTR name, POINT *out) const;
    bool ReadSize(LPCWSTR name, SIZE *out) const;
    // A present attribute that holds no tree (a stored null) counts as absent.
    bool ReadNode(LPCWSTR name, atl::CComPtr<IJvData> *out) const;
    bool ReadArray(LPCWSTR name, atl::CComPtr<IJvArray> *out) const;
    bool ReadObject(LPCWSTR name, atl::CComPtr<IUnknown> *out) const;

#define FQ_READER_KIND(Kind, Stored, Passed)                                                                  \
    template <class Target> bool Kind(LPCWSTR name, Target &&target) const                                   \
    {                                                                                                         \
        Stored value{};                                                                                       \
        if (!Read##Kind(name, std::addressof(value)))                                                                        \
            return false;                                                                                     \
        Deliver<Passed>(value, std::forward<Target>(target));                                                 \
        return true;                                                                                          \
    }                                                                                                         \
    template <class Self, class Setter> bool Kind(LPCWSTR name, Self *self, Setter setter) const             \
    {                                                                                                         \
        Stored value{};                                                                                       \
        if (!self || !Read##Kind(name, std::addressof(value)))                                                               \
            return false;                                                                                     \
        (self->*setter)(static_cast<Passed>(value));                                                          \
        return true;                                                                                          \
    }                                                                                                         \
    Stored Kind##Or(LPCWSTR name, Stored fallback) const                                                      \
    {                                                                                                         \
        Stored value{};                                                                                       \
        return Read##Kind(name, std::addressof(value)) ? value : fallback;                                                   \
    }
    FQ_READER_KIND(Bool, BOOL, BOOL)
    FQ_READER_KIND(Int, int, int)
    FQ_READER_KIND(UInt, unsigned int, unsigned int)
    FQ_READER_KIND(Byte, BYTE, BYTE)
    FQ_READER_KIND(Double, double, double)
    FQ_READER_KIND(Color, DWORD, DWORD)
    FQ_READER_KIND(Enum, int, int)
    FQ_READER_KIND(Text, CJvBSTR, BSTR)
    FQ_READER_KIND(Draw, atl::CComPtr<IFqDraw>, IFqDraw *)
    FQ_READER_KIND(Font, atl::CComPtr<IFqFont>, IFqFont *)
    FQ_READER_KIND(Rect, RECT, RECT)
    FQ_READER_KIND(Point, POINT, POINT)
    FQ_READER_KIND(Size, SIZE, SIZE)
    FQ_READER_KIND(Node, atl::CComPtr<IJvData>, IJvData *)
    FQ_READER_KIND(Array, atl::CComPtr<IJvArray>, IJvArray *)
    FQ_READER_KIND(Object, atl::CComPtr<IUnknown>, IUnknown *)
#undef FQ_READER_KIND

    // A table of draw-object attributes bound to state keys: apply(key, mask, draw) for each one present,
    // in the table's order.
    struct StateDraw {
        LPCWSTR name;
        int key, mask;
    };
    template <size_t N, class Apply> void StateDraws(const StateDraw (&table)[N], Apply &&apply) const
    {
        for (const StateDraw &entry : table)
            Draw(entry.name, [&](IFqDraw *draw) { apply(entry.key, entry.mask, draw); });
    }

private:
    template <class Passed, class Stored, class Target> static void Deliver(const Stored &value, Target &&target)
    {
        if constexpr (std::is_invocable_v<Target, Passed>)
            target(static_cast<Passed>(value));
        else
            target = value;
    }

    // A two-integer value (Point, Size).
    bool ReadPair(LPCWSTR name, int *first, int *second) const;
    // False when the node certainly lacks the name (most names a class reads are absent); the node's
    // own filter, read live, so it follows any change of the node while the reader reads.
    bool MayHold(LPCWSTR name) const
    {
        return !m_keys || (name && JvKeyFilterMayHold(*m_keys, JvKeyFilterBits(name)));
    }

    IJvData *m_node;           // borrowed
    const JvKeyFilter *m_keys; // the node's key filter, null for a node without one
};

// A setter for the reader that goes through the element's COM object when there is one (so that a class
// over it sees the change), else through the implementation's own method:
//     read.Bool(L"tabStop", FqSetThrough(self, &IFqControl::put_tabStop, this, &CFqControl::put_tabStop));
template <class Com, class ComSetter, class Own, class OwnSetter>
auto FqSetThrough(Com *com, ComSetter comSetter, Own *own, OwnSetter ownSetter)
{
    return [=](auto... values) { return com ? (com->*comSetter)(values...) : (own->*ownSetter)(values...); };
}
