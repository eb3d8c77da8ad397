#!/usr/bin/env python3
"""Writes the text floor's table: every caption the main window shows, read
from its Designer file, with its face, size, weight, colour, alignment and
place in window pixels.

    textfloor_captions.py frmmain.ui VERSION > textfloor_captions.h
"""

import sys
import xml.etree.ElementTree as ET

ALIGN = {"Qt::AlignLeft": 0x1, "Qt::AlignLeading": 0x1, "Qt::AlignRight": 0x2, "Qt::AlignHCenter": 0x4,
         "Qt::AlignTop": 0x20, "Qt::AlignBottom": 0x40, "Qt::AlignVCenter": 0x80, "Qt::AlignCenter": 0x84}


def prop(widget, name):
    for p in widget.findall("property"):
        if p.get("name") == name:
            return p
    return None


def text_of(widget, name):
    p = prop(widget, name)
    return p.find("string").text or "" if p is not None and p.find("string") is not None else None


def rect_of(widget):
    r = prop(widget, "geometry").find("rect")
    return [int(r.find(k).text) for k in ("x", "y", "width", "height")]


def designer_font(widget):
    """Face, size in points and weight from Designer's font property and the
    pointSizeF property that carries a fractional size."""
    p = prop(widget, "font")
    if p is None:
        return None
    f = p.find("font")
    bold = f.find("bold") is not None and f.find("bold").text == "true"
    size = prop(widget, "pointSizeF")
    if size is not None:
        points = float(size.find("double").text)
    elif f.find("pointsize") is not None:
        points = float(f.find("pointsize").text)
    else:
        points = 0.0
    return (f.find("family").text, points, bold)


def palette_text_colour(widget):
    p = prop(widget, "palette")
    if p is None:
        return None
    for role in p.iter("colorrole"):
        if role.get("role") == "WindowText":
            c = role.find("brush").find("color")
            return tuple(int(c.find(k).text) for k in ("red", "green", "blue"))
    return None


def designer_colour(widget, name):
    p = prop(widget, name)
    if p is None:
        return None
    c = p.find("color")
    return tuple(int(c.find(k).text) for k in ("red", "green", "blue"))


def captions(widget, origin, version, out):
    for child in widget.findall("widget"):
        x, y, w, h = rect_of(child)
        at = (origin[0] + x, origin[1] + y)
        cls = child.get("class")
        if cls == "QLabel" and text_of(child, "text") is not None:
            text = text_of(child, "text")
            if child.get("name") == "lblTitle":
                text += version
            colour, font = palette_text_colour(child), designer_font(child)
            align = 0
            a = prop(child, "alignment")
            if a is not None:
                for part in a.find("set").text.split("|"):
                    align |= ALIGN.get(part.strip(), 0)
            wrap = prop(child, "wordWrap") is not None
            out.append((text, at[0], at[1], w, h, font, colour, align or 0x81, wrap))
        elif cls == "widgets::SkinButton":
            text = text_of(child, "caption")
            percent_p = prop(child, "captionareapercent")
            percent = int(percent_p.find("number").text) if percent_p is not None else 35
            along = h * percent // 100
            # Every caption of the window sits at the bottom of its button.
            out.append((text, at[0], at[1] + h - along, w, along, designer_font(child),
                        designer_colour(child, "forecolor"), 0x84, False))
        captions(child, at, version, out)


def literal(text):
    return "u\"" + "".join(c if c.isascii() and c not in '"\\' else f"\\u{ord(c):04x}" for c in text) + "\""


def main():
    tree = ET.parse(sys.argv[1])
    version = sys.argv[2]
    out = []
    captions(tree.getroot().find("widget"), (0, 0), version, out)
    print("// Generated from app/frmmain.ui by bench/textfloor_captions.py: every caption")
    print("// of the main window, in window pixels. Do not edit.")
    print("#pragma once\n")
    print("struct FloorCaption {")
    print("    const char16_t *text;")
    print("    int x, y, width, height;")
    print("    const char16_t *family;  // nullptr: the application's font")
    print("    double pointSize;        // 0: the application's")
    print("    bool bold;")
    print("    int red, green, blue;    // red < 0: the palette's text colour")
    print("    int alignment;")
    print("    bool wordWrap;")
    print("};\n")
    print("inline constexpr FloorCaption kFloorCaptions[] = {")
    for text, x, y, w, h, font, colour, align, wrap in out:
        family, size, bold = font if font else (None, 0.0, False)
        r, g, b = colour if colour else (-1, -1, -1)
        fam = literal(family) if family else "nullptr"
        print(f"    {{{literal(text)}, {x}, {y}, {w}, {h}, {fam}, {size}, {'true' if bold else 'false'}, "
              f"{r}, {g}, {b}, {align}, {'true' if wrap else 'false'}}},")
    print("};")


if __name__ == "__main__":
    main()
