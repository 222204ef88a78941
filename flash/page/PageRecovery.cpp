/*
 * Keeps the data a flash write's erases take in a recovery file, and finds and reads such files
 * later. Keep writes the file and then remembers its contents, and Drop deletes the file and
 * forgets them. The free functions need no keeper object: they list the folder, load a file, or
 * tell whether a path lies directly in that folder.
 */
#include "PageRecovery.h"

#include "flash/RecoveryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace {
// No recovery file is larger than twice the largest chip.
constexpr qint64 MostRecoveryBytes = qint64(64) << 20;
} // namespace

void TPageRecovery::Keep(const TFlashRecovery& Recovery)
{
    MakeRecoveryFolder();
    // Path is set before the file is written, so the error below and Where can name it.
    Path = NewRecoveryPath(IdText(Recovery.Id, ""));
    const std::vector<uint8_t> Bytes = RecoveryBytes(Recovery);
    // The bytes go to a temporary file that commit renames, so a failed write leaves no partial
    // file under Path. A short write counts as a failure too.
    QSaveFile File(QString::fromStdString(Path));
    // QSaveFile syncs it to the disk before it takes the name.
    if (!File.open(QIODevice::WriteOnly)
        || File.write(reinterpret_cast<const char*>(Bytes.data()), qint64(Bytes.size())) != qint64(Bytes.size())
        || !File.commit())
        throw std::runtime_error("cannot keep what the erases take in " + Path + " (" + File.errorString().toStdString()
            + "): nothing was changed");
    // Reached only after a successful commit, so Held never reports data that did not get to its
    // file.
    Kept = Recovery;
}

void TPageRecovery::Drop()
{
    if (!Path.empty())
        QFile::remove(QString::fromStdString(Path));
    Kept.reset();
}

std::string TPageRecovery::PutsItBack() const
{
    return "Write again finishes the write with it, or Recover... puts it back";
}

std::vector<std::string> RecoveryFilesLeft()
{
    const QDir Folder(QString::fromStdString(RecoveryFolder()));
    std::vector<std::string> Found;
    // QDir::Time sorts the newest first, and Reversed turns that into oldest first.
    for (const QFileInfo& File :
        Folder.entryInfoList({QStringLiteral("*.recovery")}, QDir::Files, QDir::Time | QDir::Reversed))
        Found.push_back(File.absoluteFilePath().toStdString());
    return Found;
}

TFlashRecovery ReadRecoveryFile(const std::string& Path)
{
    QFile File(QString::fromStdString(Path));
    const QFileInfo Info(File);
    if (!Info.isFile())
        throw std::runtime_error(Path + " is no regular file");
    // Checked before readAll, so an oversized file is never loaded into memory. A file of exactly
    // 67108864 bytes still passes.
    if (Info.size() > MostRecoveryBytes)
        throw std::runtime_error(Path + " is larger than any recovery file");
    if (!File.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + Path + ": " + File.errorString().toStdString());
    const QByteArray Read = File.readAll();
    try {
        return ParseRecovery(std::vector<uint8_t>(Read.begin(), Read.end()));
    } catch (const TRecoveryDamaged& Damaged) {
        throw std::runtime_error(Path + " cannot be restored: " + Damaged.what());
    }
}

bool InRecoveryFolder(const std::string& Path)
{
    // Only the parent directory is compared, so a file in a subfolder does not count.
    return QFileInfo(QString::fromStdString(Path)).absolutePath()
        == QFileInfo(QString::fromStdString(RecoveryFolder())).absoluteFilePath();
}
