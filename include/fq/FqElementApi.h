// Turning metadata or a markup name into a live element tree, the service getters these need, and the
// element diagnostics.
//
// The metadata forms push a fresh element environment for the calling thread, attach the new tree to
// the parent (the metadata node carries it as "parent" while the tree is built, and the parent stays
// locked meanwhile) and hand the building to the metadata explain service; its result is theirs. The
// xtml forms fetch the metadata of a markup name from the core's xtml manager first (E_FAIL when it
// gives none). The forms with an IJvCore take the core's name (the platform core for null).
#pragma once

#include <windows.h>

#include "fq/FqApi.h"
#include "FqElement.h"
#include "FqMarkupServices.h"
#include "FqRuntime.h"

struct IJvCore;

namespace Util {
namespace Fq {

FQ_API HRESULT RawCreateFqElementByMetadata(IJvData *metadata, IFqElement **element, IFqElement *parent,
                                            LPCWSTR coreName);
FQ_API HRESULT RawInitFqElementByMetadata(IJvData *metadata, IFqElement *element, IFqElement *parent,
                                          LPCWSTR coreName);
FQ_API HRESULT RawCreateFqElementByXtml(LPCWSTR markupName, IFqElement **element, IFqElement *parent,
                                        LPCWSTR coreName);
FQ_API HRESULT RawInitFqElementByXtml(LPCWSTR markupName, IFqElement *element, IFqElement *parent,
                                      LPCWSTR coreName);

FQ_API HRESULT RawCreateFqElementByMetadata(IJvData *metadata, IFqElement **element, IFqElement *parent,
                                            IJvCore *core);
FQ_API HRESULT RawInitFqElementByMetadata(IJvData *metadata, IFqElement *element, IFqElement *parent,
                                          IJvCore *core);
FQ_API HRESULT RawCreateFqElementByXtml(LPCWSTR markupName, IFqElement **element, IFqElement *parent,
                                        IJvCore *core);
FQ_API HRESULT RawInitFqElementByXtml(LPCWSTR markupName, IFqElement *element, IFqElement *parent,
                                      IJvCore *core);

// A bare object by its markup class name, through the type-definition service; E_FAIL on every
// failure (always, while no such service is reachable), the out pointer untouched.
FQ_API HRESULT RawCreateFqObjectByName(LPCWSTR className, IFqElement **element);
FQ_API HRESULT RawCreateFqObjectByName(LPCWSTR className, IFqElement **element, IJvCore *core);

// TRUE when the element is not null and its IsValid succeeds with TRUE.
FQ_API BOOL IsValidFqElement(IFqElement *element);

// Writes the element's dump text to the debugger output; nothing for a null element or no text.
FQ_API void DumpFqElementInfo(IFqElement *element);

// Service getters: TRUE when the service was obtained.
FQ_API BOOL GetMetadataExplain(IFqMetadataExplain **out);
FQ_API BOOL GetTypedefMgr(IFqTypedefMgr **out);
FQ_API BOOL GetConfigAgentMgr(IFqConfigAgentMgr **out);

// Registers (add) or unregisters a message of a child window for reflection: its parent framework
// window sends it back to the child as its OCM_ twin. E_FAIL for a null or dead window, a message that
// cannot be reflected, a duplicate add or a missing remove.
FQ_API HRESULT ModifyReflect(HWND child, UINT message, BOOL add);

// Marks (keep TRUE) or unmarks (FALSE) an element held by an owner that lives until Fq stops (a
// core-bound service), so that counts of what a window left alive leave it out. Holds are counted per
// element (by its COM identity); the holder keeps its reference while the mark stands and unmarks it
// before letting go. An unmark without a mark and a null element change nothing.
FQ_API void KeepElementForProcess(IUnknown *element, BOOL keep);

} // namespace Fq
} // namespace Util

// Number of element implementation objects alive (elements, frames, controls, draw objects, items).
extern "C" FQ_API unsigned int GetFqElementCount();
// Number of distinct elements that process-lived owners hold (Util::Fq::KeepElementForProcess).
extern "C" FQ_API unsigned int GetFqKeptElementCount();
