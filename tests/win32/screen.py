"""Screenshots of an X display for the Windows tests: `xwd -root` read into rows of
(r, g, b) tuples, saved as PNG for a human to look at, and the colour of a spot."""
import struct
import subprocess
import zlib


class Shot:
    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def pixel(self, x, y):
        return self.rows[y][x]

    def count(self, colour, x0, y0, x1, y1, tolerance=0):
        """Pixels of that colour in [x0, x1) x [y0, y1)."""
        n = 0
        for y in range(max(0, y0), min(self.height, y1)):
            row = self.rows[y]
            for x in range(max(0, x0), min(self.width, x1)):
                p = row[x]
                if all(abs(p[i] - colour[i]) <= tolerance for i in range(3)):
                    n += 1
        return n

    def save_png(self, path):
        raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in self.rows)
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            f.write(chunk(b"IEND", b""))


def grab(display):
    data = subprocess.run(["xwd", "-root", "-silent", "-display", display], check=True,
                          capture_output=True, timeout=30).stdout
    header = struct.unpack(">25I", data[:100])
    header_size, _, _, depth, width, height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    red_mask, green_mask, blue_mask = header[14], header[15], header[16]
    ncolors = header[19]
    if depth != 24 or bits_per_pixel not in (24, 32):
        raise RuntimeError("expected a 24-bit visual")
    size = bits_per_pixel // 8
    offset = header_size + ncolors * 12
    fmt = "<" if byte_order == 0 else ">"

    def shift(mask):
        s = 0
        while mask and not (mask >> s) & 1:
            s += 1
        return s
    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        start = offset + y * bytes_per_line
        line = data[start: start + width * size]
        if size == 4:
            values = struct.unpack(fmt + "%dI" % width, line)
        else:
            order = "little" if byte_order == 0 else "big"
            values = [int.from_bytes(line[i:i + 3], order) for i in range(0, len(line), 3)]
        rows.append([((v >> rs) & 255, (v >> gs) & 255, (v >> bs) & 255) for v in values])
    return Shot(width, height, rows)
