/*
 * Keeps each element's visibility and the glyph copied into each score position, both indexed by
 * ElementId value, and tells the listener only of real changes, so a view repaints just what
 * changed. Hit testing walks the catalogue from the top of the stack down.
 */
#include "face/face.h"

namespace face {

Face::Face()
{
    for (const Element& e : catalogue())
        visible_[static_cast<size_t>(e.id)] = e.visibleAtStart;
}

bool isScorePosition(ElementId id)
{
    return id == ElementId::Im_NumPos1 || id == ElementId::Im_NumPos2 || id == ElementId::Im_NumPos3 ||
           id == ElementId::Im_NumPos4;
}

void Face::setVisible(ElementId id, bool visible)
{
    bool& v = visible_[static_cast<size_t>(id)];
    if (v == visible)
        return;
    v = visible;
    changed(id);
}

void Face::copyPicture(ElementId position, ElementId holder)
{
    std::optional<ElementId> picture;
    if (element(holder).picture != PictureKind::None)
        picture = holder;
    auto& slot = copied_[static_cast<size_t>(position)];
    // Comparing before assigning means copying the same glyph again, or blanking an already empty
    // position, fires no repaint.
    if (slot == picture)
        return;
    slot = picture;
    changed(position);
}

std::optional<ElementId> Face::pictureOf(ElementId id) const
{
    if (isScorePosition(id))
        return copied_[static_cast<size_t>(id)];
    if (element(id).picture == PictureKind::None)
        return std::nullopt;
    return id;
}

std::optional<ElementId> Face::hitTest(int x, int y) const
{
    const auto& all = catalogue();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (Visible(it->id) && it->rect.contains(x, y))
            return it->id;
    return std::nullopt;
}

} // namespace face
