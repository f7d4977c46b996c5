/*
 * Plays alarm sounds through QSoundEffect. play() builds the file path from the sound folder and
 * hands it to the GUI thread. There playOnGuiThread() drops the previous effect and starts a new
 * one. If the file is missing or unreadable, or loading later reports an error, it calls the
 * fallback instead. currentFile_ tracks the sound started last and is cleared by every fallback.
 */
#include "gui/alerts/qt_sound_player.h"

#include <filesystem>

#include <QApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QSoundEffect>
#include <QUrl>

#include "core/alerts/sound_path.h"

namespace vantrell {

QtSoundPlayer::QtSoundPlayer(const std::string& soundDir, QObject* parent)
    : QObject(parent),
      soundDir_(QString::fromStdString(soundDir)),
      fallback_([] { QApplication::beep(); }) {}

void QtSoundPlayer::setFallback(std::function<void()> fallback) { fallback_ = std::move(fallback); }

void QtSoundPlayer::play(const std::string& name) {
    const auto path = std::filesystem::path(soundDir_.toStdString()) / soundFileName(name);
    const QString file = QString::fromStdString(path.string());
    // Direct on the GUI thread, queued to it from any other; never waits for the sound.
    QMetaObject::invokeMethod(
        this, [this, file] { playOnGuiThread(file); }, Qt::AutoConnection);
}

void QtSoundPlayer::fallBack() {
    currentFile_.clear();
    if (fallback_) fallback_();
}

void QtSoundPlayer::playOnGuiThread(const QString& file) {
    // The old effect is stopped and disconnected before deletion, so its late status changes
    // cannot trigger a fallback meant for the new sound.
    if (effect_) {
        effect_->stop();
        effect_->disconnect(this);
        effect_->deleteLater();
        effect_ = nullptr;
    }
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable()) {
        fallBack();
        return;
    }
    // Parented to the player, so an effect not yet deleted goes with the player.
    auto* effect = new QSoundEffect(this);
    effect_ = effect;
    currentFile_ = file;
    // An unreadable recording shows as an error once loading fails.
    connect(effect, &QSoundEffect::statusChanged, this, [this, effect] {
        // Comparing with effect_ ignores errors from an effect that a newer sound has already
        // replaced.
        if (effect == effect_ && effect->status() == QSoundEffect::Error) fallBack();
    });
    effect->setSource(QUrl::fromLocalFile(file));
    effect->play();
}

}  // namespace vantrell
