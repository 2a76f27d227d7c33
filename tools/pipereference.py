#!/usr/bin/env python3
"""Writes the reference of the pipe's client functions into README.md.

Two lists, each between its two marker lines of the README:
- the functions of the C client library (rpcclient/qavorpc.h) with their
  parameters in order and what they return, read from the header's
  prototypes and the "Returns ..." comment above a prototype (0 or an
  error code where none is given), and the codes of pipereply
  (automation/pipeprotocol.h);
- the functions of the REXX library (rexxlib/qavorexx.cpp) in the order
  QrLoadFuncs registers them, each argument named by the parameter of the
  client call it goes to and described by its letter (number, text,
  keywords), and what it returns: a "// Result:" comment above the function
  or the helper it calls, else the client call's return text.

With --check nothing is written: the exit status is 1 when the README's
lists differ from the sources.

    tools/pipereference.py [--check] [SOURCE_ROOT]
"""
import re
import sys
from pathlib import Path

C_BEGIN = "<!-- The pipe's C functions: written by tools/pipereference.py from rpcclient/qavorpc.h -->"
C_END = "<!-- End of the pipe's C functions -->"
REXX_BEGIN = "<!-- The REXX library functions: written by tools/pipereference.py from rexxlib/qavorexx.cpp -->"
REXX_END = "<!-- End of the REXX library functions -->"
DEFAULT_RETURN = "0, or an error code"


def sentence(text):
    text = " ".join(text.split())
    return text[:-1] if text.endswith(".") else text


def split_top_level(text):
    """Splits at the commas outside brackets."""
    parts, depth, current = [], 0, ""
    for ch in text:
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += ch
    if current.strip():
        parts.append(current.strip())
    return parts


def c_functions(header):
    """name -> (parameter names without the session, return text)."""
    functions = {}
    pattern = re.compile(r"(?:/\*((?:(?!\*/).)*)\*/\s*)?^(?:int32_t|PipeClientSession\*) (Q[STG]_[A-Z0-9]+|[a-z]\w+)\(([^)]*)\);",
                         re.S | re.M)
    for m in pattern.finditer(header):
        comment, name, params = m.group(1) or "", m.group(2), m.group(3)
        names = []
        for p in split_top_level(params):
            if p == "void":
                continue
            names.append(re.findall(r"\w+", p)[-1])
        if names and names[0] == "s":
            names = names[1:]
        returns = DEFAULT_RETURN
        r = re.search(r"Returns (.*)", comment, re.S)
        if r:
            returns = sentence(r.group(1))
        functions[name] = (names, returns)
    return functions


def reply_codes(protocol):
    body = protocol[protocol.index("namespace pipereply {"):]
    body = body[:body.index("} // namespace pipereply")]
    codes = []
    for name, value in re.findall(r"constexpr int32_t (\w+) = (-?\d+);", body):
        words = re.sub(r"([A-Z])", lambda m: " " + m.group(1).lower(), name)
        codes.append("%s %s" % (value, words))
    return codes


def keyword_words(call_source, keyword_source):
    """Argument letter -> the keywords it takes."""
    words_of_table = {}
    for table, words_var in re.findall(r"const RexxKeywordTable (\w+) = \w+\((\w+)", keyword_source):
        m = re.search(re.escape(words_var) + r"\[\] = \{(.*?)\};", keyword_source, re.S)
        words_of_table[table] = re.findall(r'\{"([^"]+)", -?\d+\}', m.group(1))
    letters = {}
    for letter, table in re.findall(r"case '(\w)': return &(\w+);", call_source):
        letters[letter] = words_of_table[table]
    return letters


def block_after(source, start):
    """The text from start to the end of its top-level block."""
    end = source.index("\n}\n", start)
    return source[start:end]


def comment_above(source, start, tag):
    """The text of a tagged line ("// Result: ...", continued on the
    comment lines after it up to the next tag) of the comment above start."""
    lines = source[:start].rstrip("\n").split("\n")
    found = []
    while lines and lines[-1].startswith("//"):
        found.insert(0, lines.pop()[2:].strip())
    text, taking = [], False
    for line in found:
        if re.match(r"\w+:", line):
            taking = line.startswith(tag)
            line = line[len(tag):] if taking else line
        if taking:
            text.append(line)
    if not taking and not text:
        return None
    return sentence(" ".join(text)) if text else None


def rexx_functions(source, c_table, letters_words):
    table = source[source.index("static constexpr RexxFunctionEntry kFunctions[] = {"):]
    table = table[:table.index("};")]
    rows = []
    for name, symbol in re.findall(r'\{"(\w+)", (\w+)\}', table):
        start = source.index("QR_FUNCTION(%s)" % symbol)
        body = block_after(source, start)
        returns = comment_above(source, start, "Result:")
        arguments = comment_above(source, start, "Arguments:")
        sig = re.search(r'RexxSessionFunction f\{\s*"([^"]*)",\s*(\w+)?', body)
        if arguments == "none":
            arguments = ""
        elif arguments is None:
            arguments = describe_arguments(source, body, sig, c_table, letters_words)
        if returns is None:
            returns = describe_return(source, body, sig, c_table)
        rows.append((name, arguments, returns))
    return rows


def helper_body(source, sig):
    """The body of the named helper a function runs instead of a lambda."""
    if not sig or not sig.group(2):
        return None, None
    m = re.search(r"^int32_t %s\(RexxCallValues& v[^)]*\) \{" % sig.group(2), source, re.M)
    return (block_after(source, m.start()), m.start()) if m else (None, None)


def describe_arguments(source, body, sig, c_table, letters_words):
    letters = sig.group(1) if sig else ""
    helper, _ = helper_body(source, sig)
    code = body + (helper or "")
    names = {}
    call = re.search(r"(\w+)\(v\.session,\s*(.*?)\);", code, re.S)
    if call and call.group(1) in c_table:
        params = c_table[call.group(1)][0]
        for position, argument in enumerate(split_top_level(call.group(2))):
            for slot in re.findall(r"v\.[ntr]\[(\d+)\]", argument):
                if position < len(params):
                    names.setdefault(int(slot), params[position])
    for field, slot in re.findall(r"\.(\w+) = (?:\w+\()?v\.[ntr]\[(\d+)\]", code):
        names.setdefault(int(slot), field)
    for variable, slot in re.findall(r"(?:std::string|int32_t) (\w+) = v\.[ntr]\[(\d+)\]", code):
        names.setdefault(int(slot), variable)
    described = ["session"]
    for i, letter in enumerate(letters, start=1):
        if letter == "*":
            continue
        name = names.get(i, "value")
        if letter in letters_words:
            words = letters_words[letter]
            text = "%s (%s or %s)" % (name, ", ".join(words[:-1]), words[-1])
        elif letter == "e":
            text = "%s (may be empty)" % name
        elif letter == "o":
            text = "[%s]" % name
        else:
            text = name
        described.append(text)
    return ", ".join(described)


def describe_return(source, body, sig, c_table):
    helper, helper_start = helper_body(source, sig)
    if helper is not None:
        said = comment_above(source, helper_start, "Result:")
        if said:
            return said
    code = body + (helper or "")
    call = re.search(r"(Q[GTS]_[A-Z0-9]+)\(v\.session", code)
    if call and call.group(1) in c_table:
        return c_table[call.group(1)][1]
    if "lineStyle(" in code or "fillStyle(" in code:
        return c_table["QG_LINESTYLE"][1]
    return DEFAULT_RETURN


def replace_between(readme, begin, end, lines):
    if begin not in readme or end not in readme:
        raise ValueError("README.md has no place for a list (the marker lines %s)" % begin)
    before = readme[:readme.index(begin)]
    after = readme[readme.index(end) + len(end):]
    return before + "\n".join([begin] + lines + [end]) + after


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv[1:] if a != "--check"]
    root = Path(rest[0]) if rest else Path(__file__).resolve().parent.parent
    c_table = c_functions((root / "rpcclient" / "qavorpc.h").read_text())
    # The library's helpers that read a whole reply name their parameters too.
    helpers = c_functions((root / "rexxlib" / "rexxwholereplies.h").read_text())
    codes = reply_codes((root / "automation" / "pipeprotocol.h").read_text())
    header_names = re.findall(r"^(?:int32_t|PipeClientSession\*) (Q[STG]_\w+)\(", (root / "rpcclient" / "qavorpc.h").read_text(), re.M)
    if sorted(header_names) != sorted(c_table):
        print("rpcclient/qavorpc.h: prototypes not read: %s" % sorted(set(header_names) - set(c_table)), file=sys.stderr)
        return 1
    letters_words = keyword_words((root / "rexxlib" / "rexxcall.cpp").read_text(),
                                  (root / "rexxlib" / "rexxkeywords.cpp").read_text())
    rexx = rexx_functions((root / "rexxlib" / "qavorexx.cpp").read_text(), {**helpers, **c_table}, letters_words)

    c_lines = ["- `%s(%s)`: %s" % (name, ", ".join(["session"] + params if name != "QS_BEGINSESSION" else params),
                                   returns) for name, (params, returns) in c_table.items()]
    c_lines.append("")
    c_lines.append("The program's replies: " + "; ".join(codes) +
                   "; the library's own: -9 the request or its reply did not travel whole.")
    rexx_lines = ["- `%s(%s)`: %s" % row for row in rexx]

    readme_path = root / "README.md"
    readme = readme_path.read_text()
    try:
        written = replace_between(readme, C_BEGIN, C_END, c_lines)
        written = replace_between(written, REXX_BEGIN, REXX_END, rexx_lines)
    except ValueError as e:
        print(e, file=sys.stderr)
        return 1
    if check:
        if written != readme:
            print("README.md: the lists of the pipe's functions differ from the sources; run tools/pipereference.py",
                  file=sys.stderr)
            return 1
        return 0
    readme_path.write_text(written)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
