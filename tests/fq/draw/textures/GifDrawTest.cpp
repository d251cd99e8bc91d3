// The GIF draw object and the GIF image cache: frame delays, the fit rule, painting read back, the play
// count, sharing of decodes, colorize keys and failures.
#include <gtest/gtest.h>

#include "TextureTestSupport.h"
#include "draw/CFqCoGifDraw.h"
#include "draw/CFqGifImageEntry.h"
#include "fq/FqSkinApi.h"
#include "draw/FqResourceCaches.h"
#include "fq/FqObjectApi.h"
#include "mirrane/JvTimer.h"

namespace {

// With an empty path the object comes back without put_file ever being called, which is the state
// the no-file checks need. Only the pointer is checked after CreateObject, so a failed creation
// reaches the caller as a null pointer.
CComPtr<IFqGifDraw> NewGif(const std::wstring &file = L"")
{
    CComPtr<IFqGifDraw> gif;
    Util::Fq::CreateObject(IID_IFqGifDraw, gif);
    if (gif && !file.empty()) {
        // The string is an input argument, so by COM rules it stays with the caller, who frees it
        // once the call returns.
        BSTR path = SysAllocString(file.c_str());
        gif->put_file(path);
        SysFreeString(path);
    }
    return gif;
}

// An unchecked downcast: it holds only for an interface implemented by CFqCoGifDraw. Callers keep
// their CComPtr alive for as long as they use the returned reference.
CFqGifDraw &Impl(IFqGifDraw *gif) { return static_cast<CFqCoGifDraw *>(gif)->GetImpl(); }

// 0x00RRGGBB, the form the image writers take. Canvas pixels read back with alpha on top, so kRed
// painted opaquely is 0xFFFF0000.
const DWORD kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

std::wstring FourFrames()
{
    // Being static, the file is written on the first call and later calls return the same path.
    // The last list holds the stored delays in hundredths of a second, the unit of the GIF format.
    static std::wstring path = WriteAnimatedGif(L"four.gif", 4, 4, {kRed, kGreen, kBlue, kWhite}, {0, 9, 10, 15});
    return path;
}

SIZE Measure(IFqGifDraw *gif)
{
    CComPtr<IFqCalcSizeSupporter> measure;
    measure.QueryFrom(gif);
    // The -7 marks an output nobody wrote: it survives when CalcSize fails without touching the
    // size, and also when the object does not offer the interface.
    SIZE size = {-7, -7};
    if (measure)
        measure->CalcSize(0, 0, &size);
    return size;
}

} // namespace

TEST(GifDraw, StoredDelaysPlayAtAHundredMillisecondsAtLeast)
{
    CComPtr<IFqGifDraw> gif = NewGif(FourFrames());
    int count = 0;
    ASSERT_EQ(S_OK, gif->GetFrameCount(&count));
    // With four frames confirmed, index 4 below is the first one past the end.
    ASSERT_EQ(4, count);
    const CFqGifDraw &impl = Impl(gif);
    // The delay is the stored value times ten, raised to 100 ms: 9 gives 90 and becomes 100, while
    // 15 gives 150 and stays. Indexes on either side of the range get the same 100 ms.
    struct {
        int index;
        DWORD ms;
    } cases[] = {{0, 100}, {1, 100}, {2, 100}, {3, 150}, {-1, 100}, {4, 100}};
    for (auto &c : cases)
        EXPECT_EQ(c.ms, impl.GetFrameDelay(c.index)) << "frame " << c.index;
    EXPECT_TRUE(impl.IsAnimated());
    gif->Stop();
}

TEST(GifDraw, FramesShrinkWithTheirAspectKeptAndAreCentredNeverEnlarged)
{
    struct {
        int w, h;
        RECT in, out;
    } cases[] = {
        {200, 100, {0, 0, 100, 100}, {0, 25, 100, 75}},
        {50, 30, {0, 0, 100, 100}, {25, 35, 75, 65}},
        {100, 200, {0, 0, 100, 100}, {25, 0, 75, 100}},
        {100, 100, {10, 10, 110, 110}, {10, 10, 110, 110}},
        {400, 100, {0, 0, 100, 50}, {0, 12, 100, 38}}, // offsets truncate toward zero
    };
    for (auto &c : cases) {
        // For 200x100 in a 100x100 target the scale is 0.5, giving 100x50, and the 50 spare rows
        // are split 25 and 25. For 50x30 the scale stays at 1. In the last case the height becomes
        // 25, half of the spare 25 is cut to 12, and both edges move in by it: 12 and 50 - 12 =
        // 38.
        RECT r = CFqGifDraw::FitFrame(c.w, c.h, c.in);
        EXPECT_TRUE(EqualRect(&r, &c.out)) << c.w << "x" << c.h << ": " << r.left << "," << r.top << ","
                                           << r.right << "," << r.bottom;
    }
}

TEST(GifDraw, PaintsTheCurrentFrameIntoTheCanvas)
{
    CComPtr<IFqGifDraw> gif = NewGif(FourFrames());
    TestCanvas canvas(8, 8);
    ASSERT_EQ(S_OK, gif->Draw(canvas.Handle(), RectArg(0, 0, 8, 8)));
    // A 4x4 frame in 8x8: centred at (2, 2)-(6, 6), unscaled.
    EXPECT_EQ(0xFFFF0000u, canvas.At(2, 2));
    // Right and bottom edges are exclusive, so (5, 5) is the last painted pixel on the diagonal
    // and (6, 6) the first one left at zero.
    EXPECT_EQ(0xFFFF0000u, canvas.At(5, 5));
    EXPECT_EQ(0u, canvas.At(1, 1));
    EXPECT_EQ(0u, canvas.At(6, 6));
    // The measured size is that of the image, not of the 8x8 rectangle it was just drawn into.
    SIZE size = Measure(gif);
    EXPECT_EQ(4, size.cx);
    EXPECT_EQ(4, size.cy);
    gif->Stop();
}

TEST(GifDraw, StillImagesPaintOneFrameAndArmNoTimer)
{
    // A bitmap, a PNG and a one-frame GIF take the same path through the draw object. The stored
    // delay of 50 must not make the last one count as animated.
    std::vector<std::wstring> files = {
        WritePattern(L"still.bmp"),
        WritePngAlpha(L"still.png", 2, 2, {0xFF112233, 0xFF112233, 0xFF112233, 0xFF112233}),
        WriteAnimatedGif(L"one.gif", 3, 3, {kBlue}, {50}),
    };
    for (const std::wstring &file : files) {
        CComPtr<IFqGifDraw> gif = NewGif(file);
        int count = 0;
        EXPECT_EQ(S_OK, gif->GetFrameCount(&count));
        EXPECT_EQ(1, count) << std::string(file.begin(), file.end());
        EXPECT_FALSE(Impl(gif).IsAnimated());
        TestCanvas canvas(4, 4);
        gif->Draw(canvas.Handle(), RectArg(0, 0, 4, 4));
        // The shift leaves just the alpha byte, so whatever colour was painted passes. Pixel (1,
        // 1) suits all three sizes: even the 2x2 PNG, centred at (1, 1)-(3, 3), covers it.
        EXPECT_NE(0u, canvas.At(1, 1) >> 24) << "painted";
    }
}

TEST(GifDraw, PlayCountOneShowsEachFrameOnceThenRestsOnTheFirst)
{
    CComPtr<IFqGifDraw> gif = NewGif(FourFrames());
    gif->put_playCount(1);
    CFqGifDraw &impl = Impl(gif);
    WindowCanvas target;
    ASSERT_EQ(S_OK, gif->Draw(target.canvas, RectArg(0, 0, 4, 4))); // gives the object its window
    std::vector<int> shown = {impl.GetFrameIndex()};
    // The test supplies its own clock instead of sleeping. Starting 1000 ms ahead puts the first
    // step past frame 0's delay, and 200 ms a step exceeds the longest delay of 150 ms, so each
    // call is due.
    DWORD now = GetTickCount() + 1000;
    for (int i = 0; i < 6; ++i) {
        now += 200;
        impl.StepAt(now);
        // Each change adds a quarter to the played count. After four changes it is exactly 1,
        // which does not stop the animation yet, so frame 1 comes up a second time before the rest
        // on frame 0.
        shown.push_back(impl.GetFrameIndex());
    }
    // played reaches 1.25 after the fifth change; the next step stops on frame 0.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 0, 1, 0}), shown);
    // Starting from -1 shows that the getter wrote the value; the zero means the count was reset
    // when playing ended.
    double played = -1;
    gif->GetPlayedCount(&played);
    EXPECT_EQ(0.0, played);
}

TEST(GifDraw, OnlyAPlayingAnimationHoldsATimer)
{
    // The timer count belongs to the whole process, so it is read before the object exists and the
    // later checks are relative to it.
    const int base = JvTimer::GetTimerCount();
    CComPtr<IFqGifDraw> gif = NewGif(FourFrames());
    int n = 0;
    gif->GetFrameCount(&n); // realised: a new object plays without Play
    EXPECT_EQ(base + 1, JvTimer::GetTimerCount());
    // Pausing gives the timer back instead of leaving it to tick without effect; Play must then
    // take a new one.
    gif->Pause();
    EXPECT_EQ(base, JvTimer::GetTimerCount());
    gif->Play();
    EXPECT_EQ(base + 1, JvTimer::GetTimerCount());
    gif->Stop();
    EXPECT_EQ(base, JvTimer::GetTimerCount());

    CComPtr<IFqGifDraw> still = NewGif(WriteAnimatedGif(L"single.gif", 2, 2, {kRed}, {}));
    still->Play();
    EXPECT_EQ(base, JvTimer::GetTimerCount()) << "one frame: nothing to play";
    {
        // The inner scope drops the last reference while the animation is still playing, with no
        // Stop before it.
        CComPtr<IFqGifDraw> dropped = NewGif(FourFrames());
        dropped->Play();
        EXPECT_EQ(base + 1, JvTimer::GetTimerCount());
    }
    EXPECT_EQ(base, JvTimer::GetTimerCount()) << "destruction erases the timer";
}

TEST(GifDraw, StepsWaitForTheFrameDelayAndForAWindow)
{
    CComPtr<IFqGifDraw> gif = NewGif(FourFrames());
    CFqGifDraw &impl = Impl(gif);
    int count = 0;
    gif->GetFrameCount(&count);
    // Five seconds ahead, the delay of frame 0 has long run out, so the missing window is what
    // holds the step back.
    impl.StepAt(GetTickCount() + 5000);
    EXPECT_EQ(0, impl.GetFrameIndex()) << "never painted into a window";

    WindowCanvas target;
    gif->Draw(target.canvas, RectArg(0, 0, 4, 4));
    // The step below makes this moment the start of frame 1, and the next two steps are measured
    // from it.
    DWORD now = GetTickCount() + 5000;
    impl.StepAt(now);
    ASSERT_EQ(1, impl.GetFrameIndex());
    // Frame 1 stores 9, or 90 ms. At 99 ms it would already have changed if the delay were not
    // raised to 100.
    impl.StepAt(now + 99);
    EXPECT_EQ(1, impl.GetFrameIndex()) << "frame 1 shows for 100 ms";
    impl.StepAt(now + 100);
    EXPECT_EQ(2, impl.GetFrameIndex());
    gif->Stop();
    EXPECT_EQ(0, impl.GetFrameIndex());
}

TEST(GifDraw, EqualDescriptionsShareOneDecodeAndTheCacheFlagDecidesWhatIsKept)
{
    std::wstring file = WriteAnimatedGif(L"shared.gif", 2, 2, {kRed, kGreen}, {10, 10});
    CJvStringW key;
    // This must match the key the cache builds, character for character. The cache flag has no
    // part in it, since the same key serves both rounds of the loop.
    key.Format(L"Igg:%s,%d", file.c_str(), 0);
    // FALSE comes first: its entry is gone at the end of the round, so the TRUE round decodes
    // afresh. In the other order the second round could meet the entry kept by the first.
    for (BOOL cache : {FALSE, TRUE}) {
        {
            CComPtr<IFqGifDraw> a = NewGif(file), b = NewGif(file);
            a->put_cache(cache);
            b->put_cache(cache);
            int n = 0;
            a->GetFrameCount(&n);
            b->GetFrameCount(&n);
            // The entry pointer is borrowed and is used only while a and b are still holding it.
            CFqCacheEntry *entry = FqGifImageCache().Find(key);
            ASSERT_TRUE(entry);
            EXPECT_EQ(2, entry->GetRefCount()) << "one entry for both";
            a->Stop();
            b->Stop();
        }
        if (cache) {
            EXPECT_TRUE(FqGifImageCache().IsReleased(key)) << "cache = 1 waits on the released list";
        } else {
            EXPECT_FALSE(FqGifImageCache().Find(key)) << "cache = 0 is freed with its last holder";
        }
    }
}

TEST(GifDraw, GreyAndColorizeMakeTheirOwnEntriesAndAColorizeChangeDecodesAnew)
{
    std::wstring file = WriteAnimatedGif(L"tinted.gif", 2, 2, {kRed}, {10});
    CComPtr<IFqGifDraw> gray = NewGif(file);
    gray->put_gray(TRUE);
    TestCanvas canvas(2, 2);
    gray->Draw(canvas.Handle(), RectArg(0, 0, 2, 2));
    DWORD pixel = canvas.At(0, 0);
    // The source is pure red, so without the grey conversion this would compare 0xFF with 0x00.
    EXPECT_EQ((pixel >> 16) & 0xFF, pixel & 0xFF) << "grey: red equals blue";

    CComPtr<IFqGifDraw> tinted = NewGif(file);
    tinted->put_colorize(TRUE);
    int n = 0;
    tinted->GetFrameCount(&n);
    // A separate description with the same path and flag yields the key under which the object's
    // entry is stored. It is not altered between the two BuildKey calls, so the difference in keys
    // comes from the global colorize values.
    CFqCachedGifImage desc;
    desc.SetPath(file.c_str());
    desc.SetColorize(TRUE);
    const CJvStringW before = desc.BuildKey();
    ASSERT_TRUE(FqGifImageCache().Find(before));
    Util::Fq::SetColorizeInfo(0.5, 0, 0);
    Impl(tinted).OnColorizeChanged();
    // Asking for the count makes the object take up an entry for the new values.
    tinted->GetFrameCount(&n);
    const CJvStringW after = desc.BuildKey();
    EXPECT_FALSE(before == after);
    EXPECT_TRUE(FqGifImageCache().Find(after)) << "decoded anew under the new key";
    EXPECT_FALSE(FqGifImageCache().Find(before)) << "the old entry was let go";
    // The colorize values are global, so they are put back for the tests that follow.
    Util::Fq::SetColorizeInfo(0, 0, 0);
}

TEST(GifDraw, ANewFileRestartsAtFrameZeroEvenWhenItIsTheSame)
{
    CComPtr<IFqGifDraw> gif = NewGif(FourFrames());
    WindowCanvas target;
    gif->Draw(target.canvas, RectArg(0, 0, 4, 4));
    Impl(gif).StepAt(GetTickCount() + 5000);
    ASSERT_EQ(1, Impl(gif).GetFrameIndex());
    // The path is equal but the string is a new one. Setting it must rewind to frame 0 even though
    // the decoded image does not change.
    BSTR same = SysAllocString(FourFrames().c_str());
    gif->put_file(same);
    SysFreeString(same);
    EXPECT_EQ(0, Impl(gif).GetFrameIndex());
    gif->Stop();
}

TEST(GifDraw, MissingOrDamagedFilesPaintNothingAndReportNoFrames)
{
    std::wstring damaged = FixtureDir() + L"\\damaged.gif";
    {
        HANDLE h = CreateFileW(damaged.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        const char bytes[] = "GIF89a\x10\x00\x10\x00\xF7\x00\x00";
        DWORD done = 0;
        // The length comes from sizeof less the closing null, since strlen would stop at the first
        // zero byte inside the data.
        WriteFile(h, bytes, sizeof(bytes) - 1, &done, nullptr);
        CloseHandle(h);
    }
    for (const std::wstring &file : {FixtureDir() + L"\\absent.gif", damaged}) {
        CComPtr<IFqGifDraw> gif = NewGif(file);
        int count = -1;
        // A path that fails to decode still gets an entry, hence S_OK with a count of zero. The
        // object without any path, further down, answers S_FALSE instead.
        EXPECT_EQ(S_OK, gif->GetFrameCount(&count)) << "an entry without frames";
        EXPECT_EQ(0, count);
        SIZE size = Measure(gif);
        EXPECT_EQ(-7, size.cx) << "CalcSize leaves its output alone";
        TestCanvas canvas(4, 4);
        EXPECT_EQ(S_OK, gif->Draw(canvas.Handle(), RectArg(0, 0, 4, 4)));
        EXPECT_EQ(0u, canvas.At(1, 1));
        // Draw treats a missing image as nothing to do, whereas Reload reports it.
        EXPECT_EQ(E_FAIL, gif->Reload());
    }
    CComPtr<IFqGifDraw> none = NewGif();
    int count = -1;
    EXPECT_EQ(S_FALSE, none->GetFrameCount(&count)) << "no file: no entry";
    EXPECT_EQ(0, count);
    CComPtr<IFqCalcSizeSupporter> measure;
    measure.QueryFrom(none);
    EXPECT_EQ(E_FAIL, measure->CalcSize(0, 0, nullptr));
}

TEST(GifDraw, MarkupAttributes)
{
    CComPtr<IJvData> node = NewNode();
    std::wstring file = FourFrames();
    node->PutString(L"file", file.c_str());
    node->PutBOOL(L"gray", TRUE);
    node->PutBOOL(L"cache", TRUE);
    node->PutBOOL(L"play", FALSE);
    CComPtr<IFqGifDraw> gif = NewGif();
    // The object was created without a file, so the path read back below can only have come from
    // the node.
    ASSERT_EQ(S_OK, Impl(gif).ParseAttributes(node));
    BSTR value = nullptr;
    gif->get_file(&value);
    EXPECT_EQ(file, std::wstring(value));
    SysFreeString(value);
    BOOL flag = FALSE;
    gif->get_gray(&flag);
    EXPECT_TRUE(flag);
    gif->get_cache(&flag);
    EXPECT_TRUE(flag);
    // Read before GetFrameCount, because that call realises the image and would start the timer of
    // an object that plays.
    const int base = JvTimer::GetTimerCount();
    int n = 0;
    gif->GetFrameCount(&n);
    EXPECT_EQ(4, n);
    EXPECT_EQ(base, JvTimer::GetTimerCount()) << "play = 0 holds frame 0: no timer";
    // A null node is answered with S_FALSE, which is still a success code.
    EXPECT_EQ(S_FALSE, Impl(gif).ParseAttributes(nullptr));
}

TEST(GifDraw, HostileFilesAreRefusedOrClampedWithoutHarm)
{
    // A 1x1 GIF, then damaged copies of it.
    const std::string good("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                           ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                           35);
    std::string huge = good;
    huge[6] = huge[7] = huge[8] = huge[9] = '\xff'; // a 65535 x 65535 logical screen
    std::string palette = good;
    palette[10] = '\x87'; // 256 palette entries announced, 2 present
    // The frame limits allow for a choice of the decoder: with the short palette it may refuse the
    // file or show one frame. In the other cases both limits are equal.
    struct {
        const char *name;
        std::string bytes;
        int minFrames, maxFrames;
    } cases[] = {
        {"good.gif", good, 1, 1},
        {"huge-screen.gif", huge, 0, 0},
        {"truncated.gif", good.substr(0, 24), 0, 0},
        {"bad-palette.gif", palette, 0, 1},
        {"header-only.gif", good.substr(0, 6), 0, 0},
    };
    for (auto &c : cases) {
        std::wstring path = FixtureDir() + L"\\" + std::wstring(c.name, c.name + strlen(c.name));
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        // The size is taken from the string object, as the data contains zero bytes.
        WriteFile(h, c.bytes.data(), static_cast<DWORD>(c.bytes.size()), &done, nullptr);
        CloseHandle(h);
        CComPtr<IFqGifDraw> gif = NewGif(path);
        int count = -1;
        EXPECT_EQ(S_OK, gif->GetFrameCount(&count)) << c.name;
        EXPECT_LE(count, c.maxFrames) << c.name;
        EXPECT_GE(count, c.minFrames) << c.name;
        TestCanvas canvas(4, 4);
        EXPECT_EQ(S_OK, gif->Draw(canvas.Handle(), RectArg(0, 0, 4, 4))) << c.name;
    }
    // Whatever these files left behind, the released list must stay within its capacity.
    EXPECT_LE(FqGifImageCache().GetReleasedCount(), FqGifImageCache().GetCapacity());
}
