#pragma once
// The live state of the face: which elements show, and which glyph each of the
// four score positions holds. Show and hide act at once and read back at once;
// setting a value an element already has changes nothing (and repaints nothing).

#include "face/catalogue.h"

#include <array>
#include <functional>
#include <optional>

namespace face {

class Face {
public:
    Face();

    bool Visible(ElementId id) const { return visible_[static_cast<size_t>(id)]; }
    void setVisible(ElementId id, bool visible);
    void show(ElementId id) { setVisible(id, true); }
    void hide(ElementId id) { setVisible(id, false); }

    // A score position takes a copy of a glyph holder's picture; Im_Blank, which
    // holds none, empties it.
    void copyPicture(ElementId position, ElementId holder);
    // The picture an element draws: its own, or for a score position the glyph
    // last copied into it. None when it draws nothing.
    std::optional<ElementId> pictureOf(ElementId id) const;

    // The topmost visible element whose rectangle holds the point (client pixels).
    std::optional<ElementId> hitTest(int x, int y) const;

    // Told of every element whose look changed, to repaint its rectangle.
    void setChangeListener(std::function<void(ElementId)> listener) { listener_ = std::move(listener); }

private:
    void changed(ElementId id)
    {
        if (listener_)
            listener_(id);
    }

    std::array<bool, kElementCount> visible_{};
    std::array<std::optional<ElementId>, kElementCount> copied_{};
    std::function<void(ElementId)> listener_;
};

bool isScorePosition(ElementId id);

} // namespace face
