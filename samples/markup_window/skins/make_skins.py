#!/usr/bin/env python3
"""Draws the sample window's two skins: their images (PNG) and their configuration files.

    python3 samples/markup_window/skins/make_skins.py

writes blue/ and green/ beside this script. Both skins have the same parts, drawn from one palette:
green's colours are blue's turned by the hue between the two skins' base colours, so a switch
between them changes the colour and nothing else. The outputs are committed; run this again after
changing it. Python standard library only (a small PNG writer over zlib).
"""
import colorsys
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The two skins: folder, name, base colour (the skin's "colorinfo"). blue's colour is the sample's base
# colour (platform.xml), so it gives no colour shift; green's turns the rest of the window by the hue
# between the two.
SKINS = [("blue", "Harbour blue", 0x2B5797), ("green", "Meadow green", 0x2B9757)]
BASE = SKINS[0][2]


# ---- pixels and PNG

class Image:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.rows = [[fill] * width for _ in range(height)]

    def put(self, x, y, rgba):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = rgba

    def rect(self, x0, y0, x1, y1, rgba):
        for y in range(max(y0, 0), min(y1, self.height)):
            for x in range(max(x0, 0), min(x1, self.width)):
                self.rows[y][x] = rgba

    def save(self, path):
        raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row) for row in self.rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)  # 8-bit RGBA
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                      chunk(b"IEND", b""))


def rgb(value, alpha=255):
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, alpha)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def gradient(image, x0, y0, x1, y1, top, bottom):
    span = max(y1 - y0 - 1, 1)
    for y in range(y0, y1):
        image.rect(x0, y, x1, y + 1, mix(top, bottom, (y - y0) / span))


def frame(image, x0, y0, x1, y1, rgba, rounded=True):
    """A one-pixel outline; rounded leaves the four corner pixels out."""
    for x in range(x0 + (1 if rounded else 0), x1 - (1 if rounded else 0)):
        image.put(x, y0, rgba)
        image.put(x, y1 - 1, rgba)
    for y in range(y0 + (1 if rounded else 0), y1 - (1 if rounded else 0)):
        image.put(x0, y, rgba)
        image.put(x1 - 1, y, rgba)


# ---- the palette, turned for the other skin

def turn(value, hue):
    r, g, b = ((value >> 16) & 0xFF) / 255, ((value >> 8) & 0xFF) / 255, (value & 0xFF) / 255
    h, l, s = colorsys.rgb_to_hls(r, g, b)
    r, g, b = colorsys.hls_to_rgb((h + hue) % 1.0, l, s)
    return (round(r * 255) << 16) | (round(g * 255) << 8) | round(b * 255)


def hue_of(value):
    return colorsys.rgb_to_hls(((value >> 16) & 0xFF) / 255, ((value >> 8) & 0xFF) / 255, (value & 0xFF) / 255)[0]


# The blue skin's colours; greys and the close button's red do not turn.
PALETTE = {
    "captionTop": 0x4A7FC4, "captionBottom": 0x2A5291, "captionLine": 0x7FA8DE, "edge": 0x142C4E,
    "body": 0x1B3A66,
    "faceTop": 0xF7FAFE, "faceBottom": 0xD6E2F2, "faceEdge": 0x6F8FBD,
    "hotTop": 0xFFFFFF, "hotBottom": 0xA8CAF5, "hotEdge": 0x2E6BC9,
    "downTop": 0x9DB8DE, "downBottom": 0xC9DAF0, "downEdge": 0x2D5590,
    "sysHot": 0x5C8FD6, "sysDown": 0x1D3F73,
    "track": 0xC9D6E8, "trackEdge": 0xAFC1DA, "thumbTop": 0x8FB0DD, "thumbBottom": 0x5F88C4,
    "thumbHotTop": 0xA9C6EE, "thumbHotBottom": 0x77A0DA, "thumbDownTop": 0x4E78B4, "thumbDownBottom": 0x3B639F,
    "thumbEdge": 0x35588C, "arrow": 0x2A4B7C,
    "boxBand": 0xDCE6F3, "boxBandLine": 0xA9BEDB, "boxClient": 0xF5F8FC,
    "text": 0x10243F,
}
FIXED = {"closeHot": 0xD9403A, "closeDown": 0x9E2420, "glyph": 0xFFFFFF,
         "offTop": 0xEEEEEE, "offBottom": 0xDADADA, "offEdge": 0xA8A8A8, "offText": 0x8C8C8C}


def palette_for(colour):
    hue = hue_of(colour) - hue_of(BASE)
    colours = {name: turn(value, hue) for name, value in PALETTE.items()}
    colours.update(FIXED)
    return colours


# ---- the parts

BUTTON = (16, 16)        # nine-grid face of push buttons, 4-pixel corners
SYSBUTTON = (28, 20)     # the caption's system buttons: their image is their size
BAR = 15                 # the scroll bar's width and arrow height


def button_face(c, top, bottom, edge):
    image = Image(*BUTTON)
    gradient(image, 1, 1, BUTTON[0] - 1, BUTTON[1] - 1, rgb(c[top]), rgb(c[bottom]))
    frame(image, 0, 0, BUTTON[0], BUTTON[1], rgb(c[edge]))
    return image


def glyph(image, kind, colour):
    w, h = image.width, image.height
    cx, cy = w // 2, h // 2
    if kind == "min":
        image.rect(cx - 4, cy + 2, cx + 5, cy + 4, colour)
    elif kind == "max":
        frame(image, cx - 5, cy - 4, cx + 5, cy + 5, colour, rounded=False)
        image.rect(cx - 5, cy - 3, cx + 5, cy - 2, colour)
    else:
        for i in range(-4, 5):
            for t in (0, 1):
                image.put(cx + i + t, cy + i, colour)
                image.put(cx - i + t, cy + i, colour)


def sys_button(c, kind, state):
    image = Image(*SYSBUTTON)
    fill = None
    if state == "hot":
        fill = c["closeHot"] if kind == "close" else c["sysHot"]
    elif state == "pressed":
        fill = c["closeDown"] if kind == "close" else c["sysDown"]
    if fill is not None:
        image.rect(0, 0, SYSBUTTON[0], SYSBUTTON[1], rgb(fill))
    glyph(image, kind, rgb(c["glyph"]))
    return image


def window(c, height, band):
    """The window's nine-grid: a 24-pixel caption band, the body and, when band, a button row."""
    image = Image(64, height, rgb(c["body"]))
    gradient(image, 0, 0, 64, 24, rgb(c["captionTop"]), rgb(c["captionBottom"]))
    image.rect(0, 0, 64, 1, rgb(c["captionLine"]))
    if band:
        image.rect(0, height - band, 64, height, rgb(c["boxBand"]))
        image.rect(0, height - band, 64, height - band + 1, rgb(c["boxBandLine"]))
    frame(image, 0, 0, 64, height, rgb(c["edge"]), rounded=False)
    return image


def thumb(c, top, bottom):
    image = Image(BAR, 16)
    gradient(image, 2, 1, BAR - 2, 15, rgb(c[top]), rgb(c[bottom]))
    frame(image, 1, 0, BAR - 1, 16, rgb(c["thumbEdge"]))
    return image


def arrow(c, up, state):
    image = Image(BAR, BAR)
    if state != "normal":
        image.rect(1, 1, BAR - 1, BAR - 1, rgb(c["thumbHotTop"] if state == "hot" else c["thumbDownTop"]))
        frame(image, 1, 1, BAR - 1, BAR - 1, rgb(c["thumbEdge"]))
    colour = rgb(c["glyph"] if state == "pressed" else c["arrow"])
    for row in range(4):
        y = (5 + row) if up else (9 - row)
        image.rect(7 - row, y, 8 + row, y + 1, colour)
    return image


def track(c):
    image = Image(BAR, 4, rgb(c["track"]))
    image.rect(0, 0, 1, 4, rgb(c["trackEdge"]))
    return image


def info_icon(c):
    """The message box's information icon: a disc with a white "i", its edge smoothed."""
    size = 40
    image = Image(size, size)
    centre, radius = (size - 1) / 2, size / 2 - 1
    for y in range(size):
        for x in range(size):
            d = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5
            cover = max(0.0, min(1.0, radius - d + 0.5))
            if cover > 0:
                r, g, b, _ = mix(rgb(c["captionTop"]), rgb(c["captionBottom"]), y / (size - 1))
                image.put(x, y, (r, g, b, int(round(255 * cover))))
    white = rgb(c["glyph"])
    image.rect(18, 9, 22, 13, white)
    image.rect(18, 16, 22, 30, white)
    image.rect(16, 16, 18, 18, white)
    image.rect(16, 28, 24, 30, white)
    return image


def images_of(c):
    parts = {
        "window.png": window(c, 64, 0),
        "msgbox.png": window(c, 96, 34),
        "info.png": info_icon(c),
        "button_normal.png": button_face(c, "faceTop", "faceBottom", "faceEdge"),
        "button_hot.png": button_face(c, "hotTop", "hotBottom", "hotEdge"),
        "button_pressed.png": button_face(c, "downTop", "downBottom", "downEdge"),
        "button_disabled.png": button_face(c, "offTop", "offBottom", "offEdge"),
        "scroll_track.png": track(c),
        "scroll_thumb.png": thumb(c, "thumbTop", "thumbBottom"),
        "scroll_thumb_hot.png": thumb(c, "thumbHotTop", "thumbHotBottom"),
        "scroll_thumb_pressed.png": thumb(c, "thumbDownTop", "thumbDownBottom"),
    }
    for kind in ("min", "max", "close"):
        for state in ("normal", "hot", "pressed"):
            parts["sys_%s_%s.png" % (kind, state)] = sys_button(c, kind, state)
    for name, up in (("up", True), ("down", False)):
        for state in ("normal", "hot", "pressed"):
            parts["scroll_%s_%s.png" % (name, state)] = arrow(c, up, state)
    return parts


# ---- the configuration files

SKIN_CONFIG = """<?xml version="1.0" encoding="utf-8"?>
<!-- Written by make_skins.py. The sample window's skin "{name}": its colour (the colorize shift of the
     frames that do not come from the skin, against the base colour of platform.xml) and its config
     agents (configs.xml), which give the window, its system buttons, push buttons, scroll bar and the
     message box their images from images\\. -->
<skin>
  <info><name>{name}</name><author>the sample</author></info>
  <colorinfo color="{colour:06X}"/>
  <configs>
    <config file="configs.xml"/>
  </configs>
</skin>
"""


def texture(file, margins=None, mode=None):
    attributes = 'file="%%SKIN%%images\\%s"' % file
    if margins:
        attributes += ' drawMode="1" coordMode="0" internalMargins="%s"' % margins
    elif mode is not None:
        attributes += ' drawMode="%d"' % mode
    return "<Texture %s/>" % attributes


def faces(prefix, states, margins=None):
    return "".join("\n      <%sBackground>%s</%sBackground>" % (state, texture("%s_%s.png" % (prefix, file), margins), state)
                   for state, file in states)


BUTTON_MARGINS = "4,4,12,12"


def configs_of(c):
    sys_states = (("normal", "normal"), ("highlight", "hot"), ("pushed", "pressed"))
    agents = []
    agents.append("""  <!-- The window: its caption band and edge from one nine-grid (the band is the top 24 rows). -->
  <ConfigAgent name="sample.window" configType="StandardWin">
    <configProp titleTextActivateColor="#FFFFFF" titleTextInactivateColor="#D0DCEC">
      <windowBkg>%s</windowBkg>
    </configProp>
  </ConfigAgent>""" % texture("window.png", "4,24,60,60"))
    for kind in ("min", "max", "close"):
        agents.append("""  <ConfigAgent name="sample.%sButton" configType="Button">
    <configProp textHidden="true">%s
    </configProp>
  </ConfigAgent>""" % (kind, faces("sys_" + kind, sys_states)))
    push = (("normal", "normal"), ("highlight", "hot"), ("pushed", "pressed"))
    agents.append("""  <!-- Push buttons: nine-grid faces for normal, hot and pressed (the message box's buttons take
       them through the agent "button" of the sample's configs.xml). -->
  <ConfigAgent name="sample.button" configType="Button">
    <configProp animate="true" normalColor="#%06X" highlightColor="#%06X" pushedColor="#%06X">%s
    </configProp>
  </ConfigAgent>""" %
                  (c["text"], c["text"], c["text"], faces("button", push, BUTTON_MARGINS)))
    agents.append("""  <!-- A disabled button: its own face, the same in every state. -->
  <ConfigAgent name="sample.disabledButton" configType="Button">
    <configProp normalColor="#%06X">%s
    </configProp>
  </ConfigAgent>""" % (c["offText"], faces("button", (("normal", "disabled"), ("highlight", "disabled"),
                                                      ("pushed", "disabled")), BUTTON_MARGINS)))
    agents.append("""  <!-- The scroll view's vertical bar: track, thumb and arrows. -->
  <ConfigAgent name="sample.vertBar" configType="ScrollBar">
    <configProp>
      <bkgVert>%s</bkgVert>%s%s%s
    </configProp>
  </ConfigAgent>""" % (texture("scroll_track.png"),
                       "".join("\n      <barVert%s>%s</barVert%s>" % (s, texture(f, "2,3,13,13"), s)
                               for s, f in (("Normal", "scroll_thumb.png"), ("Hover", "scroll_thumb_hot.png"),
                                            ("Down", "scroll_thumb_pressed.png"))),
                       "".join("\n      <arrowUp%s>%s</arrowUp%s>" % (s, texture("scroll_up_%s.png" % f), s)
                               for s, f in (("Normal", "normal"), ("Hover", "hot"), ("Down", "pressed"))),
                       "".join("\n      <arrowDown%s>%s</arrowDown%s>" % (s, texture("scroll_down_%s.png" % f), s)
                               for s, f in (("Normal", "normal"), ("Hover", "hot"), ("Down", "pressed")))))
    agents.append("""  <!-- The system message box: caption band, client and button row from one nine-grid (the row
       is the bottom 34 rows, the box's ncArea), its system buttons as the window's. -->
  <ConfigAgent name="sysmessagebox" configType="SysMessageBox">
    <configProp ncArea="0,24,0,34" sysButtonConfig="sample.sysButtons" titleTextActivateColor="#FFFFFF"
                inforFile="%%SKIN%%images\\info.png">
      <windowBkg>%s</windowBkg>
      <clientBkg><Brush clrFrom="#%06X" clrTo="#%06X"/></clientBkg>
    </configProp>
  </ConfigAgent>""" % (texture("msgbox.png", "4,24,60,62"), c["boxClient"], c["boxClient"]))
    return ("""<?xml version="1.0" encoding="utf-8"?>
<!-- Written by make_skins.py: the skin's config agents. Each agent here replaces the one of the same
     name in the sample's own configs.xml while the skin is on; that file gives the plain values of the
     same fields, so a switch back restores them. Files are named under the skin root (%%SKIN%%). -->
<config>
%s
</config>
""" % "\n".join(agents))


def main():
    for folder, name, colour in SKINS:
        c = palette_for(colour)
        images = os.path.join(HERE, folder, "images")
        os.makedirs(images, exist_ok=True)
        for file, image in sorted(images_of(c).items()):
            image.save(os.path.join(images, file))
        with open(os.path.join(HERE, folder, "skin-config.xml"), "w", newline="\r\n") as out:
            out.write(SKIN_CONFIG.format(name=name, colour=colour))
        with open(os.path.join(HERE, folder, "configs.xml"), "w", newline="\r\n") as out:
            out.write(configs_of(c))


if __name__ == "__main__":
    main()
