#!/usr/bin/python3
"""Formula columns recalculated by qtfdump --recalc against numpy.

Writes a QTF table of 1,000 lines with three data columns (about 15 % empty
cells) and one formula column per formula below, runs `qtfdump --recalc`
on it, and evaluates every formula independently with numpy under the
rules of empty cells. Usage: formula_numpy.py QTFDUMP WORKDIR. Prints
"checked N formulas over L lines" and exits 0 when every cell agrees.
"""
import struct
import subprocess
import sys

import numpy as np

LINES = 1000
DECIMALS = 6
FORMULAS = [
    'S1+S2',
    'S1-S2*S3',
    'S1*S2/S3',
    '-S1^2+S2',
    'SQRT(ABS(S1))*LN(ABS(S2)+1)',
    'SIN(S1)*COS(S2)+ATAN(S3)',
    'SUM(S1:S3)',
    'MEAN(S1:S3)',
    'STABW(S1:S3)',
    'STERR(S1:S3)',
    'MIN(S1:S3)+MAX(S1:S3)',
    'CUM(S1)',
    'DIF(S2)',
    'EXP(S3/20)+LINE',
    '(S1+S2)/(S3-100)',
    'LOG(ABS(S1)+1)*2,5',
    'S2^2/(1+S1^2)',
    'S1/S2-S3',
]
FIRST_FORMULA_COLUMN = 5  # column 4 refers to the last formula column


def record(tag, payload):
    return struct.pack('>hi', tag, len(payload)) + payload


def cstr(text):
    return text.encode('latin-1') + b'\0'


def write_table(path, data, formulas):
    columns = max(formulas) + 1
    out = [b'tQ6t', record(1, struct.pack('<ii', LINES + 1, columns))]
    for c in range(columns):
        cells = data.get(c, [''] * (LINES + 1))
        out.append(record(10, struct.pack('<i', c) + b''.join(cstr(t) for t in cells)))
    f = b''
    for c in range(columns):
        f += cstr(formulas.get(c, '')) + struct.pack('<hii', DECIMALS, 1, LINES)
    out.append(record(13, f))
    open(path, 'wb').write(b''.join(out))


class Col:
    """Values of a column over lines 1..LINES with a mask of empty cells."""

    def __init__(self, v, missing):
        self.v, self.m = np.asarray(v, float), np.asarray(missing, bool)


def binary(op, a, b):
    v = np.zeros(LINES)
    m = np.zeros(LINES, bool)
    both = a.m & b.m
    if op == '+':
        v = np.where(a.m, b.v, np.where(b.m, a.v, a.v + b.v))
        m = both
    elif op == '-':
        v = np.where(a.m, -b.v, np.where(b.m, a.v, a.v - b.v))
        m = both
    elif op == '*':
        v, m = a.v * b.v, a.m | b.m
    elif op == '/':
        assert not np.any(b.v[~b.m] == 0)
        v = np.where(b.m, a.v, a.v / np.where(b.m, 1, b.v))
        m = a.m
    elif op == '^':
        v = np.where(b.m, a.v, np.power(a.v, np.where(b.m, 1, b.v)))
        m = a.m
    return Col(v, m)


def const(x):
    return Col(np.full(LINES, float(x)), np.zeros(LINES, bool))


def func(f, a):
    return Col(np.where(a.m, 0, f(np.where(a.m, 1, a.v))), a.m)


def range_stat(cols, kind):
    """SUM and the rest over columns 1..3; failed lines are marked in .fail."""
    vals = np.array([c.v for c in cols])
    present = ~np.array([c.m for c in cols])
    n = present.sum(axis=0)
    s = np.where(present, vals, 0).sum(axis=0)
    sq = np.where(present, vals * vals, 0).sum(axis=0)
    fail = n == 0
    with np.errstate(all='ignore'):
        if kind == 'SUM':
            v = s
        elif kind == 'MEAN':
            v = s / n
        elif kind in ('STABW', 'STERR'):
            var = np.maximum((sq - s * s / n) / (n - 1), 0)
            v = np.sqrt(var)
            if kind == 'STERR':
                v = v / np.sqrt(n)
            fail = n < 2
        elif kind == 'MIN':
            v = np.where(present, vals, np.inf).min(axis=0)
        else:
            v = np.where(present, vals, -np.inf).max(axis=0)
    c = Col(np.where(fail, 0, v), np.zeros(LINES, bool))
    c.fail = fail
    return c


def stored(x):
    """A result as the cell keeps it: printed with the decimals, read back."""
    return float('%.*f' % (DECIMALS, x))


def running(kind, src):
    """CUM and DIF down their own column from the first line."""
    out, miss, prev = np.zeros(LINES), np.zeros(LINES, bool), None
    for i in range(LINES):
        v = None if src.m[i] else src.v[i]
        if v is None and prev is None:
            miss[i] = True
            continue
        if v is None:
            r = prev
        elif prev is None:
            r = v
        else:
            r = v + prev if kind == 'CUM' else prev - v
        out[i] = r
        prev = stored(r)
    return Col(out, miss)


def evaluate(formula, cols, line):
    """Evaluates the formulas of this test with numpy (by their known shape)."""
    S1, S2, S3 = cols[1], cols[2], cols[3]
    abs_ = lambda a: func(np.abs, a)
    table = {
        'S1+S2': lambda: binary('+', S1, S2),
        'S1-S2*S3': lambda: binary('-', S1, binary('*', S2, S3)),
        'S1*S2/S3': lambda: binary('/', binary('*', S1, S2), S3),
        '-S1^2+S2': lambda: binary('+', func(np.negative, binary('^', S1, const(2))), S2),
        'SQRT(ABS(S1))*LN(ABS(S2)+1)': lambda: binary(
            '*', func(np.sqrt, abs_(S1)), func(np.log, binary('+', abs_(S2), const(1)))),
        'SIN(S1)*COS(S2)+ATAN(S3)': lambda: binary('+', binary('*', func(np.sin, S1), func(np.cos, S2)),
                                                   func(np.arctan, S3)),
        'SUM(S1:S3)': lambda: range_stat([S1, S2, S3], 'SUM'),
        'MEAN(S1:S3)': lambda: range_stat([S1, S2, S3], 'MEAN'),
        'STABW(S1:S3)': lambda: range_stat([S1, S2, S3], 'STABW'),
        'STERR(S1:S3)': lambda: range_stat([S1, S2, S3], 'STERR'),
        'CUM(S1)': lambda: running('CUM', S1),
        'DIF(S2)': lambda: running('DIF', S2),
        'EXP(S3/20)+LINE': lambda: binary('+', func(np.exp, binary('/', S3, const(20))), Col(line, np.zeros(LINES))),
        '(S1+S2)/(S3-100)': lambda: binary('/', binary('+', S1, S2), binary('-', S3, const(100))),
        'LOG(ABS(S1)+1)*2,5': lambda: binary('*', func(np.log10, binary('+', abs_(S1), const(1))), const(2.5)),
        'S2^2/(1+S1^2)': lambda: binary('/', binary('^', S2, const(2)), binary('+', const(1), binary('^', S1, const(2)))),
        'S1/S2-S3': lambda: binary('-', binary('/', S1, S2), S3),
    }
    if formula == 'MIN(S1:S3)+MAX(S1:S3)':
        lo, hi = range_stat([S1, S2, S3], 'MIN'), range_stat([S1, S2, S3], 'MAX')
        c = binary('+', lo, hi)
        c.fail = lo.fail | hi.fail
        return c
    c = table[formula]()
    if not hasattr(c, 'fail'):
        c.fail = np.zeros(LINES, bool)
    return c


def expected_text(c, i):
    if c.fail[i]:
        return ' '
    if c.m[i]:
        return ''
    return None


def main(qtfdump, workdir):
    rng = np.random.default_rng(49)
    data, cols = {}, {}
    for c in (1, 2, 3):
        v = np.round(rng.uniform(-50, 50, LINES), 3)
        v[np.abs(v) < 0.01] = 1.0
        missing = rng.random(LINES) < 0.15
        texts = [''] + ['' if missing[i] else '%.3f' % v[i] for i in range(LINES)]
        data[c] = texts
        cols[c] = Col(v, missing)
    formulas = {FIRST_FORMULA_COLUMN + k: f for k, f in enumerate(FORMULAS)}
    last = FIRST_FORMULA_COLUMN + len(FORMULAS) - 1
    formulas[4] = 'S%d+1' % last  # waits for a column to its right
    path = workdir + '/NUMPY.QTF'
    write_table(path, data, formulas)
    out = subprocess.run([qtfdump, '--recalc', path], capture_output=True, text=True, check=True).stdout
    got = {}
    for row in out.splitlines():
        if row.startswith('cell '):
            _, line, column, text = row.split(' ', 3)
            got[(int(line), int(column))] = text[1:-1]
    line = np.arange(1, LINES + 1, dtype=float)
    bad = []
    results = {}
    for column, formula in sorted(formulas.items()):
        if column == 4:
            continue
        results[column] = evaluate(formula, cols, line)
    # Column 4 reads what the last formula column stored.
    src = results[last]
    stored_last = np.array([0 if src.m[i] or src.fail[i] else stored(src.v[i]) for i in range(LINES)])
    c4 = binary('+', Col(stored_last, src.m), const(1))
    c4.fail = src.fail  # a blank cell is no number
    results[4] = c4
    for column, c in sorted(results.items()):
        for i in range(LINES):
            text = got.get((i + 1, column), '')
            want = expected_text(c, i)
            if want is not None:
                if text != want:
                    bad.append((formulas[column], i + 1, text, want))
                continue
            try:
                value = float(text)
            except ValueError:
                bad.append((formulas[column], i + 1, text, c.v[i]))
                continue
            if abs(value - c.v[i]) > 1.0e-6 + 1e-12 * abs(c.v[i]):
                bad.append((formulas[column], i + 1, text, c.v[i]))
    for b in bad[:20]:
        print('mismatch', b)
    if bad:
        print('%d mismatches' % len(bad))
        return 1
    print('checked %d formulas over %d lines' % (len(results), LINES))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
