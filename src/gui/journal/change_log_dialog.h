#pragma once

#include <vector>

#include <QDialog>

#include "core/journal/setting_change.h"

namespace vantrell {

// "修改记录": the changes made to the settings, newest first (时间, 操作人, 站点, 分组, 设置项,
// 原值, 新值), secrets as the journal keeps them ("***"). Read only.
class ChangeLogDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ChangeLogDialog(const std::vector<SettingChange>& changes, QWidget* parent = nullptr);
};

}  // namespace vantrell
