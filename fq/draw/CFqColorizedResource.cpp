/*
 * Turns the colorize settings into key text, reading both triples afresh on each call, so a key
 * built after a change differs from earlier ones.
 */
#include "CFqColorizedResource.h"

#include "fq/FqSkinApi.h"

CFqColorizedResource::CFqColorizedResource() : m_colorize(0), m_skin(0) {}

CJvStringW CFqColorizedResource::BuildColorizeKey() const
{
    CJvStringW suffix;
    if (!m_colorize)
        return suffix;
    double h = 0, s = 0, l = 0, skinH = 0, skinS = 0, skinL = 0;
    Util::Fq::GetColorizeInfo(h, s, l);
    Util::Fq::GetSkinColorizeInfo(skinH, skinS, skinL);
    suffix.Format(L"%f%f%f%f%f%f", h, s, l, skinH, skinS, skinL);
    return suffix;
}
