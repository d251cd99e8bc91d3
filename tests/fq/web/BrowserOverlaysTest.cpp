// The browser element's overlays over a frame standing for the element, in a window built from markup:
// the loading view's placement, the error view's layout on both sides of 240 pixels, the retry link,
// the setters without their children, and the script-warning bar with the browser rectangle it gives.
#include "WebTestSupport.h"

#include "ControlsTestSupport.h"
#include "TextureTestSupport.h"
#include "atl/ComBSTR.h"
#include "fq/FqEventIds.h"
#include "web/CFqBrowserViews.h"
#include "web/CFqScriptWarningBar.h"

namespace {

// The offsets are not zero, so a rectangle measured in the window differs from one measured in the
// element. The browser's rectangles below start at 10,20, while the overlays count from the
// element's own corner.
const int kElementLeft = 10, kElementTop = 20;

// The rect attribute holds left, top, right and bottom and not a size. A width of 400 and a height
// of 300 therefore give 10,20,410,320.
std::string Markup(int width, int height)
{
    return "<Win name='main' rect='0,0,500,400'><children><Frame name='browser' rect='" +
           std::to_string(kElementLeft) + "," + std::to_string(kElementTop) + "," +
           std::to_string(kElementLeft + width) + "," + std::to_string(kElementTop + height) +
           "'/></children></Win>";
}

POINT Location(IFqFrame *frame)
{
    // Starts at -1,-1 so that a call that writes nothing is not mistaken for a frame at the
    // origin.
    POINT p = {-1, -1};
    frame->get_location(&p);
    return p;
}

SIZE Size(IFqFrame *frame)
{
    SIZE s = {};
    frame->get_size(&s);
    return s;
}

bool Hidden(IFqFrame *frame)
{
    BOOL hidden = FALSE;
    frame->get_hidden(&hidden);
    return hidden != FALSE;
}

// Raises an event on a frame as if the user had caused it. ASSERT_TRUE needs a function returning
// void and leaves only this helper, so the calling test goes on after a failure here.
void Fire(IFqFrame *sender, int id, IJvData *args)
{
    atl::CComPtr<IFqEventSupporter> events;
    events.QueryFrom(sender);
    ASSERT_TRUE(events);
    events->FireEvent(id, args);
}

class BrowserOverlays : public MarkupWindowFixture {
protected:
    // A fatal failure ends only this method, so the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE. Without that they would go on with a null element.
    void OpenElement(int width, int height)
    {
        Open(Markup(width, height).c_str(), 500, 400);
        element = Find<IFqFrame>(L"browser");
        ASSERT_TRUE(element);
    }
    atl::CComPtr<IFqFrame> element;
};

} // namespace

TEST_F(BrowserOverlays, LoadingViewSitsAroundTheCentre)
{
    ASSERT_NO_FATAL_FAILURE(OpenElement(400, 300));
    int retries = 0;
    // The setters below need the child frames that Create makes, and until then they answer
    // E_NOINTERFACE. The counter must stay at 0, since nothing in this test clicks the link.
    CFqBrowserViews views([&] { ++retries; });
    EXPECT_EQ(E_NOINTERFACE, views.put_loadingText(atl::CComBSTR(L"x"))) << "nothing made yet";
    EXPECT_EQ(E_NOINTERFACE, views.put_loadingGif(atl::CComBSTR(L"x")));
    EXPECT_EQ(E_NOINTERFACE, views.put_errorText(atl::CComBSTR(L"x")));
    EXPECT_EQ(E_NOINTERFACE, views.put_errorImage(atl::CComBSTR(L"x")));
    ASSERT_EQ(S_OK, views.Create(element));

    // The height of 32 is the number that matters: the text's top margin is derived from it as 32
    // / 2 + 20 = 36. The GIF's own margin stays at -20.
    const std::wstring gif = WriteGif(L"fq_web_loading.gif", 24, 32, {0x00FF0000, 0x0000FF00},
                                      std::vector<BYTE>(24 * 32, 1), -1);
    ASSERT_EQ(S_OK, views.put_loadingGif(atl::CComBSTR(gif.c_str())));
    ASSERT_EQ(S_OK, views.put_loadingText(atl::CComBSTR(L"Loading...")));
    RECT margin = {};
    views.LoadingText()->get_margin(&margin);
    EXPECT_EQ(36, margin.top) << "half the GIF's 32 pixels plus 20";
    views.LoadingGif()->get_margin(&margin);
    EXPECT_EQ(-20, margin.top);

    views.ShowLoadingView();
    EXPECT_TRUE(views.OverlayShown());
    EXPECT_FALSE(views.NavigationFailed());
    EXPECT_FALSE(Hidden(views.LoadingGif()));
    EXPECT_FALSE(Hidden(views.LoadingText()));
    EXPECT_TRUE(Hidden(views.ErrorText()));
    EXPECT_TRUE(Hidden(views.RetryLink()));
    Repaint();
    // Centred across, the GIF lifted above the middle and the text below it.
    const POINT gifAt = Location(views.LoadingGif());
    const SIZE gifSize = Size(views.LoadingGif());
    EXPECT_EQ(32, gifSize.cy);
    EXPECT_LT(gifAt.y + gifSize.cy / 2, 150) << "the GIF above the centre";
    EXPECT_EQ(200, gifAt.x + gifSize.cx / 2);
    const POINT textAt = Location(views.LoadingText());
    EXPECT_GT(textAt.y, gifAt.y + gifSize.cy / 2) << "the text below the GIF";
    DeleteFileW(gif.c_str());
    EXPECT_EQ(0, retries);
}

TEST_F(BrowserOverlays, ErrorViewLayoutOnBothSidesOf240Pixels)
{
    // The error image needs a width of at least 240. The rows 239 and 240 stand directly on both
    // sides of that limit, and 600 and 100 lie well away from it.
    const struct {
        int width;
        bool imageShown;
    } cases[] = {{239, false}, {240, true}, {600, true}, {100, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        ASSERT_NO_FATAL_FAILURE(OpenElement(c.width, 200));
        CFqBrowserViews views(nullptr);
        ASSERT_EQ(S_OK, views.Create(element));
        ASSERT_EQ(S_OK, views.put_errorText(atl::CComBSTR(L"The page failed")));
        views.ShowLoadingView();
        views.ShowErrorView();
        EXPECT_TRUE(views.NavigationFailed());
        EXPECT_TRUE(Hidden(views.LoadingGif()));
        EXPECT_FALSE(Hidden(views.ErrorText()));
        EXPECT_FALSE(Hidden(views.RetryLink()));
        EXPECT_EQ(!c.imageShown, Hidden(views.ErrorImage()));
        const SIZE text = Size(views.ErrorText()), link = Size(views.RetryLink()), image = Size(views.ErrorImage());
        EXPECT_GT(text.cx, 0);
        EXPECT_GT(link.cx, 0);
        EXPECT_EQ(40, image.cx);
        const POINT textAt = Location(views.ErrorText()), linkAt = Location(views.RetryLink());
        // Text and image start at a quarter of the element's height, here 50. The link follows 10
        // pixels below the text, so a text 16 pixels high would put it at 76.
        const int top = 200 / 4;
        EXPECT_EQ(top, textAt.y);
        EXPECT_EQ(top + text.cy + 10, linkAt.y);
        if (c.imageShown) {
            EXPECT_EQ(c.width / 3, textAt.x);
            EXPECT_EQ(c.width / 3, linkAt.x);
            const POINT imageAt = Location(views.ErrorImage());
            // The image is 40 wide and ends 16 pixels before the text, which starts at a third of
            // the width. For 240 that gives 80 - 40 - 16 = 24, and for 600 it gives 200 - 56 =
            // 144.
            EXPECT_EQ(std::max(c.width / 3 - 40 - 16, 0), imageAt.x);
            EXPECT_EQ(top, imageAt.y);
        } else {
            // Without the image, text and link share one left edge, taken from the wider of the
            // two. With a width of 239 and a wider line of 119 pixels, it is (239 - 119) / 3 = 40.
            const int x = (c.width - std::max(text.cx, link.cx)) / 3;
            EXPECT_EQ(x, textAt.x);
            EXPECT_EQ(x, linkAt.x);
        }
        // The next load hides the error view again.
        views.ShowLoadingView();
        EXPECT_TRUE(Hidden(views.ErrorText()));
        EXPECT_TRUE(Hidden(views.ErrorImage()));
        // Closes this row's window before the next row opens another. The test framework calls
        // TearDown once more after the test, so it must bear a second call. The views object is
        // destroyed only after this line, when its window is already closed.
        MarkupWindowFixture::TearDown();
    }
}

TEST_F(BrowserOverlays, RetryLinkCallsTheElementBackForItsOwnLabelOnly)
{
    ASSERT_NO_FATAL_FAILURE(OpenElement(400, 300));
    int retries = 0;
    CFqBrowserViews views([&] { ++retries; });
    ASSERT_EQ(S_OK, views.Create(element));
    EXPECT_STREQ(L"The page could not be shown. <link config=\"RSLinkTextNode\" label=\"refresh\">Try again</link>",
                 CFqBrowserViews::RetryMarkup());
    atl::CComBSTR content;
    views.RetryLink()->get_content(&content.m_str);
    EXPECT_STREQ(CFqBrowserViews::RetryMarkup(), content.m_str);
    // The retries column is a running total and not a count per click. It stays at 1 for another
    // label and for REFRESH, so the label is compared with its case.
    const struct {
        const wchar_t *label;
        int retries;
    } clicks[] = {{L"refresh", 1}, {L"other", 1}, {L"REFRESH", 1}, {L"refresh", 2}};
    for (const auto &c : clicks) {
        atl::CComPtr<IJvData> args;
        Util::Data::CreateJvData(&args.p);
        args->PutString(L"strLabel", c.label);
        Fire(views.RetryLink(), CFqBrowserViews::kLinkClicked, args);
        EXPECT_EQ(c.retries, retries);
    }
    // A click without arguments carries no label. It must be ignored and not read through the null
    // pointer.
    Fire(views.RetryLink(), CFqBrowserViews::kLinkClicked, nullptr);
    EXPECT_EQ(2, retries);
}

TEST_F(BrowserOverlays, ScriptWarningBarShortensTheBrowserWhileShown)
{
    ASSERT_NO_FATAL_FAILURE(OpenElement(400, 300));
    std::vector<RECT> placed;
    // The bar keeps this callback after Show, since the timer and the close button call it later.
    // The vector it captures by reference is declared before the bar and so outlives it.
    auto resize = [&](const RECT &r) { placed.push_back(r); };
    CFqScriptWarningBar bar;

    // Without both texts a script error shows nothing.
    bar.Show(element, resize);
    EXPECT_FALSE(bar.Exists());
    EXPECT_FALSE(bar.Place()) << "the element places the browser itself";
    bar.put_scriptWarningTips(atl::CComBSTR(L"A script on this page failed"));
    bar.Show(element, resize);
    EXPECT_FALSE(bar.Exists());
    EXPECT_TRUE(placed.empty());

    bar.put_closebtnConfig(atl::CComBSTR(L"closeButton"));
    bar.put_scriptWarningBkg(0xFF80C0E0);
    bar.Show(element, resize);
    ASSERT_TRUE(bar.Exists());
    EXPECT_TRUE(bar.Visible());
    atl::CComBSTR tip, config;
    bar.Tip()->get_text(&tip.m_str);
    EXPECT_STREQ(L"A script on this page failed", tip.m_str);
    bar.CloseButton()->get_config(&config.m_str);
    EXPECT_STREQ(L"closeButton", config.m_str);
    atl::CComPtr<IFqDraw> background;
    bar.Bar()->get_background(&background.p);
    atl::CComPtr<IFqBrush> brush;
    brush.QueryFrom(background);
    ASSERT_TRUE(brush);
    DWORD colour = 0;
    brush->get_clrFrom(&colour);
    EXPECT_EQ(0xFF80C0E0, colour);
    Repaint();
    // The bar lies inside the element and is measured from its corner: 20 pixels high at the
    // bottom of 300, so from 280 to 300.
    RECT r = {};
    bar.Bar()->get_rect(&r);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(400, r.right);
    EXPECT_EQ(280, r.top) << "at the element's bottom";
    EXPECT_EQ(300, r.bottom);

    // Shown: the browser loses the bar's 20 pixels; the timer or the close button give them back.
    ASSERT_FALSE(placed.empty());
    // The browser's rectangle is measured in the window instead. Its bottom is 20 + 280 = 300, the
    // element's bottom edge at 320 less the bar's 20 pixels.
    const RECT shortened = {kElementLeft, kElementTop, kElementLeft + 400, kElementTop + 280};
    EXPECT_TRUE(EqualRect(&shortened, &placed.back()));
    bar.OnTimer(2);
    EXPECT_TRUE(bar.Visible()) << "another timer";
    bar.OnTimer(CFqScriptWarningBar::kHideTimer);
    EXPECT_FALSE(bar.Visible());
    const RECT full = {kElementLeft, kElementTop, kElementLeft + 400, kElementTop + 300};
    EXPECT_TRUE(EqualRect(&full, &placed.back()));

    bar.Show(element, resize);
    EXPECT_TRUE(bar.Visible());
    atl::CComPtr<IFqFrame> close;
    // The close button is hidden behind its own interface, while Fire takes a frame, so it is
    // queried first. Its command event must have the same effect as the timer: the bar hides and
    // the browser gets the full rectangle back.
    close.QueryFrom(bar.CloseButton());
    Fire(close, FQEVT_COMMAND, nullptr);
    EXPECT_FALSE(bar.Visible());
    EXPECT_TRUE(EqualRect(&full, &placed.back()));

    // A size change places the browser by the size it announces.
    bar.Show(element, resize);
    // The element itself still measures 400 by 300, so only the size passed in can give this
    // result. Its height of 320 less the bar's 20 leaves 300 for the browser, and the width
    // becomes 450.
    const SIZE bigger = {450, 320};
    EXPECT_TRUE(bar.Place(&bigger));
    const RECT grown = {kElementLeft, kElementTop, kElementLeft + 450, kElementTop + 300};
    EXPECT_TRUE(EqualRect(&grown, &placed.back()));
}
