/*
 * Routes the program's message boxes through one place: each call first asks record, which in test
 * mode stores the box in a shared list and supplies a queued answer instead of showing anything.
 * The test state is a function-local static guarded by one mutex, so hooks and boxes may be called
 * from different threads.
 */
#include "gui/base/message_box.h"

#include <deque>
#include <mutex>

#include <QApplication>
#include <QMessageBox>

namespace vantrell {
namespace {

struct TestState {
    std::mutex mutex;
    bool on = false;
    std::deque<bool> answers;
    std::vector<MessageDialog::Shown> shown;
};

TestState& testState() {
    static TestState s;
    return s;
}

}  // namespace

bool MessageDialog::record(Kind kind, const QString& caption, const QString& text, bool* answer) {
    auto& s = testState();
    std::lock_guard lock(s.mutex);
    if (!s.on) return false;
    s.shown.push_back({kind, caption, text});
    if (answer) {
        *answer = s.answers.empty() ? true : s.answers.front();
        if (!s.answers.empty()) s.answers.pop_front();
    }
    return true;
}

void MessageDialog::information(QWidget* parent, const QString& caption, const QString& text) {
    if (record(Kind::Information, caption, text, nullptr)) return;
    QMessageBox::information(parent, caption, text);
}

void MessageDialog::error(QWidget* parent, const QString& text) {
    const QString caption = QApplication::applicationDisplayName();
    if (record(Kind::Error, caption, text, nullptr)) return;
    QMessageBox::critical(parent, caption, text);
}

bool MessageDialog::question(QWidget* parent, const QString& caption, const QString& text) {
    bool answer = false;
    if (record(Kind::Question, caption, text, &answer)) return answer;
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void MessageDialog::setTestMode(bool on) {
    auto& s = testState();
    std::lock_guard lock(s.mutex);
    s.on = on;
    // Turning test mode on or off drops leftover answers and records from earlier tests.
    s.answers.clear();
    s.shown.clear();
}

void MessageDialog::setNextAnswer(bool yes) {
    auto& s = testState();
    std::lock_guard lock(s.mutex);
    s.answers.push_back(yes);
}

std::vector<MessageDialog::Shown> MessageDialog::takeShown() {
    auto& s = testState();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.shown, {});
}

}  // namespace vantrell
