/*
 * Drives the contest setup dialog from a SetupModel. Bind registers each widget by name in
 * widgets_ and sends its edits, clicks and focus changes to model_, then calls SyncFromModel.
 * SyncFromModel redraws every named control from the model's state: enabled, visible, text,
 * checked, caption and invalid colouring, plus the class list and the totals grid. syncing_ stops
 * programmatic changes from being written back to the model. The buttons first complete the
 * focused field, then ask the model for a SetupResult, which Close turns into staying open,
 * accepting or rejecting. The print button rebuilds a menu of outputs and runs the chosen one
 * through an output host.
 */
#include "ui/eing_contest_std.h"

#include "export/edi_export.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/contest_rules.h"
#include "ui/program_services.h"
#include "ui/output_printing.h"
#include "ui/text_conversion.h"
#include "ui/wag_regeln.h"

namespace vek::ui {
namespace {

// 8421631 as a Windows colour value.
const QColor kInvalidColour(255, 128, 128);

// width_chars is counted in widths of 'M'; for example, 20 gives twenty 'M' advances. Zero leaves
// Qt's default width.
QLineEdit* Edit(const char* name, int max_length, int width_chars = 0) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setMaxLength(max_length);
  if (width_chars > 0) e->setMinimumWidth(e->fontMetrics().horizontalAdvance('M') * width_chars);
  return e;
}

}  // namespace

// The model exists before Build runs. SyncFromModel comes after Build because it looks up widgets
// by name and needs all of them created.
TEingContestStd::TEingContestStd(SetupContext ctx, bool edit_mode, bool after_logging, QWidget* parent)
    : QDialog(parent), model_(std::move(ctx), edit_mode, after_logging) {
  setObjectName("TEingContestStd");
  AddHelpKey(this, kHelpSetup);  // F1
  Build();
  SyncFromModel();
}

// The name becomes both the objectName and the widgets_ key. SyncFromModel finds the widget by the
// key, and eventFilter and LeaveFocusedField tell the model which field is meant by the
// objectName.
void TEingContestStd::Bind(const QString& name, QWidget* w) {
  w->setObjectName(name);
  widgets_[name] = w;
  const std::string key = name.toStdString();
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->installEventFilter(this);
    // textEdited fires only on typing, not on setText, so SyncFromModel writing the field does not
    // loop back here.
    connect(e, &QLineEdit::textEdited, this, [this, key](const QString& t) {
      model_.SetText(key, FromQt(t));
      SyncFromModel();
    });
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
    connect(memo, &QPlainTextEdit::textChanged, this, [this, key, memo] {
      // textChanged also fires on setPlainText, so the model's own text is ignored while syncing.
      if (!syncing_) model_.SetText(key, FromQt(memo->toPlainText()));
    });
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setAutoExclusive(false);  // the model keeps each group to one choice
    if (qobject_cast<QRadioButton*>(b)) b->installEventFilter(this);  // the arrow keys, see eventFilter
    connect(b, &QAbstractButton::clicked, this, [this, key, b] {
      // Clicking a radio button always chooses it, so it reports true; a check box reports the
      // state it has just toggled to.
      model_.Check(key, qobject_cast<QRadioButton*>(b) ? true : b->isChecked());
      SyncFromModel();
    });
  }
}

// The left column gets three parts of the width and the right column two; the totals run under
// both.
void TEingContestStd::Build() {
  auto* top = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  left->addWidget(BuildContestGroup());
  left->addWidget(BuildStationGroup());
  right->addWidget(BuildSettingsGroup());
  right->addWidget(BuildQuestionGroups());
  right->addStretch();
  columns->addLayout(left, 3);
  columns->addLayout(right, 2);
  top->addLayout(columns);
  top->addWidget(BuildTotalsGroup());
  // A larger dialog keeps its groups together; the room goes above the buttons.
  top->addStretch(1);

  auto* buttons = new QHBoxLayout;
  // autoDefault is off so a focused button does not take over the default role. keyPressEvent
  // presses a focused button on Enter instead. Registering each button in widgets_ lets the model
  // enable, hide or focus it by name.
  auto add_button = [&](const char* name, const QString& caption, void (TEingContestStd::*slot)()) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    widgets_[name] = b;
    connect(b, &QPushButton::clicked, this, slot);
    buttons->addWidget(b);
    return b;
  };
  // Alt with the underlined letter reaches each button from any field.
  add_button("btnOK", "&Beenden", &TEingContestStd::btnOKClick);
  add_button("btnstart", "Contest &starten", &TEingContestStd::btnstartClick);
  add_button("btnAbbruch", "&Abbrechen", &TEingContestStd::btnAbbruchClick);
  buttons->addStretch();
  // Help is not registered in widgets_, so the model's controls cannot disable, hide or focus it.
  auto* help = new QPushButton("&Hilfe");
  help->setObjectName("btnHilfe");
  help->setAutoDefault(false);
  connect(help, &QPushButton::clicked, this, [] { ShowHelp(); });
  buttons->addWidget(help);
  add_button("btnRegeln", "&Regeln", &TEingContestStd::btnRegelnClick);
  add_button("btnDruck", "&Drucken / E-Log", &TEingContestStd::btnDruckClick);
  top->addLayout(buttons);
  // The menu is created once and cleared and refilled on each click of "Drucken / E-Log".
  menu_ = new QMenu(this);
  menu_->setObjectName("outputMenu");
  menu_->setToolTipsVisible(true);
}

QWidget* TEingContestStd::BuildContestGroup() {
  auto* g = new QGroupBox("Contest");
  auto* grid = new QGridLayout(g);
  // captions_ maps a control's name to its label, so SyncFromModel can replace the label's text
  // with the model's caption.
  auto label = [&](const char* text, const char* for_control) {
    auto* l = new QLabel(QString::fromUtf8(text));
    captions_[for_control] = l;
    return l;
  };
  grid->addWidget(label("Contestname:", "eName"), 0, 0);
  auto* name = Edit("eName", 25, 20);
  Bind("eName", name);
  grid->addWidget(name, 0, 1, 1, 3);
  const struct {
    const char* caption;
    const char* name;
    int max, row, col;
  } dates[] = {{"Datum, von", "eDatumvon", 10, 1, 0}, {"bis", "eDatumbis", 10, 1, 2},
               {"UTC, von", "eZeitvon", 5, 2, 0}, {"bis", "eZeitbis", 5, 2, 2}};
  for (const auto& f : dates) {
    grid->addWidget(label(f.caption, f.name), f.row, f.col);
    // Dates take 10 characters and are shown 8 'M' wide; times take 5 and are shown 5 wide.
    auto* e = Edit(f.name, f.max, f.max == 10 ? 8 : 5);
    Bind(f.name, e);
    grid->addWidget(e, f.row, f.col + 1);
  }
  grid->addWidget(label("Teilnahmeart   ", "eteilnahmeart"), 3, 0, 1, 4);
  // The class list is not passed through Bind; its two connections below report the chosen row to
  // the model.
  classes_ = new QListWidget;
  classes_->setObjectName("eteilnahmeart");
  widgets_["eteilnahmeart"] = classes_;
  classes_->setFlow(QListView::TopToBottom);
  classes_->setResizeMode(QListView::Adjust);
  classes_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  classes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(classes_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // A click chooses even when the row is already current, which currentRowChanged alone would
    // not report.
    model_.ChooseClass(classes_->row(item));
    SyncFromModel();
  });
  // The arrow keys, Home and End choose as a click does: a class can be
  // chosen without the mouse.
  connect(classes_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 comes from clear(). While syncing, setCurrentRow only shows the model's choice, and a
    // row equal to the chosen class needs no new choice.
    if (syncing_ || row < 0 || row == model_.chosen_class()) return;
    model_.ChooseClass(row);
    SyncFromModel();
  });
  grid->addWidget(classes_, 4, 0, 1, 4);
  return g;
}

QWidget* TEingContestStd::BuildStationGroup() {
  auto* g = new QGroupBox("Station");
  auto* grid = new QGridLayout(g);
  struct Field {
    const char* name;
    const char* caption;
    int max;
    int row, col;
  };
  // Each field's label goes at (row, col) and its edit at col + 1.
  const Field fields[] = {
      {"eCall", "Call:", 12, 0, 0},  {"eDOK", "DOK", 8, 0, 2},        {"eSWL", "SWL-Nr.", 14, 1, 0},
      {"eLoc", "LOC", 6, 1, 2},      {"ecname", "Name", 50, 2, 0},    {"eStrasse", "Straße", 50, 3, 0},
      {"ePLZ", "PLZ+Ort", 5, 4, 0},  {"eLand", "Land", 50, 5, 0},
  };
  for (const Field& f : fields) {
    auto* l = new QLabel(QString::fromUtf8(f.caption));
    captions_[f.name] = l;
    grid->addWidget(l, f.row, f.col);
    // Fields longer than 12 characters are 16 'M' wide and the rest 6. For example, eSWL (14) is
    // 16 wide, while eCall (12) is 6 wide.
    auto* e = Edit(f.name, f.max, f.max > 12 ? 16 : 6);
    Bind(f.name, e);
    // The postcode shares its row with eOrt: the postcode is capped at eight digit widths, and the
    // town takes the remaining room across three columns.
    if (QString(f.name) == "ePLZ") {
      auto* town = Edit("eOrt", 44, 14);
      Bind("eOrt", town);
      auto* row = new QHBoxLayout;
      e->setMaximumWidth(e->fontMetrics().horizontalAdvance('0') * 8);
      row->addWidget(e);
      row->addWidget(town, 1);
      grid->addLayout(row, f.row, f.col + 1, 1, 3);
    } else {
      // Only the 50-character fields (Name, Straße, Land) span three columns; eSWL at 14 still
      // spans one.
      const bool wide = f.max > 14;
      grid->addWidget(e, f.row, f.col + 1, 1, wide ? 3 : 1);
    }
  }
  return g;
}

QWidget* TEingContestStd::BuildSettingsGroup() {
  auto* box = new QWidget;
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  auto* mode = new QGroupBox("Mode");
  auto* mv = new QHBoxLayout(mode);
  mv->addWidget(new QLabel("Start mit:"));
  // These buttons have no text of their own; SyncFromModel gives them the model's caption when it
  // is non-empty. As direct children of the Mode box, they form one group for the arrow keys in
  // eventFilter.
  for (const char* n : {"rcw", "rssb", "rFM", "rPR"}) {
    auto* r = new QRadioButton;
    Bind(n, r);
    mv->addWidget(r);
  }
  v->addWidget(mode);

  auto* settings = new QGroupBox("Einstellungen");
  auto* sv = new QVBoxLayout(settings);
  const char* boxes[][2] = {{"edatumauto", "Datum automatisch setzen"},
                            {"ezeitauto", "Zeit automatisch setzen"},
                            {"eBandauto", "Band automatisch entsprechend der Zeit setzen"},
                            {"eaktrsts", "RST sent mit 59(9) fest vorgeben"},
                            {"eaktrstr", "RST rcvd mit 59(9) fest vorgeben"},
                            {"crstsnichtsperren", "RSTs nicht sperren"},
                            {"cdoppelqso", "nicht gewertete Doppel-QSO in Log eintragen"}};
  for (const auto& b : boxes) {
    auto* c = new QCheckBox(QString::fromUtf8(b[1]));
    Bind(b[0], c);
    sv->addWidget(c);
  }
  auto* qsl = new QHBoxLayout;
  qsl->addWidget(new QLabel(QString::fromUtf8("Vorgaben für QSL-Druck:")));
  // Each field holds one character, and its label is taken from the model through captions_.
  for (const char* n : {"eQSLw", "eqslr"}) {
    auto* l = new QLabel(QString(n) == "eQSLw" ? "QSL s" : "QSL r");
    captions_[n] = l;
    qsl->addWidget(l);
    auto* e = Edit(n, 1, 2);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance('M') * 3);
    Bind(n, e);
    qsl->addWidget(e);
  }
  qsl->addStretch();
  sv->addLayout(qsl);
  v->addWidget(settings);

  auto* utc = new QGroupBox("Computerzeit");
  utc->setObjectName("grouputc");
  // Registering the box lets the model hide, disable or colour the whole group by one name.
  widgets_["grouputc"] = utc;
  auto* uv = new QVBoxLayout(utc);
  auto* ort = new QRadioButton(QString::fromUtf8("Computer läuft mit Ortszeit"));
  Bind("rZeitOrt", ort);
  auto* u = new QRadioButton(QString::fromUtf8("Computer läuft mit UTC-Zeit"));
  Bind("rZeitUTC", u);
  uv->addWidget(ort);
  uv->addWidget(u);
  v->addWidget(utc);
  return box;
}

QWidget* TEingContestStd::BuildQuestionGroups() {
  auto* box = new QWidget;
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  // These boxes start untitled; SyncFromModel sets their titles and the question labels from the
  // model's captions when those are non-empty.
  auto* zusatz = new QGroupBox;
  widgets_["groupZusatz"] = zusatz;
  zusatz->setObjectName("groupZusatz");
  auto* zl = new QHBoxLayout(zusatz);
  auto* jl = new QLabel;
  captions_["eJahre"] = jl;
  zl->addWidget(jl);
  auto* jahre = Edit("eJahre", 6, 6);
  Bind("eJahre", jahre);
  zl->addWidget(jahre);
  v->addWidget(zusatz);

  auto* frage = new QGroupBox;
  widgets_["GroupFrage"] = frage;
  frage->setObjectName("GroupFrage");
  auto* fl = new QHBoxLayout(frage);
  auto* fq = new QLabel;
  captions_["eHMja"] = fq;
  fl->addWidget(fq);
  auto* ja = new QRadioButton("ja");
  Bind("eHMja", ja);
  auto* nein = new QRadioButton("nein");
  Bind("eHMnein", nein);
  fl->addWidget(ja);
  fl->addWidget(nein);
  v->addWidget(frage);

  auto* zusatz2 = new QGroupBox("Wertungsgruppe");
  widgets_["GroupZusatz2"] = zusatz2;
  zusatz2->setObjectName("GroupZusatz2");
  auto* z2 = new QVBoxLayout(zusatz2);
  const char* groups[][2] = {{"rZusatz21", "S: Single = Single OP"},
                             {"rZusatz22", "M: Multi = Multi OP"},
                             {"rZusatz23", "SWL:"}};
  for (const auto& r : groups) {
    auto* b = new QRadioButton(r[1]);
    Bind(r[0], b);
    z2->addWidget(b);
  }
  v->addWidget(zusatz2);

  auto* zusatz3 = new QGroupBox("Station");
  widgets_["groupzusatz3"] = zusatz3;
  zusatz3->setObjectName("groupzusatz3");
  auto* z3 = new QVBoxLayout(zusatz3);
  auto* memo = new QPlainTextEdit;
  Bind("memogroupzusatz3", memo);
  z3->addWidget(memo);
  auto* c1 = new QCheckBox("selbstgebauter Bausatz");
  Bind("checkboxgroupzusatz3", c1);
  auto* c2 = new QCheckBox("individuelles Unikat");
  Bind("checkboxgroupzusatz3_2", c2);
  z3->addWidget(c1);
  z3->addWidget(c2);
  v->addWidget(zusatz3);
  return box;
}

QWidget* TEingContestStd::BuildTotalsGroup() {
  auto* g = new QGroupBox("Auswertung");
  g->setObjectName("groupAuswertung");
  auto* grid = new QGridLayout(g);
  // Row 0 holds each column's band name, so it has no row label; the loop starts at 1.
  const char* rows[] = {"", "QSO", "Multi", "Punkte"};
  for (int r = 1; r < 4; ++r) grid->addWidget(new QLabel(rows[r]), r, 0);
  for (int c = 0; c < 7; ++c) {
    for (int r = 0; r < 4; ++r) {
      auto* l = new QLabel;
      // Labels are named by column from 1 and row from 0, so lBand3_2 is the third column's
      // multipliers.
      l->setObjectName(QStringLiteral("lBand%1_%2").arg(c + 1).arg(r));
      l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      l->setMinimumWidth(l->fontMetrics().horizontalAdvance("000000"));
      if (r == 0) l->setStyleSheet("font-weight: bold");
      totals_[c][r] = l;
      grid->addWidget(l, r, c + 1);
    }
  }
  auto* sums = new QHBoxLayout;
  lQso_ = new QLabel;
  lQso_->setObjectName("lQSO");
  lMulti_ = new QLabel;
  lMulti_->setObjectName("lMulti");
  lPunkte_ = new QLabel;
  lPunkte_->setObjectName("lPunkte");
  lScore_ = new QLabel;
  lScore_->setObjectName("lScore");
  lScore_->setStyleSheet("font-weight: bold");
  for (QLabel* l : {lQso_, lMulti_, lPunkte_, lScore_}) sums->addWidget(l);
  sums->addStretch();
  // The sums span all eight grid columns, the row-label column plus seven bands, under the table.
  grid->addLayout(sums, 4, 0, 1, 8);
  return g;
}

void TEingContestStd::SyncFromModel() {
  // syncing_ stays set until the end, so signals and focus-out events caused by the writes below
  // do not reach the model.
  syncing_ = true;
  setWindowTitle(ToQt(model_.caption()));
  for (const auto& [name, c] : model_.controls()) {
    QWidget* w = widgets_.value(QString::fromStdString(name), nullptr);
    // Model controls with no widget of that name are skipped.
    if (!w) continue;
    w->setEnabled(c.enabled);
    w->setVisible(c.visible);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (c.max_length > 0) e->setMaxLength(c.max_length);
      const QString t = ToQt(c.text);
      // Writing only changed text keeps the cursor in place while the user types, because setText
      // moves the cursor to the end.
      if (e->text() != t) e->setText(t);
      e->setStyleSheet(c.invalid ? QStringLiteral("background-color: %1").arg(kInvalidColour.name()) : QString());
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
      const QString t = ToQt(c.text);
      if (memo->toPlainText() != t) memo->setPlainText(t);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (!c.caption.empty()) b->setText(ToQt(c.caption));
      // setChecked does not emit clicked, so the handler from Bind does not run again.
      b->setChecked(c.checked);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (!c.caption.empty()) g->setTitle(ToQt(c.caption));
      g->setStyleSheet(c.invalid ? QStringLiteral("QGroupBox { background-color: %1 }").arg(kInvalidColour.name())
                                 : QString());
    } else if (w == classes_) {
      classes_->setStyleSheet(c.invalid ? QStringLiteral("background-color: %1").arg(kInvalidColour.name())
                                        : QString());
    }
    if (auto* l = captions_.value(QString::fromStdString(name), nullptr); l && !c.caption.empty())
      l->setText(ToQt(c.caption));
  }
  // The class list: two columns above seven classes.
  if (classes_->count() != static_cast<int>(model_.class_entries().size())) {
    classes_->clear();
    for (const Text& e : model_.class_entries()) classes_->addItem(ToQt(e));
    // For example, nine classes in two columns take (9 + 1) / 2 = 5 rows; in one column they take
    // 9.
    const int rows = model_.class_list_two_columns()
                         ? static_cast<int>((model_.class_entries().size() + 1) / 2)
                         : static_cast<int>(model_.class_entries().size());
    classes_->setWrapping(model_.class_list_two_columns());
    const int row_h = classes_->fontMetrics().height() + 4;
    // At least one row of height is kept, so an empty list does not collapse.
    classes_->setFixedHeight(std::max(1, rows) * row_h + 2 * classes_->frameWidth() + 4);
    int longest = 0;
    for (const Text& e : model_.class_entries())
      longest = std::max(longest, classes_->fontMetrics().horizontalAdvance(ToQt(e)));
    const int columns = model_.class_list_two_columns() ? 2 : 1;
    // Every cell is as wide as the longest entry plus 16, so wrapping lays out two even columns.
    classes_->setGridSize(QSize(longest + 16, row_h));
    classes_->setMinimumWidth(columns * (longest + 16) + 2 * classes_->frameWidth() + 4);
  }
  // A negative choice means no class is chosen, which the list shows as no selection.
  if (model_.chosen_class() >= 0) {
    classes_->setCurrentRow(model_.chosen_class());
  } else {
    classes_->clearSelection();
  }
  if (auto* ed = qobject_cast<QLineEdit*>(widgets_.value("eDOK")); ed && captions_.contains("eDOK")) {
    const SetupControl& c = model_.controls().at("eDOK");
    if (!c.caption.empty()) captions_["eDOK"]->setText(ToQt(c.caption));
  }
  SyncTotals();
  syncing_ = false;
}

void TEingContestStd::SyncTotals() {
  const SetupModel::Totals t = model_.ComputeTotals();
  for (int c = 0; c < 7; ++c) {
    const auto& col = t.columns[static_cast<std::size_t>(c)];
    totals_[c][0]->setText(ToQt(col.band_name));
    totals_[c][1]->setText(QString::number(col.qsos));
    // The first column can show the model's text in place of a multiplier count.
    totals_[c][2]->setText(c == 0 && !t.first_multiplier_cell.empty() ? ToQt(t.first_multiplier_cell)
                                                                       : QString::number(col.multipliers));
    totals_[c][3]->setText(QString::number(col.points));
    // A hidden column hides all four labels; the multiplier row is also hidden on its own when
    // multipliers_visible is false.
    for (int r = 0; r < 4; ++r) totals_[c][r]->setVisible(col.visible && (r != 2 || col.multipliers_visible));
  }
  lQso_->setText(ToQt(t.qsos));
  lMulti_->setText(ToQt(t.multipliers));
  lPunkte_->setText(ToQt(t.points));
  lPunkte_->setVisible(t.points_visible);
  lScore_->setText(ToQt(t.score));
  lScore_->setVisible(t.score_visible);
}

void TEingContestStd::FocusModelControl() {
  if (QWidget* w = widgets_.value(QString::fromStdString(model_.focus()), nullptr)) {
    w->setFocus();
    // A group box cannot take keys usefully, so the focus goes on to the first radio button it
    // contains.
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (auto* first = g->findChild<QRadioButton*>()) first->setFocus();
    }
  }
}

void TEingContestStd::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FocusModelControl();
  // OK becomes the default button only when the model puts the focus on it.
  if (auto* ok = qobject_cast<QPushButton*>(widgets_.value("btnOK"))) ok->setDefault(model_.focus() == "btnOK");
}

bool TEingContestStd::eventFilter(QObject* watched, QEvent* event) {
  // The arrow keys choose among the radio buttons of a group, as they do in
  // any group of choices (the model, not Qt, keeps the group to one).
  if (auto* radio = qobject_cast<QRadioButton*>(watched); radio && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Down and Right give +1, Up and Left give -1, and any other key gives 0 and passes through.
    const int step = key == Qt::Key_Down || key == Qt::Key_Right ? 1 : key == Qt::Key_Up || key == Qt::Key_Left ? -1 : 0;
    if (step != 0) {
      QList<QRadioButton*> group;
      // Only visible, enabled direct children count. At either end of the group the key is
      // consumed without effect.
      for (QRadioButton* r : radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (r->isVisible() && r->isEnabled()) group << r;
      const qsizetype at = group.indexOf(radio) + step;
      if (at >= 0 && at < group.size()) {
        group[at]->setFocus(Qt::TabFocusReason);
        // click() runs the handler from Bind, which chooses the button in the model and syncs the
        // dialog.
        group[at]->click();
      }
      return true;
    }
  }
  if (auto* e = qobject_cast<QLineEdit*>(watched)) {
    const std::string name = e->objectName().toStdString();
    if (event->type() == QEvent::FocusIn) {
      // The model is told when a field is entered. It is told when a field is left only outside a
      // sync, and the sync then shows what leaving changed.
      model_.EnterField(name);
    } else if (event->type() == QEvent::FocusOut && !syncing_) {
      model_.LeaveField(name);
      SyncFromModel();
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The result is kept in outcome_. kOpen keeps the dialog open and moves the focus to the model's
// choice; kStart accepts and any other result rejects, each after a final sync.
void TEingContestStd::Close(SetupResult r) {
  outcome_ = r;
  if (r == SetupResult::kOpen) {
    SyncFromModel();
    FocusModelControl();
    return;
  }
  SyncFromModel();
  done(r == SetupResult::kStart ? QDialog::Accepted : QDialog::Rejected);
}

// A field being left by a click on a button completes first.
static void LeaveFocusedField(SetupModel& model, QWidget* dialog) {
  if (auto* e = qobject_cast<QLineEdit*>(dialog->focusWidget())) model.LeaveField(e->objectName().toStdString());
}

void TEingContestStd::btnOKClick() {
  LeaveFocusedField(model_, this);
  Close(model_.Finish());
}

void TEingContestStd::btnstartClick() {
  LeaveFocusedField(model_, this);
  Close(model_.StartContest());
}

// Cancel leaves the focused field without completing it, unlike the other buttons.
void TEingContestStd::btnAbbruchClick() { Close(model_.Cancel()); }

void TEingContestStd::btnRegelnClick() { ShowContestRules(this, model_.context().contest_code, *model_.context().port); }

void TEingContestStd::btnDruckClick() {
  LeaveFocusedField(model_, this);
  // The model prepares for printing first, and the sync shows any changes before the menu is
  // built.
  model_.PrintMenu();
  SyncFromModel();
  menu_->clear();
  for (const OutputMenuEntry& e : OutputMenu(model_.definition())) {
    QAction* a = menu_->addAction(ToQt(e.caption));
    a->setObjectName(ToQt(e.caption));
    const auto kind = OutputKindOf(e.kind);
    // An entry with no known output kind stays disabled whatever the definition says, and its
    // tooltip explains why.
    a->setEnabled(e.enabled && kind.has_value());
    if (!a->isEnabled()) a->setToolTip(QString::fromUtf8("Für diesen Contest nicht vorgesehen"));
    if (kind) connect(a, &QAction::triggered, this, [this, k = *kind] { RunMenuOutput(k); });
    if (e.separator_after) menu_->addSeparator();
  }
  // The robots of the locator contests take one EDI file per band; the fixed
  // item above stays as the contest has it.
  if (UsesBandEdi(model_.definition(), model_.context().contest_code)) {
    menu_->addSeparator();
    QAction* a = menu_->addAction(QString::fromUtf8(kBandEdiMenuCaption));
    a->setObjectName(QString::fromUtf8(kBandEdiMenuCaption));
    connect(a, &QAction::triggered, this, [this] {
      RunWithOutputHost([](const ExportInputs& in, OutputHost& host, UserPort& port) {
        RunBandEdiOutputs(in, host, port);
      });
    });
  }
  QWidget* button = widgets_.value("btnDruck");
  // The menu opens under the button's lower-left corner.
  menu_->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TEingContestStd::RunMenuOutput(OutputKind kind) {
  RunWithOutputHost([kind](const ExportInputs& in, OutputHost& host, UserPort& port) {
    RunOutput(kind, in, host, port);
  });
}

void TEingContestStd::RunWithOutputHost(
    const std::function<void(const ExportInputs&, OutputHost&, UserPort&)>& run) {
  // The inputs are rebuilt from the model's context on every run, so each output sees the current
  // setup.
  const ExportInputs in = ExportInputsFrom(model_.context());
  UserPort& port = *model_.context().port;
  // A preset output_host_ is used as it is. Otherwise this run builds its own settings and
  // QtOutputHost, which live only until the run ends.
  if (output_host_) {
    run(in, *output_host_, port);
  } else {
    ProgramSettings settings(in.files->fm().file_system());
    settings.Load();
    QtOutputHost host(this, port, &settings);
    run(in, host, port);
  }
}

void TEingContestStd::keyPressEvent(QKeyEvent* event) {
  // Enter on a button with the focus presses it, as Space does.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // A disabled button, or focus on anything other than a button, falls through to the dialog's
    // default handling.
    if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled()) {
      b->click();
      return;
    }
  }
  if (event->key() == Qt::Key_Escape) {
    // Escape completes the focused field and lets the model decide, so returning here skips
    // QDialog's own Escape handling.
    LeaveFocusedField(model_, this);
    Close(model_.Escape());
    return;
  }
  QDialog::keyPressEvent(event);
}

void TEingContestStd::reject() {
  // The title bar's close button asks as Escape does, so nothing typed is
  // lost without a question.
  LeaveFocusedField(model_, this);
  // Escape and closing the window reach the same model decision, so Close may keep the dialog
  // open.
  Close(model_.Escape());
}

}  // namespace vek::ui
