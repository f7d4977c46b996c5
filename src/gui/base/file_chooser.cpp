/*
 * Shows the file dialogs for picking the quote program and the session export file, returning
 * absolute paths with native separators, or empty on cancel. A process-wide pending choice, set
 * under a mutex by the test hook, is taken by the next dialog call instead of showing any dialog,
 * and each setting serves just one call.
 */
#include "gui/base/file_chooser.h"

#include <mutex>
#include <utility>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>

namespace vantrell {
namespace {

std::mutex nextMutex;
std::optional<QString> nextChoice;

// Takes the pending choice and leaves none, so a queued path answers exactly one dialog call.
std::optional<QString> takeNextChoice() {
    std::lock_guard lock(nextMutex);
    return std::exchange(nextChoice, std::nullopt);
}

}  // namespace

bool QuoteProgramFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
    const auto* fs = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Without a file system model behind it, the filter lets every row through.
    if (!fs) return true;
    const QFileInfo info = fs->fileInfo(fs->index(row, 0, parent));
    if (info.isDir()) return true;
    if (info.suffix().compare("exe", Qt::CaseInsensitive) == 0) return true;
#ifndef Q_OS_WIN
    if (info.isFile() && info.isExecutable()) return true;
#endif
    return false;
}

QString FileChooser::chooseQuoteProgram(QWidget* parent) {
    if (auto next = takeNextChoice()) return *next;
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
#ifdef Q_OS_WIN
    dialog.setNameFilter("行情软件 (*.exe)");
#else
    // Programs here mostly have no ending: the proxy shows .exe files and executables.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter("行情软件 (*)");
    dialog.setProxyModel(new QuoteProgramFilter(&dialog));
#endif
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QDir::toNativeSeparators(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath());
}

QString FileChooser::chooseSessionExport(QWidget* parent) {
    if (auto next = takeNextChoice()) return *next;
    const QString file = QFileDialog::getSaveFileName(
        parent, QStringLiteral("导出会话"), QStringLiteral("cookie.txt"),
        QStringLiteral("会话文件 (*.txt);;所有文件 (*)"));
    return file.isEmpty() ? QString()
                          : QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}

void FileChooser::setNextChoice(std::optional<QString> path) {
    std::lock_guard lock(nextMutex);
    nextChoice = std::move(path);
}

}  // namespace vantrell
