#pragma once

#include <functional>
#include <vector>

#include <QDialog>

#include "core/journal/silence_row.h"

class QPushButton;
class QTableWidget;

namespace vantrell {

// "静音列表": the silences in force, each with what it matches, its window, its reason and
// creator; "提前结束" ends the selected one early (through `endEarly`, which the page runs on
// the journal's thread) and takes it off the list.
class SilenceListDialog : public QDialog {
    Q_OBJECT
  public:
    SilenceListDialog(std::vector<SilenceRow> silences, std::function<void(long long id)> endEarly,
                      QWidget* parent = nullptr);

    // The window of the silence as a desk reads it: "from - to" or "每周一二 22:00-02:00".
    static QString windowText(const SilenceRow& silence);

  private:
    void endSelected();

    std::vector<SilenceRow> silences_;
    std::function<void(long long)> endEarly_;
    QTableWidget* table_ = nullptr;
    QPushButton* end_ = nullptr;
};

}  // namespace vantrell
