#!/usr/bin/python3
"""An independent reader of QTF table files, written from the file layout.

Prints one line per fact, byte strings as hex, so that a test can compare:
  magic <hex>            the four magic bytes
  tags <t> <t> ...       the record tags in file order
  size <L> <C>
  chosen <flags...>
  column <c> <ordinal> <kind> <right> <units> <hasFormat> <format hex>
  cell <line> <column> <hex>   every non-empty cell
  title <i> <hex>
  formula <c> <hex> <decimals> <first> <last>
  comment <hex>          the comment bytes with the NUL
  font <face hex> <size> <marker hex> <enabled> <f1> <f2> <view>
  pattern <hex> <options>
  numeric <value>
  window <x> <y> <w> <h>
  codepage <value>
Exits with 1 on any inconsistency (a record overrunning the file, a payload
longer or shorter than its contents).
"""
import struct
import sys


class Payload:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError('payload ends early')
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def le16(self):
        return struct.unpack('<h', self.take(2))[0]

    def le32(self):
        return struct.unpack('<i', self.take(4))[0]

    def cstr(self):
        end = self.data.index(b'\0', self.pos)
        b = self.data[self.pos:end]
        self.pos = end + 1
        return b

    def done(self):
        if self.pos != len(self.data):
            raise ValueError('payload has %d bytes left' % (len(self.data) - self.pos))


def main(path):
    data = open(path, 'rb').read()
    out = ['magic ' + data[:4].hex()]
    pos, tags, lines, columns = 4, [], 0, 0
    while pos < len(data):
        tag, length = struct.unpack('>hi', data[pos:pos + 6])
        p = Payload(data[pos + 6:pos + 6 + length])
        if length < 0 or pos + 6 + length > len(data):
            raise ValueError('record overruns the file')
        pos += 6 + length
        tags.append(str(tag))
        if tag == 1:
            lines, columns = p.le32(), p.le32()
            out.append('size %d %d' % (lines, columns))
        elif tag == 2:
            out.append('chosen ' + ' '.join(str(p.le16()) for _ in range(lines)))
        elif tag == 12:
            for c in range(columns):
                ordinal, kind, right, units, has = p.le32(), p.le16(), p.le16(), p.le16(), p.le16()
                out.append('column %d %d %d %d %d %d %s' % (c, ordinal, kind, right, units, has, p.cstr().hex()))
        elif tag == 10:
            c = p.le32()
            for line in range(lines):
                if p.pos == len(p.data):
                    break  # the rest of the column is empty
                text = p.cstr()
                if text:
                    out.append('cell %d %d %s' % (line, c, text.hex()))
        elif tag == 5:
            for i in range(3):
                out.append('title %d %s' % (i, p.cstr().hex()))
        elif tag == 13:
            for c in range(columns):
                f = p.cstr()
                out.append('formula %d %s %d %d %d' % (c, f.hex(), p.le16(), p.le32(), p.le32()))
        elif tag == 7:
            n = p.le32()
            out.append('comment ' + p.take(n).hex())
        elif tag == 16:
            face, size, marker = p.cstr(), p.le32(), p.cstr()
            out.append('font %s %d %s %d %d %d %d' % (face.hex(), size, marker.hex(), p.le16(), p.le16(), p.le16(),
                                                     p.le16()))
        elif tag == 15:
            out.append('pattern %s %d' % (p.cstr().hex(), p.le16() & 0xffff))
        elif tag == 14:
            out.append('numeric %d' % p.le16())
        elif tag == 9:
            out.append('window %d %d %d %d' % struct.unpack('>hhhh', p.take(8)))
        elif tag == 17:
            out.append('codepage %d' % p.le16())
        else:
            p.take(length)
        p.done()
    out.insert(1, 'tags ' + ' '.join(tags))
    print('\n'.join(out))


if __name__ == '__main__':
    try:
        main(sys.argv[1])
    except (ValueError, struct.error) as e:
        print('error', e)
        sys.exit(1)
