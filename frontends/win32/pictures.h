#pragma once
// Pictures compiled into the program as RCDATA resources named by their file names
// ("Im_Principale.jpg"). Photographs, PNG and BMP files are decoded by the Windows
// Imaging Component; the two-colour PBM segments are read here, their black pixels
// opaque and the rest transparent (a segment draws only its black pixels).

#include "face/catalogue.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

// Premultiplied BGRA, rows top to bottom.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool empty() const { return pixels.empty(); }
};

// The picture of that resource name, or an empty bitmap when it is missing or broken.
Bitmap loadPicture(const std::string& name);

// The resource name of an element's picture ("Im_Moto1.pbm"); empty when it has none.
std::string pictureName(const face::Element& e);
// "Im_Foto.jpg" -> "Im_Foto@2x.jpg"
std::string twiceName(const std::string& name);

// The face's pictures, each read on first use: the designed one and, for display
// scales of 2 and more, the one drawn at twice the size where there is one.
class FacePictures {
public:
    const Bitmap& of(face::ElementId id);
    const Bitmap& fine(face::ElementId id);

private:
    struct Slot {
        bool plainRead = false, fineRead = false;
        Bitmap plain, fine;
    };
    std::array<Slot, face::kElementCount> slots_;
};

} // namespace win32
