#pragma once

#include <vector>

#include <QString>

class QWidget;

namespace vantrell {

// The program's message boxes, all through one place so that tests answer them ahead instead
// of waiting for a click.
class MessageDialog {
  public:
    enum class Kind { Information, Error, Question };
    struct Shown {
        Kind kind;
        QString caption;
        QString text;
    };

    static void information(QWidget* parent, const QString& caption, const QString& text);
    // The standard error box: the application's title as caption, the error's own text.
    static void error(QWidget* parent, const QString& text);
    // Yes/No; true for Yes.
    static bool question(QWidget* parent, const QString& caption, const QString& text);

    // Test hooks. In test mode no box is shown: every call is recorded, and a question returns
    // the next queued answer (Yes when none is queued).
    static void setTestMode(bool on);
    static void setNextAnswer(bool yes);
    static std::vector<Shown> takeShown();

  private:
    static bool record(Kind kind, const QString& caption, const QString& text, bool* answer);
};

}  // namespace vantrell
