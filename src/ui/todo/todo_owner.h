#pragma once
// What a to-do list needs of the note that shows it: the look its rows share, the record
// whose "todos" it shows and changes in place, and a way to have that record saved.
// Declared here, so the list calls up to its note without knowing the note's type.
#include "core/look/catalog.h"
#include "core/store/json.h"

#include <QFont>
#include <string>

namespace pindrel {

class TodoOwner {
public:
    virtual const Palette& palette() const = 0;
    virtual Decor decor() const = 0;
    virtual std::string font_family() const = 0;
    virtual double ui_scale() const = 0;
    virtual int row_px() const = 0;
    // The Qt font of the note at a pixel size (the inline editor's).
    virtual QFont widget_font(double px) const = 0;
    // The colour behind the list: the palette's, or on a glass note the one sampled there.
    virtual Rgba list_background() const = 0;
    // The note's record; the list reads and changes its "todos".
    virtual Json& list_record() = 0;
    // Save the record at once.
    virtual void save() = 0;
    // The user changed the items: the note's changed time moves to now (saved with the
    // next save).
    virtual void items_edited() = 0;

protected:
    ~TodoOwner() = default;
};

} // namespace pindrel
