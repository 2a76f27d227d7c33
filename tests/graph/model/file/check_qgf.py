#!/usr/bin/env python3
"""Independent reader of graph files: walks the chunks with struct, checks
their order and that every length inside them adds up.

    check_qgf.py document FILE.qgf
    check_qgf.py stream FILE.qgf
"""
import struct
import sys

DOCUMENT_ORDER = [1, 7, 8, 9, "charts", 10, 11, 13]
STREAM_ORDER = [7, "charts", 10, 11]


class Damaged(Exception):
    pass


def need(cond, what):
    if not cond:
        raise Damaged(what)


def chunks(data):
    need(data[:4] == b"\x21\x15\x70\x07", "magic")
    at, out = 4, []
    while at < len(data):
        need(at + 6 <= len(data), "chunk header cut at %d" % at)
        tag, length = struct.unpack_from(">hi", data, at)
        need(length >= 0 and at + 6 + length <= len(data), "chunk %d length" % tag)
        out.append((tag, data[at + 6:at + 6 + length]))
        at += 6 + length
    return out


def sub_records(payload, expected_tags):
    (count,) = struct.unpack_from("<h", payload, 0)
    at, tags = 2, []
    for _ in range(count):
        tag, length = struct.unpack_from("<4si", payload, at)
        at += 8
        body = payload[at:at + length]
        need(len(body) == length, "sub-record %r cut" % tag)
        check_sub_record(tag.decode("latin-1"), body)
        tags.append(tag.decode("latin-1"))
        at += length
    need(at == len(payload), "bytes behind the sub-records")
    need(tags == expected_tags, "sub-records %r" % tags)


def check_sub_record(tag, body):
    fixed = {"Wind": 8, "Flgs": 2, "Grid": 18, "View": 16}
    if tag in fixed:
        need(len(body) == fixed[tag], tag + " length")
    elif tag == "Info":
        _, n = struct.unpack_from("<hi", body, 0)
        need(len(body) == 6 + n, "Info length")
    elif tag == "Unit":
        need(len(body) == 6 + body[1], "Unit length")
    elif tag == "Frmt":
        need(len(body) == 11 + body[10], "Frmt length")
    elif tag == "Font":
        (count,) = struct.unpack_from("<h", body, 0)
        at = 2
        for _ in range(count):
            n = body[at]
            need(n <= 127, "font name length")
            at += 1 + n + 2
        need(at == len(body), "Font length")


def element_records(payload, at, count):
    for _ in range(count):
        etype, flags, name_length, group, length = struct.unpack_from("<BBhhi", payload, at)
        need(etype < 100 and flags & ~0x58 == 0, "element header")
        need(length >= 0 and name_length >= 0 and group <= 0, "element header numbers")
        at += 10 + length
        need(at <= len(payload), "element data cut")
    return at


def element_list(payload):
    (count,) = struct.unpack_from("<i", payload, 0)
    need(element_records(payload, 4, count) == len(payload), "bytes behind the elements")
    return count


def user_symbol(payload, charts):
    count, owner = struct.unpack_from("<ii", payload, 0)
    need(owner == charts - 1, "symbol owner %d" % owner)
    need(element_records(payload, 20, count) == len(payload), "symbol length")


def check(kind, data):
    order = DOCUMENT_ORDER if kind == "document" else STREAM_ORDER
    found, charts, symbols = [], 0, 0
    for tag, payload in chunks(data):
        if tag == 7:
            need(struct.unpack("<i", payload) == (0x60002,), "version")
        elif tag == 8:
            sub_records(payload, ["Wind", "Info", "Unit", "Frmt"])
        elif tag == 9:
            sub_records(payload, ["Frmt", "Flgs", "Grid", "View"])
        elif tag == 10:
            sub_records(payload, ["Font"])
        elif tag == 11:
            element_list(payload)
        elif tag == 13:
            need(len(payload) == 4, "colour model")
        elif tag == 6:
            charts += 1
        elif tag == 12:
            need(charts > 0, "symbol before its chart")
            user_symbol(payload, charts)
            symbols += 1
        step = "charts" if tag in (6, 12) else tag
        if not found or found[-1] != step:
            found.append(step)
    need(found == order, "chunk order %r" % found)
    return charts, symbols


def main():
    try:
        kind, path = sys.argv[1], sys.argv[2]
        with open(path, "rb") as f:
            charts, symbols = check(kind, f.read())
        print("%s: %s, %d charts, %d user symbols" % (path, kind, charts, symbols))
        return 0
    except (Damaged, struct.error) as e:
        print("%s: damaged: %s" % (sys.argv[2], e))
        return 1


if __name__ == "__main__":
    sys.exit(main())
