/*
 * Finds pictures among the program's RCDATA resources by a name derived from the file name. It
 * reads two-colour PBM data by hand and hands every other format to one shared WIC factory, which
 * converts it to premultiplied BGRA. FacePictures caches each element's results, empty ones
 * included, so a missing or broken picture is looked up only once.
 */
#include "win32/pictures.h"

#include <windows.h>
#include <wincodec.h>

#include <cctype>
#include <cstring>

namespace win32 {

namespace {

// A file's resource name: upper case, every character but letters and digits as '_'.
std::string resourceName(const std::string& file)
{
    std::string name = file;
    // For example, "Im_Principale.jpg" gives "IM_PRINCIPALE_JPG". The casts to unsigned char keep
    // bytes above 127 from reaching the ctype functions as negative values.
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : '_';
    return name;
}

// The bytes of an RCDATA resource of this program, or nothing.
std::pair<const uint8_t*, size_t> resourceBytes(const std::string& file)
{
    HRSRC found = FindResourceA(nullptr, resourceName(file).c_str(), MAKEINTRESOURCEA(10));   // RT_RCDATA
    if (!found)
        return {nullptr, 0};
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (!loaded)
        return {nullptr, 0};
    return {static_cast<const uint8_t*>(LockResource(loaded)), SizeofResource(nullptr, found)};
}

// Plain ("P1", digits as text) or raw ("P4", packed bits) portable bitmap: 1 is black.
Bitmap readPbm(const uint8_t* data, size_t size)
{
    size_t at = 0;
    auto skipSpace = [&] {
        while (at < size) {
            if (data[at] == '#') {
                while (at < size && data[at] != '\n')
                    ++at;
            } else if (std::isspace(data[at])) {
                ++at;
            } else {
                break;
            }
        }
    };
    // Returns -1 when no digit follows. Digits stop being taken once n reaches 100000, so n cannot
    // overflow, and such a value already fails the 4096 limit below.
    auto number = [&]() -> int {
        skipSpace();
        int n = 0;
        bool any = false;
        while (at < size && std::isdigit(data[at]) && n < 100000) {
            n = n * 10 + (data[at++] - '0');
            any = true;
        }
        return any ? n : -1;
    };
    if (size < 2 || data[0] != 'P' || (data[1] != '1' && data[1] != '4'))
        return {};
    const bool raw = data[1] == '4';
    at = 2;
    const int width = number();
    const int height = number();
    // This range check also rejects the -1 of a missing number.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return {};
    Bitmap b;
    b.width = width;
    b.height = height;
    b.pixels.assign(static_cast<size_t>(width) * height, 0);
    constexpr uint32_t kBlack = 0xFF000000u;
    if (raw) {
        ++at;   // the single white-space character after the height
        // Rows are padded to whole bytes, so a width of 10 takes (10 + 7) / 8 = 2 bytes per row.
        const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
        if (size < at + rowBytes * height)
            return {};
        // Bits run from the most significant down, so pixel x = 9 tests bit 0x40 of the row's
        // second byte.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (data[at + y * rowBytes + x / 8] & (0x80 >> (x % 8)))
                    b.pixels[static_cast<size_t>(y) * width + x] = kBlack;
        return b;
    }
    // Each pixel is one non-space character, and only '1' makes it black. Running out of data
    // before the last pixel discards the whole picture.
    for (size_t i = 0; i < b.pixels.size(); ++i) {
        skipSpace();
        if (at >= size)
            return {};
        if (data[at++] == '1')
            b.pixels[i] = kBlack;
    }
    return b;
}

// Releases its one reference on scope exit, so the early returns in decodeWithWic release whatever
// was made so far.
template <typename T>
struct ComPtr {
    T* p = nullptr;
    ~ComPtr()
    {
        if (p)
            p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// One imaging factory for every picture, made on first use and kept for the program's
// life: making one is a COM activation (under Wine a run of registry look-ups), which
// every picture of the start-up would otherwise pay again.
IWICImagingFactory* imagingFactory()
{
    // A failed creation is kept as null and never retried. COM is initialised on whichever thread
    // calls first.
    static IWICImagingFactory* const factory = [] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        IWICImagingFactory* made = nullptr;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(&made))))
            return static_cast<IWICImagingFactory*>(nullptr);
        return made;
    }();
    return factory;
}

Bitmap decodeWithWic(const uint8_t* data, size_t size)
{
    IWICImagingFactory* factory = imagingFactory();
    if (!factory)
        return {};
    ComPtr<IWICStream> stream;
    if (FAILED(factory->CreateStream(&stream))
        || FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size))))
        return {};
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)))
        return {};
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, &frame)))
        return {};
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter))
        || FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom)))
        return {};
    UINT width = 0, height = 0;
    // Capping each side at 8192 bounds the buffer at 8192 × 8192 × 4 bytes = 256 MiB and keeps
    // width * 4 within a UINT.
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > 8192 || height > 8192)
        return {};
    Bitmap b;
    b.width = static_cast<int>(width);
    b.height = static_cast<int>(height);
    b.pixels.resize(static_cast<size_t>(width) * height);
    if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(b.pixels.size() * 4),
                                     reinterpret_cast<BYTE*>(b.pixels.data()))))
        return {};
    return b;
}

// The comparison is case-sensitive, so "X.PBM" goes to WIC rather than to the PBM reader.
bool endsWith(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

Bitmap loadPicture(const std::string& name)
{
    const auto [data, size] = resourceBytes(name);
    if (!data || size == 0)
        return {};
    if (endsWith(name, ".pbm"))
        return readPbm(data, size);
    return decodeWithWic(data, size);
}

std::string pictureName(const face::Element& e)
{
    const std::string name(e.name);
    switch (e.picture) {
    case face::PictureKind::Jpeg: return name + ".jpg";
    case face::PictureKind::Bitmap256: return name + ".bmp";
    case face::PictureKind::TwoColour: return name + ".pbm";
    case face::PictureKind::None: break;
    }
    return {};
}

std::string twiceName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name + "@2x" : name.substr(0, dot) + "@2x" + name.substr(dot);
}

const Bitmap& FacePictures::of(face::ElementId id)
{
    Slot& slot = slots_[static_cast<size_t>(id)];
    // The flag is set before loading, so an empty result is cached too.
    if (!slot.plainRead) {
        slot.plainRead = true;
        const std::string name = pictureName(face::element(id));
        if (!name.empty())
            slot.plain = loadPicture(name);
    }
    return slot.plain;
}

const Bitmap& FacePictures::fine(face::ElementId id)
{
    Slot& slot = slots_[static_cast<size_t>(id)];
    if (!slot.fineRead) {
        slot.fineRead = true;
        const face::Element& e = face::element(id);
        // The plain picture is needed first because the @2x picture must be exactly twice its
        // size. For a 100×60 photograph, only a 200×120 picture is kept; otherwise fine stays
        // empty.
        const Bitmap& plain = of(id);
        // Only the photographs have pictures drawn at twice the size.
        if (e.picture == face::PictureKind::Jpeg && !plain.empty()) {
            Bitmap twice = loadPicture(twiceName(pictureName(e)));
            if (twice.width == plain.width * 2 && twice.height == plain.height * 2)
                slot.fine = std::move(twice);
        }
    }
    return slot.fine;
}

} // namespace win32
