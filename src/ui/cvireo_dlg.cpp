#include "ui/cvireo_dlg.h"

#include <utility>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QThread>

#include "layout/dialog_units.h"
#include "text/string_table.h"
#include "ui/help_host.h"
#include "ui/help_topics.h"
#include "ui/images.h"
#include "ui/input_history.h"
#include "ui/lamp.h"
#include "ui/log_export.h"
#include "ui/main_about_box.h"
#include "ui/main_interface_combo.h"
#include "ui/mode_record.h"
#include "ui/popup_menu.h"
#include "ui/result_list_view.h"
#include "ui/single_line_input.h"
#include "ui/system_menu.h"
#include "ui/window_placement.h"

namespace vireo {
namespace {

constexpr int kPointSize = 10;
constexpr int kWidthDu = 346;
constexpr int kHeightDu = 244;
// Below this the list would have no room for a row.
constexpr int kMinimumHeightDu = 140;

constexpr const char* kInterfaceSection = "Interface";

// Help popup commands.
constexpr int kHelpScreen = 32747;
constexpr int kHelpContents = 32748;

}  // namespace

CVireoDlg::CVireoDlg(SettingsStore& settings, ToolFactory tools,
                     std::shared_ptr<Resolver> resolver, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settings_(settings),
      tools_(std::move(tools)),
      lookups_(std::move(resolver),
               [this](std::function<void()> task) {
                 QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
               }),
      help_(std::make_unique<HelpHost>(this)),
      logServices_(std::make_unique<QtLogExportServices>()) {
  setObjectName(QStringLiteral("CVireoDlg"));
  setWindowTitle(QStringLiteral("Vireo Ver1.0"));
  // Decoding and handing over every size of the icon costs a good part of
  // the start: the window opens with the small ones and is given the rest
  // after its first paint.
  setWindowIcon(SmallApplicationIcon());
  setAttribute(Qt::WA_AlwaysShowToolTips);
  setFont(DialogFont(kPointSize));
  setSizeGripEnabled(false);
  CreateControls();

  for (const QString& entry : LoadInputHistory(settings_)) hostCombo_->addItem(entry);
  hostCombo_->setEditText(QString());

  int stored = settings_.ReadInt(kInterfaceSection, "Mode", kConnectionTest);
  // A hand-edited or foreign value would leave the window without a mode.
  if (FindModeRecord(static_cast<ToolMode>(stored)) == nullptr) stored = kConnectionTest;
  SwitchMode(static_cast<ToolMode>(stored));

  RestorePlacement();
  LayOutListAndStatus();

  auto* systemMenuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
  connect(systemMenuKey, &QShortcut::activated, this,
          [this] { ShowSystemMenu(mapToGlobal(QPoint(0, 0))); });
  auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(helpKey, &QShortcut::activated, this, [this] { help_->ShowTopic(ModeHelpTopic(mode_)); });
}

CVireoDlg::~CVireoDlg() = default;

void CVireoDlg::CreateControls() {
  const DialogUnits units(font());
  setFixedWidth(units.X(kWidthDu));
  setMinimumHeight(units.Y(kMinimumHeightDu));
  setMaximumHeight(QWIDGETSIZE_MAX);
  resize(units.X(kWidthDu), units.Y(kHeightDu));

  auto place = [&](int id, QWidget* widget, QRect du) {
    widget->setGeometry(units.Rect(du.x(), du.y(), du.width(), du.height()));
    widget->setObjectName(QStringLiteral("control%1").arg(id));
    controls_[id] = widget;
  };
  auto label = [&](int id, const QString& text, Qt::Alignment align, QRect du) {
    auto* l = new QLabel(text, this);
    l->setAlignment(align | Qt::AlignVCenter);
    place(id, l, du);
    // A static's box is its text line; centring on it keeps the text level
    // with the input beside it.
    l->setGeometry(l->geometry().adjusted(0, -2, 0, 2));
    return l;
  };
  // Push buttons stay auto-default: Enter acts on the focused button, and on
  // the start button from any other control.
  auto button = [&](int id, const QString& text, QRect du) {
    auto* b = new QPushButton(text, this);
    place(id, b, du);
    return b;
  };

  // The mode buttons: push-like radio buttons that show their image.
  modeGroup_ = new QButtonGroup(this);
  modeGroup_->setExclusive(true);
  std::vector<QWidget*> order;  // the tab order follows the layout
  for (const ModeRecord& record : ModeRecords()) {
    const ToolMode mode = record.mode;
    auto* b = button(mode, QString(), QRect(record.button.x, 0, record.button.width, 13));
    b->setCheckable(true);
    b->setAccessibleName(record.caption);
    b->setToolTip(QString::fromStdString(StringTableText(record.button.tooltipId).value_or("")));
    b->setIconSize(b->size() - QSize(6, 4));
    modeGroup_->addButton(b, mode);
    modeButtons_[mode] = b;
    order.push_back(b);
    connect(b, &QPushButton::clicked, this, [this, mode] { SwitchMode(mode); });
  }

  label(kInterfaceLabel, QStringLiteral("インターフェース"), Qt::AlignRight, QRect(15, 29, 51, 8));
  interfaceCombo_ = new InterfaceComboBox(this);
  place(kInterfaceCombo, interfaceCombo_, QRect(68, 27, 106, 13));

  targetLabel_ = label(kTargetLabel, QStringLiteral("ホスト名・IPアドレス"), Qt::AlignRight,
                       QRect(1, 52, 65, 8));
  hostCombo_ = new QComboBox(this);
  hostCombo_->setEditable(true);
  hostCombo_->setInsertPolicy(QComboBox::NoInsert);
  // Inline completion would turn a typed "10.0.0.1" into a remembered
  // "10.0.0.12" and change the letter case of a typed name.
  hostCombo_->setCompleter(nullptr);
  hostCombo_->setMaxVisibleItems(kHistoryLength);
  KeepFirstLine(hostCombo_->lineEdit());
  place(kHostCombo, hostCombo_, QRect(68, 50, 106, 13));
  hostCombo_->hide();
  networkEdit_ = new QLineEdit(this);
  KeepFirstLine(networkEdit_);
  place(kNetworkEdit, networkEdit_, QRect(68, 50, 105, 13));
  networkEdit_->hide();

  maskLabel_ = label(kMaskLabel, QStringLiteral("サブネットマスク"), Qt::AlignRight,
                     QRect(4, 68, 61, 8));
  maskCombo_ = new QComboBox(this);
  for (const char* mask : kMaskChoices) maskCombo_->addItem(QString::fromLatin1(mask));
  maskCombo_->setCurrentIndex(-1);
  place(kMaskCombo, maskCombo_, QRect(68, 65, 106, 13));

  settingsButton_ = button(kSettingsButton, QStringLiteral("条件設定"), QRect(180, 26, 46, 18));
  startButton_ = button(kStartButton, QStringLiteral("開 始"), QRect(180, 49, 46, 29));
  startButton_->setDefault(true);
  helpButton_ = button(kHelpButton, QStringLiteral("ヘルプ"), QRect(292, 49, 47, 15));
  exitButton_ = button(kExitButton, QStringLiteral("終 了"), QRect(236, 49, 46, 15));
  logButton_ = button(kLogButton, QStringLiteral("ログ出力"), QRect(236, 69, 104, 13));
  logButton_->setEnabled(false);

  list_ = new ResultListView(*this, this);
  place(kResultList, list_, QRect(5, 83, 335, 145));

  const int lampSide = std::min(units.X(9), units.Y(9)) - 1;
  const struct { int x, y; LampImage on; int captionId; QRect caption; const char* text; } lamps[kLampCount] = {
      {234, 23, LampImage::Green, 1029, QRect(244, 24, 39, 8), "NS Lookup"},
      {234, 33, LampImage::Yellow, 1030, QRect(243, 34, 42, 8), "表示待データ"},
      {290, 23, LampImage::Magenta, 1031, QRect(299, 24, 39, 8), "送信スレッド"},
      {290, 33, LampImage::Cyan, 1032, QRect(299, 34, 39, 8), "受信スレッド"}};
  for (int i = 0; i < kLampCount; ++i) {
    lamps_[i] = new Lamp(lamps[i].on, lampSide, this);
    place(kFirstLamp + i, lamps_[i], QRect(lamps[i].x, lamps[i].y, 9, 9));
    label(lamps[i].captionId, QString::fromUtf8(lamps[i].text), Qt::AlignLeft, lamps[i].caption);
  }

  statusLine_ = new QLabel(this);
  statusLine_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  statusLine_->setTextFormat(Qt::PlainText);
  statusLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  place(kStatusLine, statusLine_, QRect(5, 232, 335, 9));

  // Tab order follows the layout: modes, inputs, buttons, list.
  order.insert(order.end(), {interfaceCombo_, hostCombo_, networkEdit_, maskCombo_, settingsButton_,
                             startButton_, exitButton_, helpButton_, logButton_, list_});
  for (std::size_t i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);

  // A click while a run is active asks it to stop.
  connect(startButton_, &QPushButton::clicked, this, &CVireoDlg::StartRun);
  connect(exitButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(settingsButton_, &QPushButton::clicked, this, &CVireoDlg::ShowSettings);
  connect(helpButton_, &QPushButton::clicked, this, &CVireoDlg::ShowHelpMenu);
  connect(logButton_, &QPushButton::clicked, this, [this] {
    ShowLogMenu(logButton_,
                LogSource{mode_, RunActive(), list_->RowCount(), &list_->Store(), &run_, &settings_},
                *logServices_);
  });
}

QWidget* CVireoDlg::Control(int id) const {
  auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

QPushButton* CVireoDlg::ModeButton(ToolMode mode) const {
  auto found = modeButtons_.find(mode);
  return found == modeButtons_.end() ? nullptr : found->second;
}

Lamp* CVireoDlg::LampControl(int lamp) const {
  return lamp >= kLampNameLookup && lamp <= kLampReceive ? lamps_[lamp - kLampNameLookup] : nullptr;
}

void CVireoDlg::LayOutListAndStatus() {
  if (list_ == nullptr) return;
  const QRect client = rect();
  QRect status = statusLine_->geometry();
  status.moveBottom(client.bottom() - 4);
  statusLine_->setGeometry(status);
  QRect listBox = list_->geometry();
  listBox.setBottom(status.top() - 4 - 1);
  list_->setGeometry(listBox);
}

void CVireoDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (!isMinimized()) LayOutListAndStatus();
}

void CVireoDlg::RestorePlacement() {
  const int x = settings_.ReadInt(kInterfaceSection, "x", -1);
  const int y = settings_.ReadInt(kInterfaceSection, "y", -1);
  const int cx = settings_.ReadInt(kInterfaceSection, "cx", -1);
  const int cy = settings_.ReadInt(kInterfaceSection, "cy", -1);
  if (x == -1 || y == -1 || cx == -1 || cy == -1) return;
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->availableGeometry());
  const std::optional<QRect> usable =
      UsablePlacement(x, y, cx, cy, style()->pixelMetric(QStyle::PM_TitleBarHeight), screens);
  // Off every screen or larger than it: the template's size, placed by the
  // window manager.
  if (!usable) return;
  // The client rectangle, as saved; the width is the template's.
  setGeometry(usable->x(), usable->y(), width(), std::max(usable->height(), minimumHeight()));
}

void CVireoDlg::SavePlacement() {
  if (isMinimized() || isMaximized()) return;
  const QRect client = geometry();
  settings_.WriteStrings(kInterfaceSection, {{"x", std::to_string(client.x())},
                                             {"y", std::to_string(client.y())},
                                             {"cx", std::to_string(client.width())},
                                             {"cy", std::to_string(client.height())}});
}

void CVireoDlg::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (!std::exchange(fullIconPending_, false)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        const QIcon icon = ApplicationIcon();
        setWindowIcon(icon);
        // The program's other windows take theirs from the application.
        QGuiApplication::setWindowIcon(icon);
      },
      Qt::QueuedConnection);
}

void CVireoDlg::setVisible(bool visible) {
  // Shown, a dialog hands its focus widget a focus-in of its own although the
  // window is not active yet: the empty target field then draws its cursor and
  // asks the input method which way text runs, and Qt's Wayland input context
  // answers through a seat the compositor may not have announced (or have at
  // all), and crashes. The field keeps the focus and gets it when the window is
  // activated, as in any window.
  QWidget* const focus = visible && !isVisible() && !isActiveWindow() ? focusWidget() : nullptr;
  if (focus != nullptr) focus->clearFocus();
  QDialog::setVisible(visible);
  if (focus != nullptr) focus->setFocus();
}

void CVireoDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!firstShow_) return;
  firstShow_ = false;
  if (settings_.ReadInt(kInterfaceSection, "ecf", 0) == 0) {
    help_->ShowContents();
    settings_.WriteInt(kInterfaceSection, "ecf", 1);
  }
}

void CVireoDlg::done(int result) {
  // A tool thread still reports to this window; it stays until the run ends.
  if (RunActive()) return;
  if (isVisible()) SavePlacement();
  help_->Quit();
  QDialog::done(result);
}

void CVireoDlg::reject() {
  // Escape during a run would end the program under the user's hands.
  if (RunActive()) return;
  QDialog::reject();
}

void CVireoDlg::closeEvent(QCloseEvent* event) {
  if (RunActive()) {
    // Closing from the window manager during a run: stop it and close once
    // its end notice has arrived.
    event->ignore();
    closePending_ = true;
    if (startButton_->isEnabled()) RequestStop();
    return;
  }
  QDialog::closeEvent(event);
}

void CVireoDlg::contextMenuEvent(QContextMenuEvent* event) {
  QWidget* under = childAt(event->pos());
  if (under == nullptr || qobject_cast<QLabel*>(under) != nullptr) {
    ShowSystemMenu(event->globalPos());
    event->accept();
    return;
  }
  QDialog::contextMenuEvent(event);
}

std::unique_ptr<QMenu> CVireoDlg::BuildSystemMenu() {
  SystemMenuHandlers handlers;
  handlers.minimize = [this] { showMinimized(); };
  handlers.close = [this] { close(); };
  handlers.helpContents = [this] { help_->ShowFinder(); };
  handlers.about = [this] { ShowAboutBox(); };
  return BuildSystemMenuFor(this, !RunActive(), handlers);
}

void CVireoDlg::ShowSystemMenu(const QPoint& globalPos) {
  std::unique_ptr<QMenu> menu = BuildSystemMenu();
  menu->exec(globalPos);
}

void CVireoDlg::ShowAboutBox() { RunAboutBox(this); }

void CVireoDlg::ShowHelpMenu() {
  const std::vector<PopupItem> items = {{QStringLiteral("画面"), kHelpScreen, false},
                                        {QStringLiteral("目次"), kHelpContents, false},
                                        PopupItem::Separator(),
                                        {QStringLiteral("キャンセル"), 0, false}};
  const int command =
      RunPopupMenu(items, helpButton_->mapToGlobal(QPoint(0, helpButton_->height())), this);
  if (command == kHelpScreen) help_->ShowTopic(kMainWindowTopic);
  if (command == kHelpContents) help_->ShowFinder();
}

}  // namespace vireo
