#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QString>

#include "core/alerts/alert_channels.h"

class QSoundEffect;

namespace vantrell {

// Plays the alarm sounds with Qt Multimedia on the GUI thread, one at a time: a new sound stops
// the one playing. play() returns at once from any thread. A missing or unreadable file plays
// the default alert (QApplication::beep) instead.
class QtSoundPlayer : public QObject, public SoundPlayer {
    Q_OBJECT

  public:
    // soundDir: the "sound" folder beside the executable.
    explicit QtSoundPlayer(const std::string& soundDir, QObject* parent = nullptr);

    void play(const std::string& name) override;

    // Replaces the default alert (tests count it instead of beeping).
    void setFallback(std::function<void()> fallback);
    // The file of the sound started last, empty when none or when it fell back. GUI thread.
    QString currentFile() const { return currentFile_; }

  private:
    void playOnGuiThread(const QString& file);
    void fallBack();

    QString soundDir_;
    QSoundEffect* effect_ = nullptr;
    QString currentFile_;
    std::function<void()> fallback_;
};

}  // namespace vantrell
