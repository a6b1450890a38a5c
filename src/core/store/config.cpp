#include "core/store/config.h"

#include "core/look/catalog.h"
#include "core/os/autostart.h"
#include "core/os/durable_file.h"
#include "core/store/json.h"
#include "core/store/set_aside.h"
#include "core/store/stored_text.h"

#include <optional>
#include <system_error>
#include <utility>

namespace pindrel {

namespace {

const Json* member_of_type(const Json& object, const char* key, Json::value_t type) {
    const auto it = object.find(key);
    return it != object.end() && it->type() == type ? &*it : nullptr;
}

} // namespace

Config::Config(std::filesystem::path path) : path(std::move(path)) {
    load();
}

void Config::load() {
    autostart = DEFAULT_AUTOSTART;
    style = DEFAULT_STYLE;
    color = DEFAULT_COLOR;
    font = DEFAULT_FONT;
    Reading how = Reading::missing;
    const std::optional<Json> file = read_stored_file(path, &how);
    _keep_before_save =
        how == Reading::repaired || how == Reading::unreadable || (file && !file->is_object());
    if (!file || !file->is_object()) {
        return;
    }
    // A member of another type counts as absent. For "autostart" that keeps values such as
    // "no" or 1 from registering the program with the system by accident.
    if (const Json* v = member_of_type(*file, "autostart", Json::value_t::boolean)) {
        autostart = v->get<bool>();
    }
    const Json* s = member_of_type(*file, "style", Json::value_t::string);
    const Style& settled = style_or_default(s ? s->get_ref<const std::string&>() : "");
    style = std::string(style_key_or_default(s ? s->get_ref<const std::string&>() : ""));
    const Json* c = member_of_type(*file, "color", Json::value_t::string);
    color = c ? palette_key_or_first(settled, c->get_ref<const std::string&>())
              : settled.first_palette_key();
    if (const Json* f = member_of_type(*file, "font", Json::value_t::string)) {
        font = f->get<std::string>();
    }
}

bool Config::save_checked() {
    if (_keep_before_save) {
        if (!set_aside_if_present(path, "unreadable")) {
            return false;
        }
        _keep_before_save = false;
    }
    Json object = Json::object();
    object["autostart"] = autostart;
    object["style"] = style;
    object["color"] = color;
    object["font"] = font;
    // Through a temporary file and one rename: a crash part-way keeps the earlier
    // settings, and a link planted at either name is replaced, never written through.
    return platform::write_file_atomically(path, to_stored_text(object), true);
}

void Config::save() {
    save_checked();
}

void Config::set_autostart(bool enabled) {
    // The flag shows what the system will do at the next sign-in: a registration that
    // was refused leaves it as it was, so the menu never claims a start that won't happen.
    if (platform::register_autostart(enabled))
        autostart = enabled;
    save();
}

} // namespace pindrel
