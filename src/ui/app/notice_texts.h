#pragma once
// Every text the program tells the user of its files in, in one place: what was set
// aside and why, a save that could not land, notes taken from the backup, and notes
// rescued at the last end.
#include "core/store/set_aside.h"
#include "core/store/stored_text.h"

#include <QString>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace pindrel {

struct Notice {
    std::string cause; // notices of one cause are shown at most once a minute
    QString title;
    QString body;
    std::filesystem::path folder; // opened on request (打开文件夹); empty: none
};

// The label of the action that opens a notice's folder.
QString open_folder_label();

// Copies set aside by one save or start, each with its file, its new name and folder,
// and why: "changed" 被其他程序修改, a notes.json read only with repairs (`notes_reading`)
// 已修复, anything else 无法读取.
Notice set_aside_notice(const std::vector<SetAsideCopy>& copies, Reading notes_reading);

// The notes could not be written to `data_dir`: the program keeps them and tries again.
Notice save_failed_notice(const std::filesystem::path& data_dir);

// The notes shown came from `backup`, since notes.json was missing or unreadable.
Notice from_backup_notice(const std::filesystem::path& backup, Reading notes_reading);

// A close could not write `closed_list`: the note stays open.
Notice close_not_kept_notice(const std::filesystem::path& closed_list);

// `notes` holds `unshown` notes more than get windows: they stay in the file.
Notice notes_not_shown_notice(const std::filesystem::path& notes, std::size_t unshown);

// Notes that could not be saved at the last end were found in `files` and `restored`
// of them are back among the notes.
Notice rescued_notice(const std::vector<std::filesystem::path>& files, std::size_t restored);

} // namespace pindrel
