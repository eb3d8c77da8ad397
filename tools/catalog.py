#!/usr/bin/python3
"""Keeps catalog/catalog.json, the catalog a maintainer edits by hand.

    tools/catalog.py            fill in missing or stale readings, then
                                write the file back in its layout
    tools/catalog.py --check    change nothing; fail when a reading is
                                missing or stale, or the layout is off
    --file PATH                 another copy of the catalog

Either way the file is validated first, and nothing is written while it has
a fault: every entry has a name of its own and a caption, at most one action
(a stream address, a playlist of the program folder, or a help command); a
playlist's file lies in assets/program-folder/re_/ and reads as ASX; every
address, in the catalog and in the playlists, is on a reserved documentation
host. The layout is one entry per line, so that a change shows as the lines
it touches.

Every caption with Han characters gets its pinyin reading, lowercase
syllables separated by blanks ("gong fu"), for the launcher's search. ICU's
Han-Latin transliterator reads each character; the word table below corrects
the words it reads wrongly. Needs python3-icu (Debian's own python3 has it:
run /usr/bin/python3 when another python3 comes first on the PATH).

Adding a title: copy a line of a title like it, give it a new name, its
caption and its address, leave out "pinyin", and run this tool.
"""

import ipaddress
import json
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

import icu

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CATALOG_PATH = os.path.join(ROOT, "catalog", "catalog.json")
PLAYLIST_DIR = os.path.join(ROOT, "assets", "program-folder", "re_")

FIELDS = ("name", "caption", "hidden", "pinyin", "alias",
          "help", "playlist", "stream", "children")
ACTIONS = ("help", "playlist", "stream")
SCHEMES = ("rtsp", "mms", "mmst", "pnm", "http")
RESERVED_NETS = [ipaddress.ip_network(n) for n in
                 ("192.0.2.0/24", "198.51.100.0/24", "203.0.113.0/24")]

HAN_RE = re.compile(r"[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]+")
# Syllables are separated by anything that is neither Han nor a Latin letter
# or digit; a run of Latin letters and digits reads as one syllable.
READING_RE = re.compile(r"[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]+|[A-Za-z0-9]+")
HAN_LATIN = icu.Transliterator.createInstance("Han-Latin; Latin-ASCII")
# ICU reads a character alone; these words of the catalog take another of
# their characters' readings.
WORD_READINGS = {
    "地址": "di zhi", "地铁": "di tie", "音乐": "yin yue",
    "英雄传": "ying xiong zhuan", "重返": "chong fan", "花都": "hua du",
    "角色": "jue se", "调整": "tiao zheng",
}


def reading(caption):
    """The caption's pinyin as one string of lowercase syllables, or None
    without Han characters. Each Han character reads as one syllable."""
    if not HAN_RE.search(caption):
        return None
    syllables = []
    for run in READING_RE.findall(caption):
        if not HAN_RE.fullmatch(run):
            syllables.append(run.lower())
            continue
        # A run at once, so ICU may pick a reading by context.
        read = HAN_LATIN.transliterate(run).lower().split()
        if len(read) != len(run):
            read = [HAN_LATIN.transliterate(c).lower() for c in run]
        for word, words_reading in WORD_READINGS.items():
            at = run.find(word)
            while at >= 0:
                read[at:at + len(word)] = words_reading.split()
                at = run.find(word, at + len(word))
        syllables += read
    return " ".join(syllables)


def reserved_host(host):
    if re.fullmatch(r"\d+\.\d+\.\d+\.\d+", host):
        address = ipaddress.ip_address(host)
        return any(address in net for net in RESERVED_NETS)
    return host.endswith(".example")


def address_fault(address):
    """Why a stream address may not stand in the catalog, or None."""
    match = re.fullmatch(r"([a-z]+)://(?:[^/@]*@)?([^/:]+)(?::(\d+))?(/.*)?", address)
    if not match:
        return "is no stream address"
    if match.group(1) not in SCHEMES:
        return "has the scheme %s (%s only)" % (match.group(1), ", ".join(SCHEMES))
    if not reserved_host(match.group(2)):
        return "is not on a reserved documentation host"
    return None


def playlist_fault(path):
    """Why a playlist of the program folder is unusable, or None."""
    if not re.fullmatch(r"/re_/[A-Za-z0-9_]+\.asx", path):
        return "is not /re_/NAME.asx"
    file = os.path.join(PLAYLIST_DIR, path[len("/re_/"):])
    try:
        # Parsed as XML: a caption with a raw '&' or '<' breaks the file.
        root = ElementTree.parse(file).getroot()
    except FileNotFoundError:
        return "has no file in assets/program-folder/re_/"
    except ElementTree.ParseError as error:
        return "is no well-formed playlist (%s)" % error
    refs = [e.get("HREF") or e.get("href") for e in root.iter() if e.tag.upper() == "REF"]
    if root.tag.upper() != "ASX" or not refs:
        return "is no ASX playlist with a REF"
    for ref in refs:
        fault = address_fault(ref or "")
        if fault:
            return "holds a REF that %s" % fault
    return None


def entries(catalog):
    """Every entry, depth first, with the names of the menus above it."""
    def walk(entry, path):
        yield entry, path
        for child in entry.get("children", []):
            yield from walk(child, path + [entry.get("name", "?")])
    for carrier in catalog.get("carriers", []):
        for menu in carrier.get("menus", []):
            yield from walk(menu, [carrier.get("name", "?")])


def faults(catalog):
    found = []
    if not isinstance(catalog, dict) or not isinstance(catalog.get("carriers"), list):
        return ["the file holds no list of carriers"]
    seen = set()
    for entry, path in entries(catalog):
        where = "/".join(path + [str(entry.get("name", "?"))])
        unknown = set(entry) - set(FIELDS)
        if unknown:
            found.append("%s: unknown fields %s" % (where, ", ".join(sorted(unknown))))
        name = entry.get("name")
        if not isinstance(name, str) or not re.fullmatch(r"[A-Za-z0-9_]+", name):
            found.append("%s: no usable name" % where)
        elif name in seen:
            found.append("%s: the name is taken by another entry" % where)
        seen.add(name)
        if not isinstance(entry.get("caption"), str) or not entry["caption"]:
            found.append("%s: no caption" % where)
        actions = [a for a in ACTIONS if a in entry]
        if len(actions) > 1:
            found.append("%s: more than one action (%s)" % (where, ", ".join(actions)))
        elif actions == ["help"] and entry["help"] is not True:
            found.append("%s: help is true or absent" % where)
        elif actions == ["stream"]:
            fault = address_fault(entry["stream"]) if isinstance(entry["stream"], str) else "is no text"
            if fault:
                found.append("%s: the address %s" % (where, fault))
        elif actions == ["playlist"]:
            fault = playlist_fault(entry["playlist"]) if isinstance(entry["playlist"], str) else "is no text"
            if fault:
                found.append("%s: the playlist %s" % (where, fault))
    return found


def entry_line(entry, indent):
    """An entry on a line of its own, its children on theirs."""
    pad = "  " * indent
    fields = []
    for key in FIELDS[:-1]:
        if key in entry:
            fields.append("%s: %s" % (json.dumps(key), json.dumps(entry[key], ensure_ascii=False)))
    head = pad + "{" + ", ".join(fields)
    if not entry.get("children"):
        return head + "}"
    children = ",\n".join(entry_line(c, indent + 1) for c in entry["children"])
    return head + ', "children": [\n' + children + "\n" + pad + "]}"


def layout(catalog):
    parts = []
    for carrier in catalog["carriers"]:
        menus = ",\n".join(entry_line(m, 3) for m in carrier["menus"])
        parts.append('    {"name": %s, "menus": [\n%s\n    ]}' % (json.dumps(carrier["name"]), menus))
    return '{\n  "carriers": [\n' + ",\n".join(parts) + "\n  ]\n}\n"


def with_readings(entry):
    """The entry with its reading as the caption gives it, fields in order."""
    read = reading(entry["caption"])
    fresh = {}
    for key in FIELDS:
        if key == "pinyin":
            if read:
                fresh["pinyin"] = read
        elif key == "children" and "children" in entry:
            fresh["children"] = [with_readings(c) for c in entry["children"]]
        elif key in entry:
            fresh[key] = entry[key]
    return fresh


def main(argv):
    check = "--check" in argv
    path = argv[argv.index("--file") + 1] if "--file" in argv else CATALOG_PATH
    with open(path, encoding="utf-8") as file:
        text = file.read()
    try:
        catalog = json.loads(text)
    except ValueError as error:
        print("%s: not JSON: %s" % (path, error), file=sys.stderr)
        return 1
    found = faults(catalog)
    for fault in found:
        print("%s: %s" % (path, fault), file=sys.stderr)
    if found:
        return 1

    fresh = {"carriers": [{"name": c["name"], "menus": [with_readings(m) for m in c["menus"]]}
                          for c in catalog["carriers"]]}
    stale = [e["name"] for (e, _), (f, _) in zip(entries(catalog), entries(fresh))
             if e.get("pinyin") != f.get("pinyin")]
    written = layout(fresh)
    if check:
        for name in stale:
            print("%s: the reading of %s is missing or stale" % (path, name), file=sys.stderr)
        if not stale and written != text:
            print("%s: not in the catalog's layout (one entry a line)" % path, file=sys.stderr)
        return 1 if stale or written != text else 0
    if written != text:
        with open(path + ".new", "w", encoding="utf-8", newline="\n") as file:
            file.write(written)
        os.replace(path + ".new", path)
    print("%s: %d readings filled in" % (os.path.relpath(path), len(stale)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
