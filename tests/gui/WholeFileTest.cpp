#include "widgets/FileChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Runs Write as a user to whom permissions apply (root ignores them) and
// says whether it succeeded.
bool WritesAsAnOrdinaryUser(const std::function<void()>& Write)
{
    if (geteuid() != 0) {
        try {
            Write();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    const pid_t Child = fork();
    if (Child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        try {
            Write();
            _exit(0);
        } catch (const std::exception&) {
            _exit(1);
        }
    }
    int Status = 0;
    waitpid(Child, &Status, 0);
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

TEST(WholeFile, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace)
{
    QTemporaryDir Top;
    ASSERT_TRUE(Top.isValid());
    const QString Folder = Top.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(Folder));
    const QString Path = Folder + "/set.cms";
    QFile Old(Path);
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("old");
    Old.close();
    chmod(QFile::encodeName(Top.path()).constData(), 0755);
    chmod(QFile::encodeName(Path).constData(), 0666);
    chmod(QFile::encodeName(Folder).constData(), 0555);

    const QByteArray New(5000, 'n');
    EXPECT_TRUE(WritesAsAnOrdinaryUser([&] { WriteWholeFile(Path, New); }));
    QFile Written(Path);
    ASSERT_TRUE(Written.open(QIODevice::ReadOnly));
    EXPECT_EQ(Written.readAll(), New);
    EXPECT_EQ(QDir(Folder).entryList(QDir::Files), QStringList{"set.cms"}) << "nothing left aside";
    chmod(QFile::encodeName(Folder).constData(), 0755);
}

} // namespace
