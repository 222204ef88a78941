#pragma once

#include <QByteArray>
#include <QString>

class QFileDialog;

// The window's two file dialogs, shared by every page that opens or saves.
struct TFileDialogs {
    QFileDialog* Open;
    QFileDialog* SaveAs;
};

// Shows one of the window's shared file dialogs set up for this use; the
// chosen path, or empty when the user cancelled.
QString ChosenFile(QFileDialog* Dialog, const QString& Title, const QString& Filters, const QString& DefaultSuffix);

// Raises "<What> <path>. <reason>", the error the window shows.
[[noreturn]] void RaiseFileError(const char* What, const QString& Path, const QString& Reason);

// Writes a whole file aside and puts it in place only when complete, so a
// failure never leaves a half-written file or loses the previous one; where
// the folder takes no file aside, writes it in place. Raises the error the
// window shows.
void WriteWholeFile(const QString& Path, const QByteArray& Bytes);
