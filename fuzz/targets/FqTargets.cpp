// The framework's parsers of outside input: image files made into textures and rescaled GIF files,
// markup files loaded into documents, OLE drag data (the private block and CF_HDROP file lists) and
// shortcut texts.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <string.h>

#include <algorithm>

#include "DndTestSupport.h"
#include "FuzzImages.h"
#include "FuzzTarget.h"
#include "atl/ComPtr.h"
#include "draw/CFqCachedGifImage.h"
#include "draw/CFqGifImageEntry.h"
#include "draw/FqTextureImage.h"
#include "elements/controls/CFqCoShortcutMgr.h"
#include "elements/dnd/FqOleDragData.h"
#include "fq/FqGifApi.h"
#include "fq/FqObjectApi.h"
#include "fq/FqXmlApi.h"
#include "mirrane/image/CxMemFile.h"
#include "CFuzzRunner.h"

namespace {

const size_t kTextureMaxLen = 128 * 1024;
const size_t kDragMaxLen = 4 * 1024;
const size_t kShortcutMaxLen = 256;
const size_t kGifMaxLen = 64 * 1024;
const size_t kMarkupMaxLen = 32 * 1024;
const int kScaledSide = 12;
const COLORREF kMaskColour = RGB(255, 0, 255);
const WORD kModifierBits = 0x0700;  // Shift, Ctrl, Alt in the high byte

int Texture(const uint8_t* data, size_t size)
{
    CxImage image;
    if (!FqDecodeImageBytes(data, DWORD(size), image))
        return 0;
    FqMapTransparentToMask(image, kMaskColour);
    HPTEXTURE texture = FqMakeTextureFromImage(image);
    if (!texture)
        return 0;
    SIZE side = {};
    FUZZ_CHECK(GetTextureSize(texture, &side));
    FUZZ_CHECK(side.cx == LONG(image.GetWidth()) && side.cy == LONG(image.GetHeight()));
    DeleteTexture(texture);
    return 0;
}

void TextureSeeds(std::vector<std::string>& seeds)
{
    for (DWORD type : {CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_GIF, CXIMAGE_FORMAT_ICO, CXIMAGE_FORMAT_PNG})
        fuzzimages::Seeds(type, seeds);
}

// The GIF image cache's decode through the framework's file streams, greyed on odd sizes: every frame
// it keeps is a valid image of the animation's size.
int GifImage(const uint8_t* data, size_t size)
{
    const std::wstring path = FuzzScratchDir() + L"\\cached.gif";
    if (!FuzzWriteFile(path, data, size))
        return 0;
    CFqCachedGifImage image;
    image.SetPath(path.c_str());
    image.SetGray(int(size % 2));
    if (image.Reload()) {
        CFqGifImageEntry* entry = image.GetEntry();
        FUZZ_CHECK(entry && entry->GetFrameCount() > 0 && entry->GetFrames());
        for (int i = 0; i < entry->GetFrameCount(); ++i) {
            const CxImage* frame = entry->GetFrame(i);
            FUZZ_CHECK(frame && frame->IsValid());
            FUZZ_CHECK(frame->GetWidth() == entry->GetFrame(0)->GetWidth() && frame->GetHeight() == entry->GetFrame(0)->GetHeight());
        }
    }
    image.Reset();
    return 0;
}

// What the rescaling writes is an image of the size asked for. (Files: the streams are closed by the
// call, and a memory stream drops its bytes when closed.)
int GifScale(const uint8_t* data, size_t size)
{
    const std::wstring in = FuzzScratchDir() + L"\\scale-in", out = FuzzScratchDir() + L"\\scale-out";
    DeleteFileW(out.c_str());
    if (!FuzzWriteFile(in, data, size))
        return 0;
    const int keepAspect = size % 2;
    if (Util::GIF::GIFScale(in.c_str(), out.c_str(), kScaledSide, kScaledSide, keepAspect) != 0)
        return 0;
    std::string written;
    FUZZ_CHECK(FuzzReadFile(out, written));
    CxImage scaled;
    FUZZ_CHECK(scaled.Decode(reinterpret_cast<const BYTE*>(written.data()), DWORD(written.size()), CXIMAGE_FORMAT_UNKNOWN));
    FUZZ_CHECK(scaled.GetWidth() == DWORD(kScaledSide) && scaled.GetHeight() == DWORD(kScaledSide));
    return 0;
}

void GifScaleSeeds(std::vector<std::string>& seeds)
{
    for (DWORD type : {CXIMAGE_FORMAT_GIF, CXIMAGE_FORMAT_BMP, CXIMAGE_FORMAT_JPG})
        fuzzimages::Seeds(type, seeds);
}

// A markup file, labels replaced and parsed again; what loads carries no document type.
int Markup(const uint8_t* data, size_t size)
{
    const std::wstring path = FuzzScratchDir() + L"\\markup.xml";
    if (!FuzzWriteFile(path, data, size))
        return 0;
    atl::CComPtr<IXMLDOMNode> root;
    if (FAILED(Util::Fq::LoadXml(path.c_str(), L"fuzzcore", &root)))
        return 0;
    FUZZ_CHECK(root != nullptr);
    atl::CComPtr<IXMLDOMDocument> doc;
    FUZZ_CHECK(SUCCEEDED(root->get_ownerDocument(&doc)) && doc);
    atl::CComPtr<IXMLDOMDocumentType> doctype;
    doc->get_doctype(&doctype);
    FUZZ_CHECK(doctype == nullptr);
    return 0;
}

void MarkupSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<window skin=\"%SKIN%main.png\" core=\"%CORE%\">"
                    "<frame name=\"a\" pos=\"0,0,10,10\"/><!-- c --><text>\xE4\xB8\xAD %CORE</text></window>");
    seeds.push_back("<r a='%%SKIN%%'/>");
}

void CheckCopiedBlock(tagFqDragData* record, DWORD length, const uint8_t* data, size_t size)
{
    FUZZ_CHECK(record != nullptr && length == std::max<DWORD>(DWORD(size), sizeof(tagFqDragData)));
    const BYTE* bytes = reinterpret_cast<const BYTE*>(record);
    FUZZ_CHECK(memcmp(bytes, data, size) == 0);
    for (DWORD i = DWORD(size); i < length; ++i)
        FUZZ_CHECK(bytes[i] == 0);
}

// The private block, through the framework's own data object and through another program's: handed
// back as an exact copy whatever its words say (a kind of 2 frees no names it does not own).
int DragData(const uint8_t* data, size_t size)
{
    atl::CComPtr<IDataObject> object;
    if (CreateDragObjects(nullptr, &object, DWORD(size), data) && object && size) {
        DWORD length = 0;
        tagFqDragData* record = nullptr;
        FUZZ_CHECK(ReadDragData(object, &length, &record));
        CheckCopiedBlock(record, length, data, size);
        FreeDragData(&record);
        FUZZ_CHECK(record == nullptr);
    }
    FakeDataObject foreign;
    foreign.blocks[DragFormat()] = Bytes(data, data + size);
    DWORD length = 0;
    tagFqDragData* record = nullptr;
    BOOL read = ReadDragData(&foreign, &length, &record);
    FUZZ_CHECK(read == (size >= sizeof(tagFqDragData)));
    if (read)
        CheckCopiedBlock(record, length, data, size);
    FreeDragData(&record);
    return 0;
}

void DragSeeds(std::vector<std::string>& seeds)
{
    const DWORD fileList[] = {FQ_DRAGDATA_KIND_FILELIST, 0, FQ_DRAGDATA_FILELIST_SIZE, 0, 0, FQ_DRAGDATA_FILELIST_VALUE, 3, 0x41414141};
    seeds.push_back(std::string(reinterpret_cast<const char*>(fileList), sizeof(fileList)));
    const DWORD frame[] = {1, 0, 40, 0, 0, 7, 0, 0, 0x12345678, 0x9ABCDEF0};
    seeds.push_back(std::string(reinterpret_cast<const char*>(frame), sizeof(frame)));
}

// The names of a CF_HDROP block as the reader gives them; false when it refuses the block.
bool ReadNames(const Bytes& block, std::vector<std::wstring>& names, bool& nullSlot)
{
    FakeDataObject object;
    object.blocks[CF_HDROP] = block;
    DWORD length = 0;
    tagFqDragData* record = nullptr;
    if (!ReadDragData(&object, &length, &record))
        return false;
    FUZZ_CHECK(record && length == FQ_DRAGDATA_FILELIST_SIZE);
    FUZZ_CHECK(record->dwKind == FQ_DRAGDATA_KIND_FILELIST && record->dwValue == FQ_DRAGDATA_FILELIST_VALUE);
    FUZZ_CHECK(record->dwFileCount == 0 || record->pFileNames != nullptr);
    nullSlot = false;
    for (DWORD i = 0; i < record->dwFileCount; ++i) {
        BSTR name = record->pFileNames[i];
        nullSlot = nullSlot || !name;
        names.push_back(name ? std::wstring(name, SysStringLen(name)) : std::wstring());
    }
    FreeDragData(&record);
    return true;
}

// A shell file list: the names read make the same list again when written as a block.
int DropFiles(const uint8_t* data, size_t size)
{
    std::vector<std::wstring> names;
    bool nullSlot = false;
    if (!ReadNames(Bytes(data, data + size), names, nullSlot) || nullSlot || names.empty())
        return 0;
    for (const std::wstring& name : names)
        if (name.empty() || name.find(L'\0') != std::wstring::npos)
            return 0;
    std::vector<std::wstring> again;
    FUZZ_CHECK(ReadNames(FileListBlock(names), again, nullSlot));
    FUZZ_CHECK(again == names);
    return 0;
}

void DropSeeds(std::vector<std::string>& seeds)
{
    const std::vector<std::wstring> names = {L"C:\\a.txt", L"D:\\\x6587\x4EF6\\b c.png", L"\\\\server\\share\\x"};
    for (bool wide : {true, false}) {
        Bytes block = FileListBlock(names, wide);
        seeds.push_back(std::string(block.begin(), block.end()));
    }
}

std::wstring Canonical(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text)
        if (!iswspace(c))
            out += wchar_t(towupper(c));
    return out;
}

// Letter case and spaces never change the key; only the three modifier bits reach the high byte.
int Shortcut(const uint8_t* data, size_t size)
{
    static atl::CComPtr<IFqShortcutMgr> manager;  // the first manager fills the key names
    if (!manager)
        Util::Fq::CreateObject(IID_IFqShortcutMgr, IID_IFqShortcutMgr, reinterpret_cast<void**>(&manager));
    std::wstring text = FuzzText(data, size);
    text = text.c_str();
    WORD key = CFqCoShortcutMgr::ParseShortcutText(text.c_str());
    FUZZ_CHECK((key & 0xFF00 & ~kModifierBits) == 0);
    FUZZ_CHECK(CFqCoShortcutMgr::ParseShortcutText(Canonical(text).c_str()) == key);
    return 0;
}

void ShortcutSeeds(std::vector<std::string>& seeds)
{
    for (const char* text : {"CTRL+S", "ctrl + shift + F12", "Alt+Return", "SHIFT+TAB", "Esc", "Ctrl+Alt+Space", "a+b", "+", "CTRL+"})
        seeds.push_back(text);
}

FUZZ_TARGET("texture", Texture, TextureSeeds, {"BM", "GIF89a", FuzzWord("\x89PNG\r\n\x1A\n"), "IHDR", "tRNS", FuzzWord("\x00\x00\x01\x00")},
            kTextureMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("gifimage", GifImage, GifScaleSeeds, {"GIF89a", "NETSCAPE2.0", FuzzWord("\x21\xF9\x04"), FuzzWord("\x2C"), "BM", FuzzWord("\xFF\xD8")},
            kGifMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("gifscale", GifScale, GifScaleSeeds, {"GIF89a", "NETSCAPE2.0", FuzzWord("\x21\xF9\x04"), FuzzWord("\x2C"), "BM", FuzzWord("\xFF\xD8")},
            kGifMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("markup", Markup, MarkupSeeds,
            {"%CORE%", "%SKIN%", "%", "<!DOCTYPE r [<!ENTITY e \"x\">]>", "<!doctype r>", "&e;", "<![CDATA[", "]]>", "<?xml version=\"1.0\"?>",
             " encoding=\"UTF-16\"", "<", "/>", "=\"", FuzzWord("\xEF\xBB\xBF"), FuzzWord("\xFF\xFE")},
            kMarkupMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("dragdata", DragData, DragSeeds,
            {FuzzWord("\x02\x00\x00\x00"), FuzzWord("\x20\x00\x00\x00"), FuzzWord("\x64\x00\x00\x00"), FuzzWord("\xFF\xFF\xFF\xFF")},
            kDragMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("hdrop", DropFiles, DropSeeds,
            {FuzzWord("\x14\x00\x00\x00"), FuzzWord("\x01\x00\x00\x00"), FuzzWord("\x00\x00"), FuzzWord("\x00\x00\x00\x00"),
             FuzzWord("C\0:\0\\\0"), "C:\\", FuzzWord("\xFF\xFF\xFF\x7F")},
            kDragMaxLen, FUZZ_KNOWN_NONE);
FUZZ_TARGET("shortcut", Shortcut, ShortcutSeeds,
            {"CTRL", "ALT", "SHIFT", "ESC", "RETURN", "SPACE", "TAB", "F1", "F12", "F13", "+", " ", "++", "\xC3\x9F", "\xEF\xAC\x80"},
            kShortcutMaxLen, FUZZ_KNOWN_NONE);

}  // namespace
