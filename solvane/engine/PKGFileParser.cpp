#include "PKGFileParser.h"

#include "EngineLog.h"
#include "FileUtil.h"

#include <string.h>

namespace {

const wchar_t kModule[] = L"AutoUpdate";
#define PARSERLOG(...) LogWrite(L"PKGFileParser.cpp", __LINE__, L"CPKGFileParser", 3, kModule, __VA_ARGS__)

// How far back a tag search resumes after a new block, so that a tag cut by the block end is found.
const int kTagOverlapChars = 64;
const int kHashHexDigits = 32;
const int kHashBytes = 16;

// Every key of a section line. A line is "<key><value>" up to its carriage return; a line whose
// start is not one of these keys (continued text, unknown keys) is no field.
const wchar_t* const kKnownKeys[] = {
    L"PACKAGE_ASSISTFLAG:", L"PACKAGE_GUID:", L"PACKAGE_NAME:", L"PACKAGE_VERSION:", L"PACKAGE_PATCHNUM:",
    L"PACKAGE_QBNUM:", L"PACKAGE_DESCRIPTION:", L"PACKAGE_TYPE:", L"PACKAGE_FILESIZE:", L"PACKAGE_FILENAME:",
    L"PACKAGE_FILEHASH:", L"PACKAGE_EURA:", L"PACKAGE_EURAHASH:", L"PACKAGE_MODULETYPEGUID:",
    L"PACKAGE_MODULEBITMAPID:", L"PACKAGE_SELECTFLAG:", L"PACKAGE_UPDATESTRATEGY:", L"PACKAGE_MECHANISM:",
    L"PACKAGE_URL:", L"PACKAGE_PEERUDPIP:", L"PACKAGE_PEERUDPPORT:", L"PACKAGE_PEERTCPIP:",
    L"PACKAGE_PEERTCPPORT:", L"PACKAGE_STUNIP:", L"PACKAGE_STUNPORT:", L"PACKAGE_TORRENTURL:",
    L"PACKAGE_HTTPSPEEDLIMIT:", L"PACKAGE_HTTPCONNECTIONLIMIT:", L"PACKAGE_TARGETSHARERATE:",
    L"PACKAGE_DEPENDENCYLIST:", L"PACKAGE_REAL_DEPENDENCYLIST:", L"PACKAGE_SIGNATURE:",
};
const int kKnownKeyCount = int(sizeof(kKnownKeys) / sizeof(kKnownKeys[0]));

// Mechanism whose P2P fields may be left out.
const BYTE kMechanismHttpOnly = 1;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

CString TrimBlank(const CString& text)
{
    int first = 0, last = text.GetLength();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.Mid(first, last - first);
}

// Bytes of the UTF-8 sequence that starts with lead; 0 for a continuation byte.
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return (lead & 0xC0) == 0x80 ? 0 : 1;
}

void AppendUtf8(CString& text, const char* bytes, int length)
{
    if (length <= 0)
        return;
    const int chars = MultiByteToWideChar(CP_UTF8, 0, bytes, length, nullptr, 0);
    if (chars <= 0)
        return;
    CString piece;
    wchar_t* out = piece.GetBufferSetLength(chars);
    MultiByteToWideChar(CP_UTF8, 0, bytes, length, out, chars);
    piece.ReleaseBufferSetLength(chars);
    text += piece;
}

// The fields of one section, each key found at the start of a line at most once.
class CSectionFields
{
public:
    // FALSE (with a log line) for a key given twice.
    BOOL Load(const CString& section)
    {
        const int n = section.GetLength();
        int pos = 0;
        while (pos < n)
        {
            int end = pos;
            while (end < n && section[end] != L'\r' && section[end] != L'\n')
                ++end;
            int start = pos;
            while (start < end && (section[start] == L' ' || section[start] == L'\t'))
                ++start;
            const CString line = section.Mid(start, end - start);
            for (int k = 0; k < kKnownKeyCount; ++k)
            {
                const int keyLength = int(wcslen(kKnownKeys[k]));
                if (line.GetLength() < keyLength || wcsncmp(line.GetString(), kKnownKeys[k], size_t(keyLength)) != 0)
                    continue;
                if (m_present[k])
                {
                    PARSERLOG(L"package section refused: key %ls given twice", kKnownKeys[k]);
                    return FALSE;
                }
                m_present[k] = true;
                m_values[k] = line.Mid(keyLength);
                break;
            }
            pos = end + 1;
        }
        return TRUE;
    }

    // The raw value of key, or null when the section has no line of that key.
    const CString* Find(const wchar_t* key) const
    {
        for (int k = 0; k < kKnownKeyCount; ++k)
            if (wcscmp(kKnownKeys[k], key) == 0)
                return m_present[k] ? &m_values[k] : nullptr;
        return nullptr;
    }

private:
    bool m_present[kKnownKeyCount] = {};
    CString m_values[kKnownKeyCount];
};

enum FieldResult
{
    FIELD_OK,
    FIELD_MISSING,
    FIELD_REFUSED,
};

FieldResult ReadText(const CSectionFields& fields, const wchar_t* key, CString& out, int maxChars = 0)
{
    const CString* raw = fields.Find(key);
    if (!raw)
        return FIELD_MISSING;
    const CString value = TrimBlank(*raw);
    const int limit = maxChars > 0 ? maxChars : CPKGFileParser::kMaxValueChars;
    if (value.GetLength() > limit)
    {
        PARSERLOG(L"package section refused: %ls holds %d characters", key, value.GetLength());
        return FIELD_REFUSED;
    }
    out = value;
    return FIELD_OK;
}

// An unsigned decimal number (its leading digits) of a field of the given width. All bits set
// means "no value", as the server writes it; a number wider than the field is refused.
FieldResult ReadNumber(const CSectionFields& fields, const wchar_t* key, unsigned long long maxValue,
                       unsigned long long& out)
{
    const CString* raw = fields.Find(key);
    if (!raw)
        return FIELD_MISSING;
    const CString value = TrimBlank(*raw);
    unsigned long long number = 0;
    int digits = 0;
    while (digits < value.GetLength() && value[digits] >= L'0' && value[digits] <= L'9')
    {
        number = number * 10 + unsigned(value[digits] - L'0');
        ++digits;
        if (number > maxValue)
        {
            PARSERLOG(L"package section refused: %ls value out of range", key);
            return FIELD_REFUSED;
        }
    }
    if (digits == 0 || number == maxValue)
        return FIELD_MISSING;
    out = number;
    return FIELD_OK;
}

template <class T>
FieldResult ReadTyped(const CSectionFields& fields, const wchar_t* key, T& field)
{
    unsigned long long value = 0;
    const FieldResult result = ReadNumber(fields, key, static_cast<unsigned long long>(T(~T(0))), value);
    field = result == FIELD_OK ? T(value) : T(0);
    return result;
}

// The hash is kept only as exactly 32 hex digits; any other value leaves it zero.
FieldResult ReadHash(const CSectionFields& fields, const wchar_t* key, BYTE* hash)
{
    const CString* raw = fields.Find(key);
    if (!raw)
        return FIELD_MISSING;
    memset(hash, 0, kHashBytes);
    const CString value = TrimBlank(*raw);
    // HexToBytes checks every digit and writes nothing when one is not hex.
    const bool valid = value.GetLength() == kHashHexDigits && HexToBytes(value.GetString(), kHashHexDigits, hash);
    if (!valid)
        memset(hash, 0, kHashBytes);
    if (!valid && !value.IsEmpty())
        PARSERLOG(L"package hash %ls ignored: not %d hex digits", key, kHashHexDigits);
    return FIELD_OK;
}

// A GUID list: braced GUIDs separated by semicolons (empty pieces allowed).
bool IsGuidList(const CString& list)
{
    int start = 0;
    const int n = list.GetLength();
    while (start <= n)
    {
        int end = list.Find(L';', start);
        if (end < 0)
            end = n;
        const CString piece = TrimBlank(list.Mid(start, end - start));
        if (!piece.IsEmpty() && !IsBracedGuid(piece))
            return false;
        start = end + 1;
    }
    return true;
}

// Reads fields in order and remembers the first that was missing or refused; later reads do nothing.
class CRequiredFields
{
public:
    explicit CRequiredFields(const CSectionFields& fields) : m_fields(fields), m_failed(nullptr), m_missingAllowed(false)
    {
    }
    // A missing field then reads as empty or 0 instead of failing.
    void SetMissingAllowed(bool allowed) { m_missingAllowed = allowed; }
    bool Failed() const { return m_failed != nullptr; }

    void Text(const wchar_t* key, CString& out, int maxChars = 0)
    {
        if (!m_failed)
            Check(ReadText(m_fields, key, out, maxChars), key);
    }
    template <class T>
    void Number(const wchar_t* key, T& out)
    {
        if (!m_failed)
            Check(ReadTyped(m_fields, key, out), key);
    }
    void Hash(const wchar_t* key, BYTE* out)
    {
        if (!m_failed)
            Check(ReadHash(m_fields, key, out), key);
    }

private:
    void Check(FieldResult result, const wchar_t* key)
    {
        if (result == FIELD_OK || (result == FIELD_MISSING && m_missingAllowed))
            return;
        m_failed = key;
        if (result == FIELD_MISSING)
            PARSERLOG(L"package section refused: %ls missing", key);
    }

    const CSectionFields& m_fields;
    const wchar_t* m_failed;
    bool m_missingAllowed;
};

}  // namespace

CPKGFileParser::CPKGFileParser()
    : m_section(0), m_bytesRead(0), m_fileSize(0), m_file(nullptr), m_carry(), m_carryLength(0)
{
}

CPKGFileParser::~CPKGFileParser() { Close(); }

BOOL CPKGFileParser::Open(LPCWSTR path)
{
    Close();
    if (!path || !*path)
        return FALSE;
    FILE* file = _wfopen(path, L"rb");
    if (!file)
        return FALSE;
    DWORD high = 0;
    const DWORD size = GetFileSize32(CString(path), &high);
    m_file = file;
    m_path = path;
    m_fileSize = high ? 0xFFFFFFFFu : size;
    return TRUE;
}

void CPKGFileParser::Close()
{
    if (m_file)
        fclose(m_file);
    m_file = nullptr;
    m_path.Empty();
    m_text.Empty();
    m_current.Empty();
    m_section = 0;
    m_bytesRead = 0;
    m_fileSize = 0;
    m_carryLength = 0;
}

void CPKGFileParser::Rewind()
{
    if (!m_file)
        return;
    fseek(m_file, 0, SEEK_SET);
    m_text.Empty();
    m_current.Empty();
    m_section = 0;
    m_bytesRead = 0;
    m_carryLength = 0;
}

BOOL CPKGFileParser::ReadBlock()
{
    if (!m_file)
        return FALSE;
    if (m_text.GetLength() > kMaxTextChars)
    {
        PARSERLOG(L"package list refused beyond %d characters", kMaxTextChars);
        return FALSE;
    }
    char block[sizeof(m_carry) + kBlockBytes];
    memcpy(block, m_carry, size_t(m_carryLength));
    const size_t got = fread(block + m_carryLength, 1, kBlockBytes, m_file);
    if (got == 0)
    {
        // The end: a sequence still cut short is decoded as it is.
        AppendUtf8(m_text, block, m_carryLength);
        m_carryLength = 0;
        return FALSE;
    }
    m_bytesRead += unsigned(got);
    int length = m_carryLength + int(got);
    // Keep back a UTF-8 sequence that the block end cut, to decode it whole with the next block.
    int keep = 0;
    for (int back = 1; back <= 3 && back <= length; ++back)
    {
        const int need = SequenceLength(static_cast<unsigned char>(block[length - back]));
        if (need == 0)
            continue;
        if (need > back)
            keep = back;
        break;
    }
    AppendUtf8(m_text, block, length - keep);
    memcpy(m_carry, block + length - keep, size_t(keep));
    m_carryLength = keep;
    return TRUE;
}

int CPKGFileParser::FindTag(const CString& tag, int from)
{
    int searchFrom = from;
    for (;;)
    {
        const int pos = m_text.Find(tag, searchFrom);
        if (pos >= 0)
            return pos;
        const int searched = m_text.GetLength();
        if (!ReadBlock())
            return m_text.Find(tag, searchFrom);
        searchFrom = searched > kTagOverlapChars ? searched - kTagOverlapChars : 0;
        if (searchFrom < from)
            searchFrom = from;
    }
}

BOOL CPKGFileParser::ReadNext(tagUPDATEPKGINFO* record)
{
    if (!m_file || !record)
        return FALSE;
    const unsigned n = m_section++;
    CString beginTag, endTag;
    beginTag.Format(L"[INSTALL_PACKAGE%lu_BEGIN]", static_cast<unsigned long>(n));
    endTag.Format(L"[INSTALL_PACKAGE%lu_END]", static_cast<unsigned long>(n));

    const int begin = FindTag(beginTag, 0);
    if (begin < 0)
        return FALSE;
    const int start = begin + beginTag.GetLength();
    const int end = FindTag(endTag, 0);
    if (end < 0 || end <= start)
    {
        PARSERLOG(L"package section %u refused: no end tag after its start", n);
        return FALSE;
    }
    if (end - start > kMaxSectionChars)
    {
        PARSERLOG(L"package section %u refused: %d characters", n, end - start);
        return FALSE;
    }
    m_current = TrimBlank(m_text.Mid(start, end - start));
    if (!ParseSection(m_current, record))
    {
        PARSERLOG(L"package section %u refused", n);
        return FALSE;
    }
    return TRUE;
}

BOOL CPKGFileParser::ParseSection(const CString& section, tagUPDATEPKGINFO* r)
{
    if (!r)
        return FALSE;
    CSectionFields fields;
    if (!fields.Load(section))
        return FALSE;

    // Required fields, in order; the first that is missing or refused fails the section.
    CRequiredFields req(fields);
    req.Number(L"PACKAGE_ASSISTFLAG:", r->cPACKAGE_ASSISTFLAG);
    req.Text(L"PACKAGE_GUID:", r->strPACKAGE_GUID);
    req.Text(L"PACKAGE_NAME:", r->strPACKAGE_NAME);
    req.Number(L"PACKAGE_VERSION:", r->dwPACKAGE_VERSION);
    req.Number(L"PACKAGE_PATCHNUM:", r->wPACKAGE_WPATCHNUM);
    req.Number(L"PACKAGE_QBNUM:", r->dwPACKAGE_KBNUM);
    req.Text(L"PACKAGE_DESCRIPTION:", r->strPACKAGE_DESCRIPTION, kMaxDescriptionChars);
    req.Number(L"PACKAGE_TYPE:", r->cPACKAGE_TYPE);
    req.Number(L"PACKAGE_FILESIZE:", r->dwPACKAGE_FILESIZE);
    req.Text(L"PACKAGE_FILENAME:", r->strPACKAGE_FILENAME);
    req.Hash(L"PACKAGE_FILEHASH:", r->bufPACKAGE_FILEHASH);
    req.Text(L"PACKAGE_MODULETYPEGUID:", r->strPACKAGE_MODULETYPEGUID);
    req.Number(L"PACKAGE_MODULEBITMAPID:", r->dwPACKAGE_MODULEBITMAPID);
    req.Number(L"PACKAGE_SELECTFLAG:", r->cPACKAGE_SELECTFLAG);
    req.Number(L"PACKAGE_UPDATESTRATEGY:", r->cPACKAGE_UPDATESTRATEGY);
    if (req.Failed())
        return FALSE;

    // The licence: its URL counts only together with its hash.
    r->strPACKAGE_EURAURL.Empty();
    const FieldResult euraHash = ReadHash(fields, L"PACKAGE_EURAHASH:", r->bufPACKAGE_EURAHASH);
    if (euraHash == FIELD_OK && ReadText(fields, L"PACKAGE_EURA:", r->strPACKAGE_EURAURL) == FIELD_REFUSED)
        return FALSE;

    req.Number(L"PACKAGE_MECHANISM:", r->cPACKAGE_MECHANISM);
    req.Text(L"PACKAGE_URL:", r->strPACKAGE_URL);
    if (req.Failed())
        return FALSE;

    // The P2P fields: required unless the package is fetched by HTTP only.
    req.SetMissingAllowed(r->cPACKAGE_MECHANISM == kMechanismHttpOnly);
    req.Text(L"PACKAGE_PEERUDPIP:", r->strPACKAGE_PEERUDPIP);
    req.Number(L"PACKAGE_PEERUDPPORT:", r->wPACKAGE_PEERUDPPORT);
    req.Text(L"PACKAGE_PEERTCPIP:", r->strPACKAGE_PEERTCPIP);
    req.Number(L"PACKAGE_PEERTCPPORT:", r->wPACKAGE_PEERTCPPORT);
    req.Text(L"PACKAGE_STUNIP:", r->strPACKAGE_STUNIP);
    req.Number(L"PACKAGE_STUNPORT:", r->wPACKAGE_STUNPORT);
    req.Text(L"PACKAGE_TORRENTURL:", r->strPACKAGE_TORRENTURL);
    req.Number(L"PACKAGE_HTTPSPEEDLIMIT:", r->dwPACKAGE_HTTPSPEEDLIMIT);
    req.Number(L"PACKAGE_HTTPCONNECTIONLIMIT:", r->dwPACKAGE_HTTPCONNECTIONLIMIT);
    req.Number(L"PACKAGE_TARGETSHARERATE:", r->dwPACKAGE_TARGETSHARERATE);
    if (req.Failed())
        return FALSE;

    r->strPACKAGE_DEPENDENCYLIST.Empty();
    if (ReadText(fields, L"PACKAGE_DEPENDENCYLIST:", r->strPACKAGE_DEPENDENCYLIST) == FIELD_REFUSED)
        return FALSE;
    if (r->cPACKAGE_ASSISTFLAG == 0)
    {
        r->strPACKAGE_REAL_DEPENDENCYLIST.Empty();
        if (ReadText(fields, L"PACKAGE_REAL_DEPENDENCYLIST:", r->strPACKAGE_REAL_DEPENDENCYLIST) == FIELD_REFUSED)
            return FALSE;
    }

    // The signature is checked before the package is unpacked; a server that does not sign leaves it out.
    r->strPACKAGE_SIGNATURE.Empty();
    if (ReadText(fields, L"PACKAGE_SIGNATURE:", r->strPACKAGE_SIGNATURE) == FIELD_REFUSED)
        return FALSE;

    // Values that later name folders and files or key the package maps.
    if (!IsBracedGuid(r->strPACKAGE_GUID) || !IsBracedGuid(r->strPACKAGE_MODULETYPEGUID))
    {
        PARSERLOG(L"package section refused: a GUID is not in braced form");
        return FALSE;
    }
    if (!IsBareFileName(r->strPACKAGE_FILENAME))
    {
        PARSERLOG(L"package section refused: file name is not a bare name");
        return FALSE;
    }
    if (!IsGuidList(r->strPACKAGE_DEPENDENCYLIST) || !IsGuidList(r->strPACKAGE_REAL_DEPENDENCYLIST))
    {
        PARSERLOG(L"package section refused: a dependency is not a braced GUID");
        return FALSE;
    }
    return TRUE;
}
