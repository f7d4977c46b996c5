#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include <QWidget>

#include "core/updater/progress_meter.h"
#include "core/updater/update_job.h"

namespace vantrell {

class ProgressFrame;

// The updater's one window: borderless, 580 x 309, centred, showing the progress panel. At its
// first showing it runs the update on its own thread; every change of the panel is applied
// on the window's thread. The close picture ends the program at any time.
class UpdateWindow : public QWidget {
    Q_OBJECT

  public:
    // `startProgram` replaces the direct program start (tests).
    explicit UpdateWindow(UpdateJobOptions options,
                          std::function<void(const std::filesystem::path&)> startProgram = {},
                          QWidget* parent = nullptr);
    ~UpdateWindow() override;

    ProgressFrame* progress;

    // Whether the update thread has ended.
    bool updateFinished() const { return finished_.load(); }
    UpdateOutcome outcome() const { return outcome_; }

    void cancelAndQuit();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void startUpdate();
    void finish(const UpdateResult& result);

    UpdateJobOptions options_;
    std::function<void(const std::filesystem::path&)> startProgram_;
    ProgressMeter meter_;  // touched only by the update thread after it starts
    std::atomic<bool> abort_{false};
    std::atomic<bool> finished_{false};
    UpdateOutcome outcome_ = UpdateOutcome::Failed;
    bool shown_ = false;
    std::thread thread_;
};

}  // namespace vantrell
