/*
 * Lays out the settings page: a grid of alarm thresholds with their on and SMS switches, the SMS
 * phone and signature box, the two quote-program pickers, the start button, a large help label and
 * a label with the config file path. The controls take their object names from the control
 * namespace, and SettingsTab looks them up by those names to wire them. The history labels get
 * figure names and sit in a box that is hidden once it is built. buildSettingsPage takes the
 * address given to the help text and the config file path it shows.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "core/monitor/control_names.h"
#include "core/monitor/figures.h"
#include "gui/widgets/form_widgets.h"
#include "gui/window/help_texts.h"
#include "gui/window/pages.h"

namespace vantrell {
namespace {

// One line of the alarm box: a caption, its threshold edit, and optional "开启" and "短信" check
// boxes. A null name means that check box is not created.
struct AlarmRow {
    const char* label;
    const char* caption;
    QPoint labelAt;
    const char* edit;
    int editTop;
    const char* box;  // "开启" switch, or nullptr
    QRect boxAt;
    const char* sms;  // "短信" switch, or nullptr
    QRect smsAt;
};

// Eight rows give six "开启" boxes and four "短信" boxes, the same counts as the arrays that
// SettingsTab indexes.
void buildAlarmBox(QWidget* page) {
    auto* g = addGroupBox(page, "GroupBox5", {3, 3, 403, 254});
    // clang-format off
    const AlarmRow rows[] = {
        // label, caption, caption at, edit, edit top,
        //  switch, switch at, SMS switch, SMS switch at
        {"Label13", "高低点报警:",       {55, 16},  control::kHighLowAlarmEdit,         13,
         control::kHighLowAlarmBox,         {264, 15, 51, 17},  nullptr,                         {}},
        {"Label14", "IP预警所在地:",     {45, 47},  control::kIpWarningEdit,            44,
         control::kIpWarningBox,            {264, 46, 51, 17},  nullptr,                         {}},
        {"Label17", "每点价值预警点:",   {31, 78},  control::kPointValueWarningEdit,    75,
         control::kPointValueWarningBox,    {264, 77, 51, 17},  control::kPointValueSmsBox,      {317, 77, 44, 17}},
        {"Label19", "持仓明细预警数量:", {19, 111}, control::kPositionWarningEdit,      108,
         control::kPositionWarningBox,      {264, 110, 51, 17}, control::kPositionDetailsSmsBox, {317, 110, 52, 17}},
        {"Label20", "客户持仓盈库预警:", {19, 142}, control::kCustomerFundsWarningEdit, 139,
         control::kCustomerFundsWarningBox, {265, 141, 50, 17}, nullptr,                         {}},
        {"Label21", "出入金预警:",       {54, 173}, control::kTransferWarningEdit,      170,
         control::kTransferWarningBox,      {265, 172, 50, 17}, control::kTransferSmsBox,        {317, 172, 52, 17}},
        {"Label25", "大资金额度监控:",   {30, 198}, control::kLargeFundsLevelEdit,      197,
         nullptr,                           {},                 nullptr,                         {}},
        {"Label41", "大资金上线预警:",   {30, 225}, control::kLargeFundsWarningEdit,    224,
         nullptr,                           {},                 control::kLargeFundsSmsBox,      {317, 226, 48, 17}},
    };
    // clang-format on
    for (const auto& r : rows) {
        // The caption labels are right-aligned against the edits at x 128.
        auto* l = addLabel(g, r.label, r.labelAt.x(), r.labelAt.y(), r.caption);
        // A caption whose right edge passes x 126 is moved left so that it ends at 126. For
        // example, a label at x 19 that is 120 wide would end at 139 and moves to x 6. Captions
        // that end before 126 stay where the table puts them.
        if (l->x() + l->width() > 126) l->move(126 - l->width(), l->y());
        // Every edit sits at x 128, is 121 wide and 21 high. Only its top comes from the row.
        addEdit(g, r.edit, {128, r.editTop, 121, 21});
        // The last two rows have no "开启" box; the last one still gets an SMS box.
        if (r.box) addCheckBox(g, r.box, r.boxAt, "开启");
        if (r.sms) addCheckBox(g, r.sms, r.smsAt, "短信");
    }
    // Unit labels for the two large-funds edits (tops 197 and 224), placed at x 264, where the
    // other rows have their "开启" box.
    addLabel(g, "Label29", 264, 200, "(万)");
    addLabel(g, "Label53", 264, 227, "(元)");
    // The interruption alarm has no threshold: its sound switch stands beside the box, level
    // with its last rows.
    addCheckBox(page, control::kInterruptionSoundBox, {418, 227, 100, 17}, "监控中断");
}

// Both phone edits and the signature edit share x 62 and width 187. The two buttons sit under
// them.
void buildSmsBox(QWidget* page) {
    auto* g = addGroupBox(page, "GroupBox9", {3, 269, 321, 138}, "短信平台设置");
    addLabel(g, "Label22", 12, 22, "手机号1:");
    addEdit(g, control::kPhone1Edit, {62, 19, 187, 21});
    addLabel(g, "Label15", 12, 50, "手机号2:");
    addEdit(g, control::kPhone2Edit, {62, 47, 187, 21});
    addLabel(g, "Label23", 6, 78, "短信签名:");
    // The signature edit starts with a fixed text. SettingsTab::smsSignature stores a loaded
    // signature without writing it into this edit.
    addEdit(g, control::kSmsSignatureEdit, {62, 75, 187, 21}, "【Brellmont】");
    addButton(g, control::kWebhooksButton, {93, 105, 75, 25}, "群通知");
    addButton(g, control::kApplyPhoneButton, {174, 105, 75, 25}, "设置生效");
}

// Each quote program has a caption, a path edit and a "选择" button on one row. SettingsTab fills
// the edit when a file is chosen.
void buildQuoteProgramBox(QWidget* page) {
    auto* g = addGroupBox(page, "GroupBox12", {3, 413, 321, 121}, "监控设置");
    addLabel(g, "Label11", 16, 17, "引入行情软件一");
    addEdit(g, control::kQuoteProgram1Edit, {16, 34, 209, 21});
    addButton(g, control::kChooseQuoteProgram1Button, {240, 32, 75, 25}, "选择");
    addLabel(g, "Label12", 16, 61, "引入行情软件二");
    addEdit(g, control::kQuoteProgram2Edit, {16, 80, 209, 21});
    addButton(g, control::kChooseQuoteProgram2Button, {240, 78, 75, 25}, "选择");
}

// The two labels that show this month's history figures; never shown.
void buildHiddenHistoryBox(QWidget* page) {
    // The history labels get figure names, so they can be found by name even though the box is
    // never shown.
    auto* g = addGroupBox(page, "GroupBox24", {330, 320, 185, 57});
    addLabel(g, "Label45", 16, 8, "本月历史手续费:");
    addLabel(g, figureName(Figure::MonthHistoryFees), 106, 8);
    addLabel(g, "Label47", 16, 30, "本月历史总盈亏:");
    addLabel(g, figureName(Figure::MonthHistoryProfit), 106, 30);
    g->hide();
}

}  // namespace

// The start button is parented to the page directly, beside the alarm box rather than inside it.
void buildSettingsPage(QWidget* page, const std::string& exemptAddress,
                       const std::string& configFile) {
    addButton(page, control::kStartButton, {418, 44, 75, 89}, "启动");
    buildAlarmBox(page);
    buildSmsBox(page);
    buildQuoteProgramBox(page);
    // The help text is built from exemptAddress by alarmHelpText and fills a 489 by 468 area to
    // the right.
    addLabel(page, "Label54", {528, 3, 489, 468},
             QString::fromStdString(alarmHelpText(exemptAddress)));
    buildHiddenHistoryBox(page);
    // Runs the full page width less 3 pixels on each side, at y 544 below the quote-program box.
    auto* file = addLabel(page, control::kConfigFileLabel, {3, 544, kPageWidth - 6, 17},
                          QStringLiteral("配置文件:") + QString::fromStdString(configFile));
    file->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

}  // namespace vantrell
