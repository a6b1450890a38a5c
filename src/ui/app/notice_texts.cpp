/*
 * Builds the texts of what the user is told about their files when saving, loading or closing goes
 * wrong. Each builder returns a Notice with a cause key, a Chinese title and body, and the folder
 * concerned. The builders keep no state and show nothing themselves; the small helpers cut paths
 * into the names and folders that the bodies quote.
 */
#include "ui/app/notice_texts.h"

#include <QStringList>

namespace pindrel {

namespace {

// Goes through UTF-16, which QString holds natively, so Chinese file names do not depend on the
// narrow encoding.
QString name_of(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.filename().u16string());
}

QString folder_of(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.parent_path().u16string());
}

// The order decides: a changed file is called changed even if the notes were repaired.
// `notes_reading` speaks for notes.json alone, so other files never count as repaired.
QString reason_of(const SetAsideCopy& copy, Reading notes_reading) {
    if (copy.kind == "changed")
        return QStringLiteral("被其他程序修改");
    if (copy.file.filename() == "notes.json" && notes_reading == Reading::repaired)
        return QStringLiteral("已修复");
    return QStringLiteral("无法读取");
}

} // namespace

QString open_folder_label() {
    return QStringLiteral("打开文件夹");
}

Notice set_aside_notice(const std::vector<SetAsideCopy>& copies, Reading notes_reading) {
    Notice notice;
    notice.cause = "set-aside";
    notice.title = QStringLiteral("文件已另存");
    QStringList lines;
    for (const SetAsideCopy& copy : copies) {
        // One call with all four values fills the places in a single pass, so a "%1" inside a file
        // name stays as it is.
        lines << QStringLiteral("%1（%2）的原内容已另存为 %3，位于 %4。")
                     .arg(name_of(copy.file), reason_of(copy, notes_reading), name_of(copy.copy),
                          folder_of(copy.copy));
        // The cause grows with each original's name: a.json and b.json give
        // "set-aside:a.json:b.json", so different sets of files have different causes.
        notice.cause.append(":").append(copy.file.filename().string());
    }
    // The folder is that of the first copy; the body names each copy's own.
    if (!copies.empty())
        notice.folder = copies.front().copy.parent_path();
    notice.body = lines.join(QLatin1Char('\n'));
    return notice;
}

Notice save_failed_notice(const std::filesystem::path& data_dir) {
    return {"save-failed", QStringLiteral("便条暂时无法保存"),
            QStringLiteral("无法写入 %1（磁盘已满、只读，或文件夹已不在）。檀屿会不断重试，"
                           "在保存成功之前文字都保留在内存中；若退出时仍无法保存，便条会另存到"
                           "本机的文件夹，下次启动时告诉你位置。")
                .arg(QString::fromStdU16String(data_dir.u16string())),
            data_dir};
}

Notice close_not_kept_notice(const std::filesystem::path& closed_list) {
    return {"close-not-kept", QStringLiteral("便条未能关闭"),
            QStringLiteral("无法写入 %1（位于 %2），便条保持打开，文字没有丢失。")
                .arg(name_of(closed_list), folder_of(closed_list)),
            closed_list.parent_path()};
}

Notice notes_not_shown_notice(const std::filesystem::path& notes, std::size_t unshown) {
    return {"notes-not-shown", QStringLiteral("便条太多"),
            QStringLiteral("%1 中另有 %2 张便条没有打开窗口，它们仍保存在文件里。")
                .arg(name_of(notes))
                .arg(unshown),
            notes.parent_path()};
}

Notice from_backup_notice(const std::filesystem::path& backup, Reading notes_reading) {
    // Every reading other than missing is told as unreadable.
    const QString why =
        notes_reading == Reading::missing ? QStringLiteral("不存在") : QStringLiteral("无法读取");
    return {"from-backup", QStringLiteral("便条取自备份"),
            QStringLiteral("notes.json %1，显示的是备份 %2 中的便条（位于 %3）。")
                .arg(why, name_of(backup), folder_of(backup)),
            backup.parent_path()};
}

Notice rescued_notice(const std::vector<std::filesystem::path>& files, std::size_t restored) {
    QStringList names;
    for (const std::filesystem::path& file : files)
        names << QString::fromStdU16String(file.u16string());
    // With 0 restored the text says the rescued notes equal the present ones; otherwise it gives
    // the number.
    const QString back = restored == 0 ? QStringLiteral("其中的便条与现有的相同。")
                                       : QStringLiteral("其中 %1 张便条已放回原处。").arg(restored);
    // The folder stays empty without files, as front() needs at least one.
    return {"rescued", QStringLiteral("找回了上次未保存的便条"),
            QStringLiteral("上次退出时便条未能保存，已另存在 %1。")
                    .arg(names.join(QStringLiteral("、"))) +
                back,
            files.empty() ? std::filesystem::path() : files.front().parent_path()};
}

} // namespace pindrel
