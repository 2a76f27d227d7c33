#!/usr/bin/env python3
"""Writes the reference of the macro functions into README.md.

The list of the QR_ functions a macro calls, with their arguments in order
and what they return, is taken from the rows of the function table in
automation/rexxhandlers.cpp and written between the two marker lines of the
README. With --check nothing is written: the exit status is 1 when the
README's list differs from the table.

    tools/macroreference.py [--check] [SOURCE_ROOT]
"""
import re
import sys
from pathlib import Path

BEGIN = "<!-- The QR_ functions: written by tools/macroreference.py from automation/rexxhandlers.cpp -->"
END = "<!-- End of the QR_ functions -->"


def c_strings(text):
    """The string literals of a piece of C++, unescaped."""
    out = []
    for m in re.finditer(r'"((?:[^"\\]|\\.)*)"', text):
        out.append(re.sub(r"\\(.)", r"\1", m.group(1)))
    return out


def table_rows(source):
    """(name, arguments, returns) of each row, the first of a name only."""
    start = source.index("constexpr RexxFunctionEntry kRows[] = {")
    body = source[start:source.index("};", start)]
    rows, seen = [], set()
    for entry in re.findall(r"\{([^{}]*)\}", body[body.index("{") + 1:]):
        texts = c_strings(entry)
        if len(texts) < 3 or texts[0] in seen:
            continue
        seen.add(texts[0])
        rows.append((texts[0], texts[1], texts[2]))
    return rows


def reference(rows):
    lines = [BEGIN]
    for name, arguments, returns in rows:
        lines.append("- `%s(%s)`: %s" % (name, arguments, returns))
    lines.append(END)
    return "\n".join(lines)


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv[1:] if a != "--check"]
    root = Path(rest[0]) if rest else Path(__file__).resolve().parent.parent
    rows = table_rows((root / "automation" / "rexxhandlers.cpp").read_text())
    readme_path = root / "README.md"
    readme = readme_path.read_text()
    if BEGIN not in readme or END not in readme:
        print("README.md has no place for the list (the marker lines)", file=sys.stderr)
        return 1
    before = readme[:readme.index(BEGIN)]
    after = readme[readme.index(END) + len(END):]
    written = before + reference(rows) + after
    if check:
        if written != readme:
            print("README.md: the list of the QR_ functions differs from the table; run tools/macroreference.py",
                  file=sys.stderr)
            return 1
        return 0
    readme_path.write_text(written)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
