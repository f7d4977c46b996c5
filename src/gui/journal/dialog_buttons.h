#pragma once

class QDialog;
class QDialogButtonBox;

namespace vantrell {

// "确定" and "取消" for the dialog, accepting and rejecting it.
QDialogButtonBox* okCancel(QDialog* dialog);

}  // namespace vantrell
