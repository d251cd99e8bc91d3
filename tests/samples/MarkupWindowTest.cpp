// FqMarkupWindow.exe run as a child process: its window comes from samples/markup_window/markup alone;
// the picture must show what main.xtml describes, and bad markup must fail cleanly.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincodec.h>

#include <string>
#include <vector>

#include "SampleRun.h"
#include "pentrix/PentrixColorMath.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<DWORD> pixels; // 0xAARRGGBB, top row first
    DWORD At(int x, int y) const { return pixels[y * width + x] & 0xFFFFFF; }
};

// Decodes a PNG with the system's imaging component (not with the sample's own writer).
bool ReadPng(const std::wstring &path, Picture *picture)
{
    IWICImagingFactory *factory = nullptr;
    IWICBitmapDecoder *decoder = nullptr;
    IWICBitmapFrameDecode *frame = nullptr;
    IWICFormatConverter *converter = nullptr;
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IWICImagingFactory, reinterpret_cast<void **>(&factory))) &&
              SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                           WICDecodeMetadataCacheOnDemand, &decoder)) &&
              SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
              SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr,
                                              0.0, WICBitmapPaletteTypeCustom));
    UINT width = 0, height = 0;
    if (ok)
        ok = SUCCEEDED(converter->GetSize(&width, &height)) && width > 0 && height > 0;
    if (ok) {
        picture->width = static_cast<int>(width);
        picture->height = static_cast<int>(height);
        picture->pixels.resize(static_cast<size_t>(width) * height);
        ok = SUCCEEDED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                             reinterpret_cast<BYTE *>(picture->pixels.data())));
    }
    if (converter)
        converter->Release();
    if (frame)
        frame->Release();
    if (decoder)
        decoder->Release();
    if (factory)
        factory->Release();
    return ok;
}

int Channel(DWORD p, int shift) { return (p >> shift) & 0xFF; }

// The pixels of the rectangle that pass the test.
template <class Test> int Count(const Picture &picture, const RECT &r, Test test)
{
    int n = 0;
    for (int y = r.top; y < r.bottom && y < picture.height; ++y)
        for (int x = r.left; x < r.right && x < picture.width; ++x)
            n += test(picture.At(x, y)) ? 1 : 0;
    return n;
}

class MarkupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_dir = std::wstring(temp) + L"fq_markup_sample_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_dir.c_str(), nullptr);
    }
    void TearDown() override
    {
        for (const std::wstring &file : m_files)
            DeleteFileW(file.c_str());
        DeleteFileW(Shot().c_str());
        DeleteFileW(Shot2().c_str());
        for (const std::wstring &folder : m_folders)
            RemoveDirectoryW(folder.c_str());
        RemoveDirectoryW(m_dir.c_str());
        CoUninitialize();
    }
    std::wstring Shot() const { return m_dir + L"\\markup.png"; }
    std::wstring Shot2() const { return m_dir + L"\\after.png"; }
    std::wstring Write(const std::wstring &name, const std::string &text)
    {
        std::wstring path = m_dir + L"\\" + name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
        m_files.push_back(path);
        return path;
    }
    void Folder(const std::wstring &name)
    {
        m_folders.push_back(m_dir + L"\\" + name);
        CreateDirectoryW(m_folders.back().c_str(), nullptr);
    }
    std::wstring m_dir;
    std::vector<std::wstring> m_files;
    std::vector<std::wstring> m_folders;
};

TEST_F(MarkupWindowTest, ThePictureShowsWhatTheMarkupDescribes)
{
    ChildRun run = RunSample(L"FqMarkupWindow.exe", L"--shot \"" + Shot() + L"\"");
    ASSERT_EQ(0u, run.code) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("800x314")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("->0 shot")) << "every element gone after closing: " << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" theme sample.colours.accent=#8040C0 agents 12 ")) << run.output;
    // The report samples each frame at a point of its own, not where a child lies over its centre.
    const struct {
        const char *frame, *colour;
    } reported[] = {{"panel", "#2B5797"}, {"more", "#DDE3EA"}, {"fruit", "#FFFFFF"}, {"menuArea", "#5A7FA8"}};
    for (const auto &r : reported) {
        const size_t at = run.output.find(std::string(" ") + r.frame + "[");
        ASSERT_NE(std::string::npos, at) << r.frame << " not reported: " << run.output;
        EXPECT_EQ(r.colour, run.output.substr(run.output.find('=', at) + 1, 7)) << r.frame << ": " << run.output;
    }

    Picture picture;
    ASSERT_TRUE(ReadPng(Shot(), &picture));
    ASSERT_EQ(800, picture.width);
    ASSERT_EQ(314, picture.height);

    // Rectangles and colours as main.xtml gives them: below the 24-pixel caption band the column of the
    // tree and the list at the right (x 560 to 800), left of it the column of controls (x 320 to 560),
    // left of that the stack panel's swatches side by side at the top
    // of the client area, the scroll view's rows at the bottom, and the fill frame (window y 54 to 254)
    // with the rest.
    const int body = 54;
    struct Case {
        const char *what;
        int x, y;
        DWORD rgb;
    } cases[] = {
        {"first swatch of the stack panel", 30, 39, 0xC0C0C0},
        {"second swatch, stacked after the first", 90, 39, 0x808080},
        {"third swatch", 150, 39, 0x404040},
        {"dock panel right of the swatches", 250, 39, 0x2B5797},
        {"scroll view, first row", 100, 274, 0x30A0E0},
        {"scroll view, second row cut by the view's bottom", 100, 309, 0xE0A030},
        {"fill frame: dock panel at its top left corner", 0, body, 0x2B5797},
        {"fill frame: its bottom right corner", 319, body + 199, 0x2B5797},
        {"red brush frame", 80, body + 60, 0xD03030},
        {"left of the red frame", 19, body + 60, 0x2B5797},
        {"shape fill inside its outline", 240, body + 60, 0x30A050},
        {"shape outline, left edge", 181, body + 60, 0x101010},
        {"texture: top left quadrant of picture.png", 30, body + 126, 0xF08020},
        {"texture: top right quadrant", 74, body + 126, 0x20B0A0},
        {"texture: bottom left quadrant", 30, body + 170, 0xF0E040},
        {"texture: bottom right quadrant", 74, body + 170, 0x703090},
        {"accent frame: its brush's colours from the config agent, which takes them from the theme", 275,
         body + 133, 0x8040C0},
        {"anchored badge: 10 px from the fill frame's right and bottom edges", 305, body + 185, 0xF0C020},
        {"right of the badge (the margin)", 312, body + 185, 0x2B5797},
        {"below the badge (the margin)", 290, body + 192, 0x2B5797},
        {"progress bar filled by the host to 40 of 0-100", 30, body + 108, 0x40C040},
        {"progress bar's track past the fill", 100, body + 108, 0x102040},
        {"ok button's normal background", 175, body + 103, 0xE0E0E0},
        {"text box: its edit window's background right of the hint", 125, body + 190, 0xFFFFFF},
        {"greet button's own normal background", 259, body + 186, 0xC8E0C8},
        {"between the spin control and the greet button", 203, body + 190, 0x2B5797},
        // Its two buttons in the 10-pixel strip at its right edge, with their config's face and edge.
        {"the spin control's up button", 195, body + 186, 0xE0E0E0},
        {"the spin control's down button", 195, body + 195, 0xE0E0E0},
        {"the edge between the spin control's buttons", 195, body + 190, 0x505050},
        {"the up button's left edge, beside the text", 190, body + 186, 0x505050},
        {"the column of controls between the toolbar and the tabs", 440, 225, 0xDDE3EA},
        {"the toolbar's face right of its buttons", 525, 207, 0xC8D2DE},
        {"the first tab, pushed by the host", 343, 233, 0x2B5797},
        {"the second tab, not pushed", 410, 233, 0xC8D2DE},
        {"the first tab's page, built by the host", 343, 257, 0x3A6EA5},
        {"the column's margin left of the combo box", 330, 47, 0xDDE3EA},
        {"the combo box's face right of its default text", 500, 54, 0xFFFFFF},
        {"the combo box's drop button at its right end", 524, 40, 0x9AA8BC},
        {"the right-click frame", 345, 105, 0x5A7FA8},
        {"the column of the tree and the list, left of the tree", 570, 60, 0xE8E4DA},
        {"the tree's own background right of its labels", 760, 100, 0xFFFFFF},
        {"the column between the tree and the list", 680, 152, 0xE8E4DA},
        {"the list's header, painted by the list with its title background", 640, 160, 0xC8D2DE},
        {"the list's background below its last row", 680, 270, 0xFBFBFB},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.rgb, picture.At(c.x, c.y)) << c.what << " at (" << c.x << "," << c.y << ")";
    // The status line: its text in white and its link in the link config's yellow.
    const RECT status = {238, body + 101, 318, body + 116};
    struct Ink {
        const char *what;
        DWORD rgb;
    } const inks[] = {{"the status text", 0xFFFFFF}, {"the link", 0xF0C020}};
    for (const Ink &ink : inks)
        EXPECT_GT(Count(picture, status, [&](DWORD p) { return p == ink.rgb; }), 0) << ink.what;
    // The caption band: the window's own background behind its title and system buttons.
    EXPECT_EQ(0x1B3A66u, picture.At(160, 20)) << "caption band";
    // The tree's labels (dark text on white) and the list's cells (black text on white).
    const RECT treeLabels = {600, 38, 660, 86}, listCells = {582, 176, 778, 246};
    EXPECT_GT(Count(picture, treeLabels, [](DWORD p) { return Channel(p, 16) < 0x80 && Channel(p, 0) < 0x90; }), 40)
        << "tree labels";
    EXPECT_GT(Count(picture, listCells, [](DWORD p) { return p == 0x000000; }), 100) << "list cells";

    // The glass frame: white at alpha 128 over the panel, 0x80 + channel / 2 give or take one.
    DWORD glass = picture.At(170, body + 150);
    const DWORD panel = 0x2B5797;
    for (int shift : {0, 8, 16}) {
        int expected = (0xFF + Channel(panel, shift)) / 2;
        EXPECT_NEAR(expected, Channel(glass, shift), 2) << "glass channel at bit " << shift;
    }
}

// The window is a framework standard window (a popup): real input drags it by its caption (the swatch bar), a click on
// the body's ok button reports its command, the text box and the spin control take typing and clicks, a click on
// the greet button runs the markup's script, which changes the status line, a click on the status line's link is
// reported, a right click opens the menu whose clicked item is reported, the combo box's list opens and a click
// chooses an item, and a click on its close button closes it, with the close events in order and nothing left
// alive. The pictures of the open menu and the open list show them over the window.
TEST_F(MarkupWindowTest, TheCaptionDragsThePopupAndItsCloseButtonClosesIt)
{
    const std::wstring menuShot = m_dir + L"\\menu.png", comboShot = m_dir + L"\\combo.png", tabShot = m_dir + L"\\tab.png",
                       listsShot = m_dir + L"\\lists.png";
    m_files.push_back(menuShot);
    m_files.push_back(comboShot);
    m_files.push_back(tabShot);
    m_files.push_back(listsShot);
    ChildRun run = RunSample(L"FqMarkupWindow.exe", L"--drive --menushot \"" + menuShot + L"\" --comboshot \"" + comboShot +
                                                        L"\" --tabshot \"" + tabShot + L"\" --listsshot \"" + listsShot +
                                                        L"\"");
    ASSERT_EQ(0u, run.code) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" close[180,24,210,54](195,39)=#B03030 ")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" dragged (100,100)->(140,130) clicked:ok ")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" clicked:ok typed:hello fq spin:2 script:\"Ready help\"->\"Greeted help\" "
                                                 "link:help menu:paste combo:Cherry "
                                                 "richedit:\"See the guide and type: hello\" richlink:guide "
                                                 "toolbar:copy tab:view tree:Friends expanded:Friends tree:Bob "
                                                 "sorted:1:app.exe,notes.txt,song.ogg,photo.png "))
        << run.output;
    const size_t counts =
        run.output.find(" close button close event 288 (closing) close event 289 (closed) elements 0->");
    ASSERT_NE(std::string::npos, counts) << run.output;
    // "elements 0->built->left": every element gone after closing.
    const size_t line = run.output.find_first_of("\r\n", counts);
    EXPECT_EQ("->0", run.output.substr(line - 3, 3)) << run.output;

    // Both pictures start at the window's client area; the menu and the list lie where they opened.
    struct Shot {
        const std::wstring *file;
        const char *what;
        RECT popup;      // where the popup lies in the picture, roughly: inside the part that must show it
        DWORD hot, paper; // the pointer's item and the popup's background
    } const shots[] = {
        {&menuShot, "the menu at the pointer over the right-click frame", {440, 96, 560, 150}, 0xCDE4F7, 0xFFFFFF},
        {&comboShot, "the list below the combo box", {342, 62, 538, 156}, 0x3875C0, 0xFFFFFF},
    };
    for (const Shot &shot : shots) {
        Picture picture;
        ASSERT_TRUE(ReadPng(*shot.file, &picture)) << shot.what;
        ASSERT_GE(picture.width, 560) << shot.what;
        ASSERT_GE(picture.height, 290) << shot.what;
        EXPECT_EQ(0xD03030u, picture.At(80, 114)) << shot.what << ": the window under it";
        const int area = (shot.popup.right - shot.popup.left) * (shot.popup.bottom - shot.popup.top);
        const int hot = Count(picture, shot.popup, [&](DWORD p) { return p == shot.hot; });
        EXPECT_GT(hot, area / 20) << shot.what << ": the item under the pointer lit";
        EXPECT_GT(Count(picture, shot.popup, [&](DWORD p) { return p == shot.paper; }), area / 5)
            << shot.what << ": its background";
    }
    // The tab picture: the second tab pushed and its page shown in place of the first one's.
    Picture tabs;
    ASSERT_TRUE(ReadPng(tabShot, &tabs));
    EXPECT_EQ(0xC8D2DEu, tabs.At(343, 233)) << "the first tab, no longer pushed";
    EXPECT_EQ(0x2B5797u, tabs.At(410, 233)) << "the second tab, pushed by the click";
    EXPECT_EQ(0x3A8A5Au, tabs.At(343, 257)) << "the second tab's page";

    // The lists picture: the chosen item "Bob" on the tree's selection band (the group opened above
    // it), and the list sorted by "Size" with the ascending arrow in that column's header.
    Picture lists;
    ASSERT_TRUE(ReadPng(listsShot, &lists));
    struct Mark {
        const char *what;
        RECT r;
        DWORD rgb;
        int least;
    } const marks[] = {
        {"the selection band of the second row of the opened group", {600, 72, 660, 90}, 0x2B5797, 150},
        {"no band on the group's first row", {600, 54, 660, 70}, 0x2B5797, 0},
        {"the ascending arrow in the header of \"Size\"", {660, 158, 720, 178}, 0x2B5797, 8},
        {"no arrow in the header of \"Name\"", {580, 158, 660, 178}, 0x2B5797, 0},
    };
    for (const Mark &m : marks) {
        const int n = Count(lists, m.r, [&](DWORD p) { return p == m.rgb; });
        if (m.least)
            EXPECT_GE(n, m.least) << m.what;
        else
            EXPECT_EQ(0, n) << m.what;
    }
    // The arrow is a triangle pointing up in its 9x6 box, not a block: one pixel at its tip, its full
    // width at its base; it stands clear of the divider at the column's right edge (x 720).
    RECT arrow = {720, 178, 660, 158};
    for (int y = 158; y < 178; ++y)
        for (int x = 660; x < 720; ++x)
            if (lists.At(x, y) == 0x2B5797) {
                arrow = RECT{std::min<LONG>(arrow.left, x), std::min<LONG>(arrow.top, y),
                             std::max<LONG>(arrow.right, x + 1), std::max<LONG>(arrow.bottom, y + 1)};
            }
    ASSERT_LT(arrow.left, arrow.right) << "no sort arrow";
    const auto row = [&](LONG y) { return Count(lists, RECT{arrow.left, y, arrow.right, y + 1}, [](DWORD p) {
                                       return p == 0x2B5797;
                                   }); };
    EXPECT_EQ(9, arrow.right - arrow.left);
    EXPECT_EQ(1, row(arrow.top)) << "the tip";
    EXPECT_EQ(9, row(arrow.bottom - 1)) << "the base";
    EXPECT_LE(arrow.right, 720 - 6) << "the arrow touches the column's divider";
}

// The animated window on the real timers: the panel slides in to its place (the picture saved halfway
// shows it part way in) and the button fades in fully under the pointer moved there by real input.
TEST_F(MarkupWindowTest, TheAnimatedWindowSlidesItsPanelInAndFadesItsButtonUnderThePointer)
{
    ChildRun run = RunSample(L"FqMarkupWindow.exe",
                             L"--xtml \"markup_window\\animated.xtml|animated\" --animate \"" + Shot() + L"\"");
    ASSERT_EQ(0u, run.code) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" slide left: -180 ")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" 20 fade alpha: 80 ")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" 255")) << run.output;
    // Saved halfway: the left edge sampled then lies between the start and the place.
    const size_t saved = run.output.find(" (saved)");
    ASSERT_NE(std::string::npos, saved) << run.output;
    const int left = atoi(run.output.substr(run.output.rfind(' ', saved - 1) + 1).c_str());
    EXPECT_GE(left, -80) << run.output;
    EXPECT_LT(left, 20) << run.output;
    Picture half;
    ASSERT_TRUE(ReadPng(Shot(), &half));
    EXPECT_EQ(0x2B5797u, half.At(2, 100)) << "the panel's blue reaches in from the left edge";
    EXPECT_EQ(0xFFFFFFu, half.At(190, 100)) << "white beyond it";
}

// A system message box over the window: it runs modally, its picture is saved, and a real click on its
// OK button answers IDOK.
TEST_F(MarkupWindowTest, AMessageBoxOverTheWindowAnswersItsClickedButton)
{
    ChildRun run = RunSample(L"FqMarkupWindow.exe", L"--msgbox \"" + Shot2() + L"\"");
    ASSERT_EQ(0u, run.code) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" msgbox 1 owner disabled")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("->0")) << "every element gone after closing: " << run.output;
    Picture box;
    ASSERT_TRUE(ReadPng(Shot2(), &box));
    // The box's own size: 340 wide for every button set.
    EXPECT_EQ(340, box.width);
    // The platform gives no icon file: the text starts near the left edge, with no empty icon band.
    const RECT left = {12, 24, 60, 90};
    EXPECT_GT(Count(box, left, [](DWORD p) { return Channel(p, 16) < 0x60 && Channel(p, 8) < 0x60; }), 20)
        << "no text in the box's left part";
}

TEST_F(MarkupWindowTest, AnotherThemeDocumentRecoloursTheFrameThatTakesTheThemeValue)
{
    const std::wstring theme = Write(L"green.xml", "<?xml version='1.0'?><Theme namespace='sample'>"
                                                   "<TG name='colours'><TV name='accent' type='color' value='#20C080'/>"
                                                   "</TG></Theme>");
    ChildRun run = RunSample(L"FqMarkupWindow.exe", L"--theme \"" + theme + L"\" --shot \"" + Shot() + L"\"");
    ASSERT_EQ(0u, run.code) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" theme sample.colours.accent=#20C080 ")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("->0 shot")) << run.output;
    Picture picture;
    ASSERT_TRUE(ReadPng(Shot(), &picture));
    ASSERT_EQ(800, picture.width);
    EXPECT_EQ(0x20C080u, picture.At(275, 187)) << "the accent frame took the new value";
    EXPECT_EQ(0xD03030u, picture.At(80, 114)) << "a frame without the configuration kept its colour";

    ChildRun missing = RunSample(L"FqMarkupWindow.exe", L"--theme \"" + m_dir + L"\\none.xml\"");
    EXPECT_EQ(9u, missing.code) << missing.output;
}

// Points of the picture: brush frames, the shape's fill, the texture's quadrants and a control's own
// part. Frames colorize their backgrounds unless they say otherwise ("colorizeBackground"), so every one
// follows the triples.
struct ColourPoint {
    const char *what;
    int x, y;
    DWORD rgb; // in the first picture
};
const ColourPoint kColourPoints[] = {
    {"red brush frame", 80, 114, 0xD03030},
    {"texture, top left quadrant", 30, 180, 0xF08020},
    {"texture, top right quadrant", 74, 180, 0x20B0A0},
    {"texture, bottom left quadrant", 30, 224, 0xF0E040},
    {"texture, bottom right quadrant", 74, 224, 0x703090},
    {"first swatch", 30, 39, 0xC0C0C0},
    {"dock panel", 250, 39, 0x2B5797},
    {"scroll view row", 100, 274, 0x30A0E0},
    {"shape fill", 240, 114, 0x30A050},
    {"anchored badge", 305, 239, 0xF0C020},
    // The combo box's drop button, a texture the box draws itself: it follows the box's colorizeBackground.
    {"combo box's drop button", 524, 40, 0x9AA8BC},
};

struct Shift {
    double h, s, l;
};

// Both pictures of a run with a second phase: before it the markup's colours, after it each shifted by
// the skin triple and then the user triple.
void ExpectShifted(const Picture &before, const Picture &after, const Shift &skin, const Shift &user)
{
    for (const ColourPoint &p : kColourPoints) {
        EXPECT_EQ(p.rgb, before.At(p.x, p.y)) << p.what << ": the first picture";
        DWORD expected = pxcolor::ColorizeArgb(0xFF000000u | p.rgb, skin.h, skin.s, skin.l);
        expected = pxcolor::ColorizeArgb(expected, user.h, user.s, user.l) & 0xFFFFFF;
        const DWORD got = after.At(p.x, p.y);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(Channel(expected, shift), Channel(got, shift), 1)
                << p.what << std::hex << ": 0x" << got << ", expected 0x" << expected;
        EXPECT_NE(p.rgb, got) << p.what << ": shifted";
    }
}

// The controls are still worked by real input after the shift (the link is found under the pointer,
// not by its colour).
TEST_F(MarkupWindowTest, AColorizeShiftRecoloursTheWindowAsTheTripleSays)
{
    ChildRun run = RunSample(L"FqMarkupWindow.exe",
                             L"--shot \"" + Shot() + L"\" --colorize 0.5,0.2,-0.1 --shot2 \"" + Shot2() + L"\" --drive");
    ASSERT_EQ(0u, run.code) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" after skin (none) colorize 0.50,0.20,-0.10 ")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" link:help menu:paste combo:Cherry ")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("->0 shot")) << run.output;
    Picture before, after;
    ASSERT_TRUE(ReadPng(Shot(), &before));
    ASSERT_TRUE(ReadPng(Shot2(), &after));
    ASSERT_EQ(before.width, after.width);
    ExpectShifted(before, after, {0, 0, 0}, {0.5, 0.2, -0.1});
}

TEST_F(MarkupWindowTest, ASkinSwitchShiftsBySkinColourThenTheUserTriple)
{
    std::string source = FQ_SOURCE_DIR;
    std::wstring skin = L"Z:" + std::wstring(source.begin(), source.end()) + L"\\tests\\fq\\markup\\skin_fixture\\base";
    ChildRun run = RunSample(L"FqMarkupWindow.exe", L"--shot \"" + Shot() + L"\" --skin \"" + skin +
                                                        L"\" --colorize -0.2,0,0 --shot2 \"" + Shot2() + L"\"");
    ASSERT_EQ(0u, run.code) << run.output;
    Picture before, after;
    ASSERT_TRUE(ReadPng(Shot(), &before));
    ASSERT_TRUE(ReadPng(Shot2(), &after));
    // The skin colour 336699 (HSL bytes 149, 127, 102) against the sample's base colour 2B5797 (153, 142,
    // 97): hue twice the byte difference.
    ExpectShifted(before, after, {-8.0 / 255, -15.0 / 255, 5.0 / 255}, {-0.2, 0, 0});

    ChildRun missing = RunSample(L"FqMarkupWindow.exe", L"--skin \"" + m_dir + L"\\no-such-skin\"");
    EXPECT_EQ(10u, missing.code) << missing.output;
    ChildRun bad = RunSample(L"FqMarkupWindow.exe", L"--colorize 0.5,red");
    EXPECT_EQ(1u, bad.code) << bad.output;
}

// Rectangles of the window that a sample skin changes (main.xtml and the skins' configs.xml): the
// caption band with the system buttons at its right end, the two push buttons and the scroll view's
// vertical bar.
struct Part {
    const char *what;
    RECT r;
};
const Part kSkinParts[] = {
    {"caption band", {0, 0, 800, 24}},
    {"ok button", {172, 155, 232, 170}},
    {"stop button (disabled)", {116, 155, 166, 170}},
    {"scroll bar", {305, 254, 320, 314}},
};
const RECT kSystemButtons = {716, 0, 800, 24};

int Differing(const Picture &a, const Picture &b, const RECT &r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += a.At(x, y) != b.At(x, y);
    return n;
}

int Area(const RECT &r) { return (r.right - r.left) * (r.bottom - r.top); }

// Pixels that differ outside every part of the list.
int DifferingElsewhere(const Picture &a, const Picture &b, const std::vector<RECT> &parts)
{
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            POINT p = {x, y};
            bool inside = false;
            for (const RECT &r : parts)
                inside = inside || PtInRect(&r, p);
            n += !inside && a.At(x, y) != b.At(x, y);
        }
    return n;
}

// The tour of the sample skins: the window plain, in the blue skin, the ok button hot and pressed with
// real input, the message box in the skin, the green skin without rebuilding the window, and plain
// again. The skin changes its parts and nothing else; the switch back gives the plain pixels back.
TEST_F(MarkupWindowTest, TheSkinTourChangesWhatTheSkinSaysAndTheSwitchBackRestoresIt)
{
    ChildRun run = RunSample(L"FqMarkupWindow.exe", L"--tour \"" + m_dir +
                                                        L"\" --skin markup_window\\skins\\blue "
                                                        L"--skin2 markup_window\\skins\\green");
    const wchar_t *files[] = {L"1-plain.png",           L"2-skinned.png",     L"3-skinned-hot.png",
                              L"4-skinned-pressed.png", L"5-message-box.png", L"6-second-skin.png",
                              L"7-plain-again.png"};
    std::vector<Picture> pictures(7);
    for (int i = 0; i < 7; ++i) {
        m_files.push_back(m_dir + L"\\" + files[i]);
        ASSERT_TRUE(ReadPng(m_files.back(), &pictures[i])) << i;
    }
    ASSERT_EQ(0u, run.code) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" tour done")) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find(" clicked:ok step message-box skin markup_window\\skins\\blue answer 1 "))
        << run.output;
    // blue is the base colour of the sample: no shift; green turns the rest of the window.
    EXPECT_NE(std::string::npos, run.output.find(" step skinned skin markup_window\\skins\\blue colour #2B5797 triple "
                                                 "0.00,0.00,0.00 "))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" step second skin markup_window\\skins\\green colour #2B9757 triple "
                                                 "-0.40,0.00,0.00 "))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" step plain-again skin (none) colour #2B9757 triple 0.00,0.00,0.00 "))
        << "the skin removed: its colour kept, no shift: " << run.output;
    EXPECT_NE(std::string::npos, run.output.find("->0")) << "every element gone after closing: " << run.output;

    const Picture &plain = pictures[0], &skinned = pictures[1], &hot = pictures[2], &pressed = pictures[3],
                  &box = pictures[4], &second = pictures[5], &again = pictures[6];
    std::vector<RECT> all;
    for (const Part &p : kSkinParts) {
        all.push_back(p.r);
        EXPECT_GT(Differing(plain, skinned, p.r), Area(p.r) * 9 / 10) << p.what << ": the skin's face";
        EXPECT_GT(Differing(skinned, second, p.r), Area(p.r) / 2) << p.what << ": the second skin's own images";
    }
    EXPECT_GT(Differing(plain, skinned, kSystemButtons), Area(kSystemButtons) / 2) << "system buttons";
    EXPECT_EQ(0, DifferingElsewhere(plain, skinned, all)) << "the blue skin changes nothing else";

    const RECT ok = kSkinParts[1].r;
    EXPECT_GT(Differing(skinned, hot, ok), Area(ok) / 2) << "the hot face under the pointer";
    EXPECT_EQ(0, DifferingElsewhere(skinned, hot, {ok})) << "hovering changes the ok button only";
    EXPECT_GT(Differing(hot, pressed, ok), Area(ok) / 2) << "the pressed face while the button is down";
    EXPECT_EQ(0, DifferingElsewhere(hot, pressed, {ok})) << "pressing changes the ok button only";

    // The green skin: the frames that are not the skin's shift by its colour.
    EXPECT_NE(plain.At(80, 114), second.At(80, 114)) << "the red brush frame turned";
    EXPECT_EQ(plain.At(80, 114), skinned.At(80, 114));

    // The message box in the skin: its caption band from the same gradient as the window's, its button
    // row a band of the skin's own colour below a line, not the plain grey.
    ASSERT_EQ(340, box.width);
    for (int y = 1; y < 24; ++y)
        EXPECT_EQ(skinned.At(200, y), box.At(200, y)) << "caption band row " << y;
    EXPECT_NE(0xD4D0C8u, box.At(4, box.height - 3)) << "button row";
    EXPECT_NE(box.At(4, box.height - 34), box.At(4, box.height - 3)) << "the line above the button row";

    ASSERT_EQ(plain.width, again.width);
    ASSERT_EQ(plain.height, again.height);
    EXPECT_EQ(0, Differing(plain, again, {0, 0, plain.width, plain.height})) << "plain again, pixel for pixel";

    EXPECT_EQ(1u, RunSample(L"FqMarkupWindow.exe", L"--tour \"" + m_dir + L"\" --skin markup_window\\skins\\blue").code)
        << "a tour without its second skin";
}

// A skin names its files under its own root. The same configuration (the ok button's face in red) is
// applied from inside the skin folder and refused from beside it, where the window stays plain.
TEST_F(MarkupWindowTest, ASkinFileOutsideTheSkinFolderIsRefused)
{
    const std::string redButton =
        "<?xml version='1.0'?><config><ConfigAgent name='sample.button' configType='Button'><configProp>"
        "<normalBackground><Brush clrFrom='#E01010' clrTo='#E01010'/></normalBackground>"
        "</configProp></ConfigAgent></config>";
    Folder(L"inside");
    Folder(L"outside");
    Write(L"inside\\red.xml", redButton);
    Write(L"red.xml", redButton);
    const std::string head = "<?xml version='1.0'?><skin><colorinfo color='2B5797'/><configs><config file='";
    Write(L"inside\\skin-config.xml", head + "red.xml'/></configs></skin>");
    Write(L"outside\\skin-config.xml", head + "..\\red.xml'/><config file='Z:" + std::string(FQ_SOURCE_DIR) +
                                           "/samples/markup_window/skins/blue/configs.xml'/></configs></skin>");
    struct Case {
        const wchar_t *skin;
        DWORD ok; // the ok button's face after the switch
    } const cases[] = {{L"inside", 0xE01010}, {L"outside", 0xE0E0E0}};
    for (const Case &c : cases) {
        ChildRun run = RunSample(L"FqMarkupWindow.exe",
                                 L"--skin \"" + m_dir + L"\\" + c.skin + L"\" --shot2 \"" + Shot2() + L"\"");
        ASSERT_EQ(0u, run.code) << run.output;
        Picture after;
        ASSERT_TRUE(ReadPng(Shot2(), &after));
        EXPECT_EQ(c.ok, after.At(175, 157)) << c.skin << ": the ok button's face";
        EXPECT_EQ(0x1B3A66u, after.At(160, 20)) << c.skin << ": nothing else of a skin";
    }
}

TEST_F(MarkupWindowTest, BadMarkupFailsWithNothingLeftAlive)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xtml>\n";
    struct Case {
        const char *what;
        std::string markup; // empty: the file does not exist
        const wchar_t *node;
    } cases[] = {
        {"unknown element class", head + "<Win name=\"main\"><children><Gadget name=\"x\"/></children></Win></xtml>",
         L"main"},
        {"attribute of the wrong type",
         head + "<Win name=\"main\"><children><Frame name=\"f\" alpha=\"half\"/></children></Win></xtml>", L"main"},
        {"attribute the class does not have", head + "<Win name=\"main\" colour=\"#FFFFFF\"/></xtml>", L"main"},
        {"missing node", head + "<Win name=\"main\"/></xtml>", L"other"},
        // The tree makes the platform core's scroll-bar skin service, which lives on: not the window's.
        {"unknown element class after a tree",
         head + "<Win name=\"main\"><children><TreeCtrl name=\"t\" rect=\"0,0,80,60\"><children>"
                "<TreeItem text=\"a\"/></children></TreeCtrl><Gadget name=\"x\"/></children></Win></xtml>",
         L"main"},
        {"missing file", "", L"main"},
    };
    int index = 0;
    for (const Case &c : cases) {
        std::wstring name = L"bad" + std::to_wstring(index++) + L".xtml";
        std::wstring path = c.markup.empty() ? m_dir + L"\\" + name : Write(name, c.markup);
        ChildRun run = RunSample(L"FqMarkupWindow.exe", L"--xtml \"" + path + L"|" + c.node + L"\"");
        EXPECT_EQ(4u, run.code) << c.what << ": " << run.output;
        EXPECT_NE(std::string::npos, run.output.find("elements 0->0")) << c.what << ": " << run.output;
    }
}

// The frames part of the sample's report (without the picture's path).
std::string Frames(const std::string &output)
{
    size_t start = output.find(' ');
    size_t end = output.find(" shot ");
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST_F(MarkupWindowTest, AWindowFromTheTwinEqualsTheOneFromTheXml)
{
    const std::wstring xtml = m_dir + L"\\main.xtml", twin = xtml + L".gmd";
    ASSERT_TRUE(CopyFileW((ExeDir() + L"markup_window\\main.xtml").c_str(), xtml.c_str(), FALSE));
    m_files.push_back(xtml);
    m_files.push_back(twin);
    const std::wstring fromXml = m_dir + L"\\xml.png", fromTwin = m_dir + L"\\twin.png";
    m_files.push_back(fromXml);
    m_files.push_back(fromTwin);

    ChildRun xmlRun = RunSample(L"FqMarkupWindow.exe", L"--xtml \"" + xtml + L"|main\" --shot \"" + fromXml + L"\"");
    ASSERT_EQ(0u, xmlRun.code) << xmlRun.output;
    ChildRun writer = RunSample(L"FqGmdWriter.exe", L"\"" + xtml + L"\"");
    ASSERT_EQ(0u, writer.code) << writer.output;
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(twin.c_str()));
    // Without the XML file only the twin can give the window.
    ASSERT_TRUE(DeleteFileW(xtml.c_str()));
    ChildRun twinRun = RunSample(L"FqMarkupWindow.exe", L"--xtml \"" + xtml + L"|main\" --shot \"" + fromTwin + L"\"");
    ASSERT_EQ(0u, twinRun.code) << twinRun.output;
    EXPECT_EQ(Frames(xmlRun.output), Frames(twinRun.output));

    Picture a, b;
    ASSERT_TRUE(ReadPng(fromXml, &a));
    ASSERT_TRUE(ReadPng(fromTwin, &b));
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    EXPECT_TRUE(a.pixels == b.pixels) << "the two windows differ in their pixels";
}

TEST_F(MarkupWindowTest, TheTwinWriterWritesNoTwinForBadMarkup)
{
    const std::wstring bad = Write(L"bad.xtml", "<?xml version='1.0'?><xtml><Gadget name='g'/></xtml>");
    m_files.push_back(bad + L".gmd");
    ChildRun writer = RunSample(L"FqGmdWriter.exe", L"\"" + bad + L"\"");
    EXPECT_EQ(3u, writer.code) << writer.output;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((bad + L".gmd").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((bad + L".gmd.tmp").c_str()));
    EXPECT_EQ(1u, RunSample(L"FqGmdWriter.exe", L"").code) << "no file: usage";
}

} // namespace
