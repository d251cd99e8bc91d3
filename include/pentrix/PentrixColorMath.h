// Colour maths shared by Pentrix and the image classes, so that a colour, a texture and a decoded
// image colorized or greyed with the same arguments come out the same.
// Header-only and allocation-free.
#pragma once

#include <windows.h>
#include <math.h>

namespace pxcolor {

// Exact rounding of x / 255 for 0 <= x <= 65535.
inline unsigned Div255(unsigned x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Grey level of a colour (BT.601 weights in 8-bit fixed point; 255, 255, 255 stays 255).
inline BYTE Luma(unsigned r, unsigned g, unsigned b) {
    return (BYTE)((r * 77 + g * 150 + b * 29 + 128) >> 8);
}

struct Hsl {
    double h;  // 0 <= h < 1: a full turn
    double s;  // 0..1
    double l;  // 0..1
};

inline Hsl RgbToHsl(unsigned r8, unsigned g8, unsigned b8) {
    double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
    double mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    double mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    Hsl o;
    o.l = (mx + mn) / 2;
    double d = mx - mn;
    if (d <= 0) {
        o.h = 0;
        o.s = 0;
        return o;
    }
    o.s = o.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    double h;
    if (mx == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    o.h = h / 6;
    if (o.h >= 1) o.h -= 1;
    return o;
}

inline double HueToChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

inline BYTE ToByte(double v) {
    int i = (int)(v * 255 + 0.5);
    return (BYTE)(i < 0 ? 0 : i > 255 ? 255 : i);
}

inline void HslToRgb(const Hsl& c, BYTE* r, BYTE* g, BYTE* b) {
    if (c.s <= 0) {
        *r = *g = *b = ToByte(c.l);
        return;
    }
    double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
    double p = 2 * c.l - q;
    *r = ToByte(HueToChannel(p, q, c.h + 1.0 / 3));
    *g = ToByte(HueToChannel(p, q, c.h));
    *b = ToByte(HueToChannel(p, q, c.h - 1.0 / 3));
}

inline bool IsIdentity(double hue, double saturation, double lightness) {
    return hue == 0 && saturation == 0 && lightness == 0;
}

inline double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Shifts a straight (not premultiplied) colour: hue by hue/2 of a turn, saturation and lightness by
// the given amounts, clamped to 0..1.
inline void Colorize(BYTE* r, BYTE* g, BYTE* b, double hue, double saturation, double lightness) {
    if (IsIdentity(hue, saturation, lightness)) return;
    Hsl c = RgbToHsl(*r, *g, *b);
    c.h += hue * 0.5;
    c.h -= floor(c.h);
    c.s = Clamp01(c.s + saturation);
    c.l = Clamp01(c.l + lightness);
    HslToRgb(c, r, g, b);
}

// 0xAARRGGBB, alpha kept.
inline DWORD ColorizeArgb(DWORD argb, double hue, double saturation, double lightness) {
    if (IsIdentity(hue, saturation, lightness)) return argb;
    BYTE r = (BYTE)(argb >> 16), g = (BYTE)(argb >> 8), b = (BYTE)argb;
    Colorize(&r, &g, &b, hue, saturation, lightness);
    return (argb & 0xFF000000u) | ((DWORD)r << 16) | ((DWORD)g << 8) | b;
}

// Premultiplied 0xAARRGGBB: the colour is shifted as its straight value and premultiplied again.
// Fully transparent pixels stay as they are; opaque ones are exact.
inline DWORD ColorizePremultiplied(DWORD p, double hue, double saturation, double lightness) {
    unsigned a = p >> 24;
    if (a == 0 || IsIdentity(hue, saturation, lightness)) return p;
    if (a == 255) return ColorizeArgb(p, hue, saturation, lightness);
    unsigned r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    BYTE sr = (BYTE)(r >= a ? 255 : (r * 255 + a / 2) / a);
    BYTE sg = (BYTE)(g >= a ? 255 : (g * 255 + a / 2) / a);
    BYTE sb = (BYTE)(b >= a ? 255 : (b * 255 + a / 2) / a);
    Colorize(&sr, &sg, &sb, hue, saturation, lightness);
    return (a << 24) | (Div255(sr * a) << 16) | (Div255(sg * a) << 8) | Div255(sb * a);
}

}  // namespace pxcolor
