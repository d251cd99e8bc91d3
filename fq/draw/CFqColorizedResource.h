// The common head of the descriptions whose resource follows the colorize settings (pen, GIF image,
// texture): the colorize and skin flags, and the key suffix that gives a colorized resource its own
// entry for every pair of colorize triples.
#pragma once

#include <windows.h>

#include "jv/JvString.h"

class CFqColorizedResource {
public:
    CFqColorizedResource();

    // Empty when colorize is clear; else the user triple and then the skin triple, "%f" each.
    CJvStringW BuildColorizeKey() const;

    void SetColorize(BOOL value) { m_colorize = value ? 1 : 0; }
    BOOL GetColorize() const { return m_colorize ? TRUE : FALSE; }
    // Set: the resource already belongs to the skin; only the user triple shifts it.
    void SetSkin(BOOL value) { m_skin = value ? 1 : 0; }
    BOOL GetSkin() const { return m_skin ? TRUE : FALSE; }

protected:
    BYTE m_colorize;
    BYTE m_skin;
};
