#pragma once
// The program offscreen over a data folder of its own that holds one note: what the
// benchmarks of a single note's window start from.
#include "core/store/json.h"
#include "core/store/stored_text.h"
#include "ui/app/app.h"
#include "ui/note/note_window.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>

namespace pindrel {

class OneNoteApp {
public:
    // `record` stored as the one note, then the program started without its event loop.
    explicit OneNoteApp(const Json& record) {
        std::ofstream(std::filesystem::path(_dir.path().toStdString()) / "notes.json",
                      std::ios::binary)
            << to_stored_text(Json::array({record}));
        AppOptions options;
        options.data_dir = _dir.path().toStdString();
        options.exec_loop = false;
        _app = std::make_unique<App>(std::move(options));
        _app->run();
    }
    App& app() { return *_app; }
    NoteWindow& note() { return *_app->windows.front().second; }

private:
    QTemporaryDir _dir;
    std::unique_ptr<App> _app;
};

} // namespace pindrel
