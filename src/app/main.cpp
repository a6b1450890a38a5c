// The entry point. The program reads no command-line arguments.
#include "app/app.h"
#include "app/paths.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <cstdio>

int main(int, char** argv) {
    const auto data_dir = pindrel::app_data_dir();
    if (!data_dir) {
        // Without its data folder the program can neither read nor keep a note.
        std::fputs("pindrel: the data folder cannot be created\n", stderr);
        return 1;
    }
    if (!pindrel::platform::acquire_single_instance(*data_dir))
        return 0; // another instance runs
    pindrel::platform::make_dpi_aware();

    // Only the program's name reaches the toolkit: no argument changes what it does.
    static char fallback_name[] = "pindrel";
    int qt_argc = 1;
    char* qt_argv[] = {argv && argv[0] ? argv[0] : fallback_name, nullptr};
    QApplication qapp(qt_argc, qt_argv);

    pindrel::AppOptions options;
    options.data_dir = *data_dir;
    pindrel::App app(std::move(options));
    return app.run();
}
