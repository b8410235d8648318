/*
 * A dialog for choosing a transceiver and a rotator model, their device or host:port and baud
 * rate, and whether the transceiver is polled. The constructor reads the stored values and builds
 * two identical groups with BuildDevice, which fills the Device's widget pointers. PortOf and
 * Chosen read those widgets back into rig::RigSettings. RunTest uses that result to open the
 * devices, and Store writes it to the settings. The Save button closes the dialog only when the
 * settings were saved.
 */
#include "ui/rig_dialog.h"
#include "ui/program_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek::ui {

namespace {

// These are the baud rates on offer, and 0 stands for the model's default. If the stored speed is
// not in this list, the combo keeps its first entry, so saving writes 0.
constexpr int kSpeeds[] = {0, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// 145000000 Hz becomes "145,000000 MHz", with a decimal comma.
QString Megahertz(double hz) { return QString::number(hz / 1e6, 'f', 6).replace('.', ',') + " MHz"; }

}  // namespace

rig::RigSettings StoredRigSettings(const ProgramSettings& settings) {
  // Adapts ProgramSettings::Get to the key reader that ReadRigSettings takes.
  return rig::ReadRigSettings([&settings](std::string_view key) { return settings.Get(key); });
}

TRigDialog::TRigDialog(ProgramSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setObjectName("TRigDialog");
  AddHelpKey(this, kHelpRig);  // F1
  setWindowTitle("Transceiver / Rotor");
  const rig::RigSettings now = StoredRigSettings(settings_);
  auto* v = new QVBoxLayout(this);
  auto* devices = new QHBoxLayout;
  // BuildDevice fills rig_ and rotator_ as a side effect. Chosen depends on them, so both groups
  // must be built before any button can act.
  devices->addWidget(BuildDevice("Transceiver", "Rig", rig::RigModels(), now.rig, rig_));
  devices->addWidget(BuildDevice("Rotor", "Rotor", rig::RotatorModels(), now.rotator, rotator_));
  v->addLayout(devices, 1);
  poll_ = new QCheckBox("Transceiver abfragen (alle 0,5 s): Band, Mode und Frequenz folgen ihm");
  poll_->setObjectName("cbRigPoll");
  poll_->setChecked(now.poll);
  v->addWidget(poll_);
  result_ = new QLabel;
  result_->setObjectName("lRigTest");
  result_->setWordWrap(true);
  result_->setMinimumHeight(3 * fontMetrics().height());
  result_->setStyleSheet("color: navy;");
  v->addWidget(result_);
  auto* buttons = new QHBoxLayout;
  auto* test = new QPushButton("Test");
  test->setObjectName("btnRigTest");
  auto* save = new QPushButton("Speichern");
  save->setObjectName("btnRigOK");
  save->setDefault(true);
  auto* cancel = new QPushButton("Abbrechen");
  cancel->setObjectName("btnRigAbbruch");
  buttons->addWidget(test);
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  v->addLayout(buttons);
  connect(test, &QPushButton::clicked, this, [this] { RunTest(); });
  // If Store fails, it has already shown its warning, and the dialog stays open with the
  // operator's choices.
  connect(save, &QPushButton::clicked, this, [this] {
    if (Store()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(860, 520);
}

QWidget* TRigDialog::BuildDevice(const QString& title, const char* prefix, const std::vector<rig::ModelInfo>& models,
                                 const rig::PortSettings& now, Device& d) {
  auto* box = new QGroupBox(title);
  box->setObjectName(QStringLiteral("group%1").arg(prefix));
  auto* form = new QFormLayout(box);
  d.filter = new QLineEdit;
  d.filter->setObjectName(QStringLiteral("e%1Suche").arg(prefix));
  d.filter->setPlaceholderText("Hersteller, Modell oder Nummer");
  d.filter->setClearButtonEnabled(true);
  form->addRow("Modell suchen:", d.filter);
  d.models = new QListWidget;
  d.models->setObjectName(QStringLiteral("list%1Modelle").arg(prefix));
  // Row 0 is the "none" entry and carries model 0.
  auto* none = new QListWidgetItem(title == "Rotor" ? "kein Rotor" : "kein Transceiver", d.models);
  none->setData(Qt::UserRole, 0);
  for (const rig::ModelInfo& m : models) {
    auto* item = new QListWidgetItem(
        QStringLiteral("%1 %2 (%3)").arg(QString::fromStdString(m.maker), QString::fromStdString(m.name)).arg(m.model),
        d.models);
    item->setData(Qt::UserRole, m.model);
    // Preselects the stored model. If nothing matches, including a stored 0, the "none" row is
    // chosen just below.
    if (m.model == now.model) d.models->setCurrentItem(item);
  }
  if (!d.models->currentItem()) d.models->setCurrentItem(none);
  form->addRow(d.models);
  // The search keeps the chosen model in view and hides what does not match.
  connect(d.filter, &QLineEdit::textChanged, this, [list = d.models](const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      // Row 0 is never hidden, so "no device" stays selectable. An empty filter shows every row.
      item->setHidden(i > 0 && !text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive));
    }
    // The list scrolls only when the chosen item is still visible.
    if (list->currentItem() && !list->currentItem()->isHidden()) list->scrollToItem(list->currentItem());
  });
  d.device = new QLineEdit(QString::fromStdString(now.device));
  d.device->setObjectName(QStringLiteral("e%1Geraet").arg(prefix));
  d.device->setPlaceholderText("/dev/ttyUSB0 oder localhost:4532");
  form->addRow(QString::fromUtf8("Gerät oder Host:Port:"), d.device);
  d.speed = new QComboBox;
  d.speed->setObjectName(QStringLiteral("c%1Speed").arg(prefix));
  for (int speed : kSpeeds) {
    d.speed->addItem(speed == 0 ? QString("Standard des Modells") : QString::number(speed), speed);
    if (speed == now.speed) d.speed->setCurrentIndex(d.speed->count() - 1);
  }
  form->addRow("Geschwindigkeit (Baud):", d.speed);
  return box;
}

rig::PortSettings TRigDialog::PortOf(const Device& d) {
  rig::PortSettings p;
  // If no item is current, the result is model 0, the same as "none".
  p.model = d.models->currentItem() ? d.models->currentItem()->data(Qt::UserRole).toInt() : 0;
  // Trimmed, so stray spaces typed around a path or host are not stored.
  p.device = d.device->text().trimmed().toStdString();
  p.speed = d.speed->currentData().toInt();
  return p;
}

rig::RigSettings TRigDialog::Chosen() const {
  rig::RigSettings s;
  s.rig = PortOf(rig_);
  s.rotator = PortOf(rotator_);
  s.poll = poll_->isChecked();
  return s;
}

QString TRigDialog::RunTest() {
  const rig::RigSettings s = Chosen();
  QStringList lines;
  // Model 0 means no device was chosen, so nothing is opened.
  if (s.rig.model == 0) {
    lines << "Transceiver: keiner gewählt";
  } else {
    auto port = rig::MakeHamlibRig(s.rig);
    double hz = 0;
    std::string mode;
    // Short-circuit evaluation: a failed Open skips both reads, and the else branch reports
    // LastError from whichever step failed.
    if (port->Open() && port->ReadFrequency(hz) && port->ReadMode(mode)) {
      lines << QStringLiteral("Transceiver %1: %2, %3")
                   .arg(QString::fromStdString(port->Name()), Megahertz(hz), QString::fromStdString(mode));
    } else {
      lines << QStringLiteral("Transceiver %1: %2")
                   .arg(QString::fromStdString(port->Name()), QString::fromStdString(port->LastError()));
    }
  }
  if (s.rotator.model == 0) {
    lines << "Rotor: keiner gewählt";
  } else {
    auto port = rig::MakeHamlibRotator(s.rotator);
    double az = 0;
    if (port->Open() && port->ReadAzimuth(az)) {
      lines << QString::fromUtf8("Rotor %1: steht auf %2°").arg(QString::fromStdString(port->Name())).arg(az, 0, 'f', 0);
    } else {
      lines << QStringLiteral("Rotor %1: %2")
                   .arg(QString::fromStdString(port->Name()), QString::fromStdString(port->LastError()));
    }
  }
  result_->setText(lines.join("\n"));
  // Also returns the text that is shown, so a caller can read the result without the label.
  return result_->text();
}

bool TRigDialog::Store() {
  // The values are put into settings_ before Save. If the save fails, they remain changed in
  // memory.
  rig::WriteRigSettings(Chosen(), [this](std::string_view k, std::string_view v) { settings_.Set(k, v); });
  // Save reports success with 0.
  if (settings_.Save() == 0) return true;
  QMessageBox::warning(this, "Transceiver / Rotor",
                       QString::fromUtf8("Die Einstellungen konnten nicht gespeichert werden."));
  return false;
}

}  // namespace vek::ui
