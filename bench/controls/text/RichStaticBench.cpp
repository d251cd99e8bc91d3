// 1,000 rich statics (a one-line text with one link each) and 1,000 markup rich statics (the same text,
// the link as a <link> item) laid out and painted into a canvas, against DrawTextW drawing the same
// texts into the same canvas in the same run. Steps: the first layout and paint of fresh controls (for
// the markup rich static with its content parsed), and a repaint of the same controls. Each figure is
// the median of 5 runs; printed as microseconds per control and as the ratio to DrawTextW, with the
// layouts counted (a repaint lays out nothing).
#include <windows.h>

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "atl/ComPtr.h"
#include "controls/text/rich/CFqRichStatic.h"
#include "controls/text/rich/CFqRichStaticEx.h"
#include "elements/frames/CFqFrame.h"
#include "fq/FqFrameMsg.h"
#include "fq/FqObjectApi.h"
#include "jv/JvString.h"
#include "jv/JvXml.h"
#include "pentrix/Pentrix.h"
#include "BenchTiming.h"
#include "FqFontString.h"
#include "FqRichStatic.h"

namespace {

// Times one pair of closures per step through Median: the first sets up untimed, the second is
// timed. The main function builds a batch of controls, then measures, paints and repaints it, all
// through one Controls object that holds the current batch. Within a batch the order is Make, then
// SetContents for the markup kind, then MeasureAll or PaintAll. Step figures come from separate
// batches, so the layout and first paint need not add up exactly to the combined figure.
const int kControls = 1000;
const int kRuns = 5;
const int kWidth = 360, kHeight = 20;
// Applies to the DrawTextW reference alone. DT_END_ELLIPSIS without DT_MODIFYSTRING leaves the
// string untouched, so const texts can be passed.
const UINT kFormat = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

// Both forms show the same words; for i = 7 they read "Item 7: read the terms of use and the
// privacy notice". Only the link element around "terms" differs.
std::wstring Text(int i, bool markup)
{
    const std::wstring link = markup ? L"<link>terms</link>" : L"terms";
    return L"Item " + std::to_wstring(i) + L": read the " + link + L" of use and the privacy notice";
}

template <class I> atl::CComPtr<I> New(REFIID key)
{
    atl::CComPtr<I> object;
    Util::Fq::CreateObject(key, object);
    return object;
}

// Calls the control's own handler directly, with no dispatch through a frame tree in the figure.
// The flag ex must match the real class of impl, because static_cast checks nothing at run time.
void Paint(CFqFrame *impl, IFqFrame *self, HPCANVAS canvas, bool ex)
{
    tagPaintArg paint;
    FqInitFrameMsg(&paint, FQMSG_PAINT);
    paint.hCanvas = reinterpret_cast<HANDLE>(canvas);
    // Each control paints over the same rectangle at the origin, which is why a canvas of one
    // control's size is enough.
    paint.rcPaint = RECT{0, 0, kWidth, kHeight};
    BOOL handled = FALSE, route = TRUE;
    LRESULT result = 0;
    tagBaseArg *record = reinterpret_cast<tagBaseArg *>(&paint);
    if (ex)
        static_cast<CFqRichStaticEx *>(impl)->HandleFrameMsg(self, record, &handled, &result, &route);
    else
        static_cast<CFqRichStatic *>(impl)->HandleFrameMsg(self, record, &handled, &result, &route);
}

struct Controls {
    std::vector<atl::CComPtr<IFqFrame>> frames;
    // Raw pointers, index for index with frames. The references in frames keep the controls alive,
    // so both vectors are filled and cleared together.
    std::vector<CFqFrame *> impls;
    bool ex = false;

    // Replaces the batch with fresh controls of one kind. A markup control gets only its size
    // here; its content waits for SetContents, so that parsing falls into the timed part, while a
    // plain control's text and link are set untimed.
    void Make(bool markup)
    {
        ex = markup;
        Free();
        for (int i = 0; i < kControls; ++i) {
            atl::CComPtr<IFqFrame> frame;
            if (markup) {
                atl::CComPtr<IFqRichStaticEx> control = New<IFqRichStaticEx>(IID_IFqRichStaticEx);
                control->put_size(SIZE{kWidth, kHeight});
                frame = atl::CComQIPtr<IFqFrame>(control);
            } else {
                atl::CComPtr<IFqRichStatic> control = New<IFqRichStatic>(IID_IFqRichStatic);
                control->put_size(SIZE{kWidth, kHeight});
                control->put_text(CJvBSTR(Text(i, false).c_str()));
                // The same word that Text wraps for the markup kind, so both kinds carry one link.
                control->AddLinkText(CJvBSTR(L"terms"), TRUE);
                frame = atl::CComQIPtr<IFqFrame>(control);
            }
            frames.push_back(frame);
            impls.push_back(FqFrameImpl(frame));
        }
    }
    void SetContents()
    {
        // Called only after Make(true), since plain controls take no markup content. The string
        // and its BSTR are built in this loop, so their cost is part of the markup figures.
        for (int i = 0; i < kControls; ++i)
            atl::CComQIPtr<IFqRichStaticEx>(frames[i])->put_content(CJvBSTR(Text(i, true).c_str()));
    }
    // The layout alone, as an auto-sizing parent's measure makes it.
    void MeasureAll()
    {
        // The sizes are thrown away; the call is made for the layout work, which a later PaintAll
        // then does not have to time.
        for (CFqFrame *impl : impls) {
            SIZE size = {0, 0};
            if (ex)
                static_cast<CFqRichStaticEx *>(impl)->CalcSize(kWidth, kHeight, &size);
            else
                static_cast<CFqRichStatic *>(impl)->CalcSize(kWidth, kHeight, &size);
        }
    }
    void PaintAll(HPCANVAS canvas)
    {
        for (int i = 0; i < kControls; ++i)
            Paint(impls[i], frames[i], canvas, ex);
    }
    // Sums over the batch that exists now; layouts of batches already freed are not in it. The
    // markup class answers for itself, the plain one through its Layout object.
    int Layouts() const
    {
        int n = 0;
        for (CFqFrame *impl : impls)
            n += ex ? static_cast<CFqRichStaticEx *>(impl)->GetLayoutCount()
                    : static_cast<CFqRichStatic *>(impl)->Layout().GetLayoutCount();
        return n;
    }
    // Uninit runs while the reference is still held, and clearing frames then drops it. The raw
    // pointers must go at the same time. On an empty batch this does nothing, as in the first
    // Make.
    void Free()
    {
        for (auto &frame : frames)
            frame->Uninit();
        frames.clear();
        impls.clear();
    }
};

// Microseconds per control, median of kRuns; prepare runs untimed before each run.
double Median(const std::function<void()> &prepare, const std::function<void()> &timed)
{
    std::vector<double> runs;
    for (int r = 0; r < kRuns; ++r) {
        prepare();
        const double start = BenchNow();
        timed();
        // GDI batches drawing calls per thread; without the flush, queued work could run after the
        // clock is read.
        GdiFlush();
        // Seconds to microseconds per control: a run of 0.012 s over 1,000 controls gives 12.
        runs.push_back((BenchNow() - start) * 1e6 / kControls);
    }
    return BenchMedian(runs);
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HPCANVAS canvas = CreateCanvas(kWidth, kHeight, 0);
    HDC dc = GetCanvasHandle(canvas);
    atl::CComPtr<IFqFontString> probe = New<IFqFontString>(IID_IFqFontString);
    atl::CComPtr<IFqFont> font;
    // The reference draws with the font a new font string reports, not with whatever the canvas DC
    // has selected.
    probe->get_font(&font);
    HFONT hfont = nullptr;
    font->GetHFont(&hfont);

    // Built once beforehand, so the reference times drawing and not string building.
    std::vector<std::wstring> texts;
    for (int i = 0; i < kControls; ++i)
        texts.push_back(Text(i, false));
    auto drawText = [&] {
        HGDIOBJ old = SelectObject(dc, hfont);
        SetBkMode(dc, TRANSPARENT);
        for (const std::wstring &text : texts) {
            RECT r = {0, 0, kWidth, kHeight};
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, kFormat);
        }
        SelectObject(dc, old);
    };

    Controls controls;
    printf("%d controls %dx%d, median of %d runs, microseconds per control\n", kControls, kWidth, kHeight, kRuns);
    printf("%-34s %10s %10s %8s\n", "step", "control", "DrawTextW", "ratio");
    for (bool markup : {false, true}) {
        const char *name = markup ? "markup rich static" : "rich static";
        const double reference = Median([] {}, drawText);
        const double first = Median([&] { controls.Make(markup); },
                                    [&] {
                                        if (markup)
                                            controls.SetContents();
                                        controls.PaintAll(canvas);
                                    });
        // Counts the batch of the last run only, because each Make discards the one before: one
        // layout per control would give 1,000, not 5,000.
        const int laidOut = controls.Layouts();
        double layoutOnly = 0, firstPaint = 0;
        if (!markup) {
            layoutOnly = Median([&] { controls.Make(false); }, [&] { controls.MeasureAll(); });
            firstPaint = Median([&] { controls.Make(false); controls.MeasureAll(); }, [&] { controls.PaintAll(canvas); });
        } else {
            // The content is parsed when it is set, its rows laid out when first measured.
            layoutOnly = Median([&] { controls.Make(true); }, [&] {
                controls.SetContents();
                controls.MeasureAll();
            });
            // Parsing and layout move to the untimed half, leaving the paint alone. The last batch
            // stays in place, already painted, for the repaint step below.
            firstPaint = Median([&] { controls.Make(true); controls.SetContents(); controls.MeasureAll(); },
                                [&] { controls.PaintAll(canvas); });
        }
        // The counters already include the first layouts, so the repaints are judged by the
        // difference from this value.
        const int beforeRepaints = controls.Layouts();
        const double again = Median([] {}, [&] { controls.PaintAll(canvas); });
        const int repaintLayouts = controls.Layouts() - beforeRepaints;
        char label[64];
        snprintf(label, sizeof(label), "%s: first layout + paint", name);
        printf("%-34s %10.1f %10.1f %8.2f\n", label, first, reference, first / reference);
        printf("%-34s %10.1f %10.1f %8.2f\n", markup ? "   of which content and layout" : "   of which the layout",
               layoutOnly, reference, layoutOnly / reference);
        printf("%-34s %10.1f %10.1f %8.2f\n", "   and the first paint", firstPaint, reference, firstPaint / reference);
        if (markup) {
            // What the platform's XML loader alone takes for the same documents.
            const double parse = Median([] {}, [&] {
                for (int i = 0; i < kControls; ++i) {
                    const std::wstring document = L"<RS xml:space=\"preserve\">" + Text(i, true) + L"</RS>";
                    // Narrowing character by character works only because the text is plain ASCII;
                    // other characters would need a real conversion to UTF-8.
                    const std::string bytes(document.begin(), document.end());
                    atl::CComPtr<IXMLDOMDocument> xml;
                    Util::FS::LoadXmlFromMemory(bytes.data(), static_cast<DWORD>(bytes.size()), &xml);
                }
            });
            printf("%-34s %10.1f %10.1f %8.2f\n", "   (the XML loader alone)", parse, reference, parse / reference);
        }
        snprintf(label, sizeof(label), "%s: repaint", name);
        printf("%-34s %10.1f %10.1f %8.2f\n", label, again, reference, again / reference);
        printf("   layouts: %d while %d controls were made and first painted, %d during %d repaints\n", laidOut,
               kControls, repaintLayouts, kRuns * kControls);
        // Releases the controls while the canvas and COM are still there, and before the next kind
        // starts its reference run.
        controls.Free();
    }
    DeleteCanvas(canvas);
    CoUninitialize();
    return 0;
}
