"""Screenshots of an X display for the Windows tests: `xwd` output read pixel by pixel
on demand (a look at a few segments costs little), saved as PNG for a human to look at."""
import struct
import subprocess
import zlib


class Shot:
    def __init__(self, data, offset, width, height, bytes_per_line, size, order, shifts):
        self.data, self.offset, self.width, self.height = data, offset, width, height
        self.bpl, self.size, self.order, self.shifts = bytes_per_line, size, order, shifts

    def pixel(self, x, y):
        start = self.offset + y * self.bpl + x * self.size
        v = int.from_bytes(self.data[start:start + self.size], self.order)
        rs, gs, bs = self.shifts
        return (v >> rs) & 255, (v >> gs) & 255, (v >> bs) & 255

    def count(self, colour, x0, y0, x1, y1, tolerance=0):
        """Pixels of that colour in [x0, x1) x [y0, y1)."""
        n = 0
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                p = self.pixel(x, y)
                if all(abs(p[i] - colour[i]) <= tolerance for i in range(3)):
                    n += 1
        return n

    def save_png(self, path):
        raw = b"".join(b"\x00" + bytes(c for x in range(self.width) for c in self.pixel(x, y))
                       for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            f.write(chunk(b"IEND", b""))


def grab(display, window="root"):
    """The whole screen, or one window (an X window id) with its own coordinates."""
    where = ["-root"] if window == "root" else ["-id", window]
    data = subprocess.run(["xwd", *where, "-silent", "-display", display], check=True,
                          capture_output=True, timeout=30).stdout
    header = struct.unpack(">25I", data[:100])
    header_size, _, _, depth, width, height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    red_mask, green_mask, blue_mask = header[14], header[15], header[16]
    ncolors = header[19]
    if depth != 24 or bits_per_pixel not in (24, 32):
        raise RuntimeError("expected a 24-bit visual")

    def shift(mask):
        s = 0
        while mask and not (mask >> s) & 1:
            s += 1
        return s
    return Shot(data, header_size + ncolors * 12, width, height, bytes_per_line, bits_per_pixel // 8,
                "little" if byte_order == 0 else "big", (shift(red_mask), shift(green_mask), shift(blue_mask)))
