// The main window and the entry window without the mouse: every Tab stop
// shows something to act on, and every button is reached by a key.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>
#include <map>

#include "ui/adif_import_dialog.h"
#include "ui/edi_header_dialog.h"
#include "ui/korrektur.h"
#include "ui/map_window.h"
#include "ui/program_services.h"
#include "ui/statistics_window.h"
#include "ui/partner_panel.h"
#include "ui/rig_dialog.h"
#include "ui_fixture.h"

namespace vek::ui::testing {
namespace {

using F = EntryFieldId;

// The widgets Tab visits from `start` until it comes back (at most 60).
QList<QWidget*> TabChain(QWidget* start) {
  QList<QWidget*> chain;
  start->setFocus();
  for (int i = 0; i < 60; ++i) {
    QWidget* f = QApplication::focusWidget();
    if (!f || (i > 0 && f == start)) break;
    chain << f;
    QTest::keyClick(f, Qt::Key_Tab);
  }
  return chain;
}

QStringList Names(const QList<QWidget*>& widgets) {
  QStringList names;
  for (QWidget* w : widgets) names << w->objectName();
  return names;
}

TEST_F(MainWindowTest, TabFromTheListReachesNeuAtOnceAndEveryButton) {
  StartProgram("Nordsee 2008");
  QApplication::setActiveWindow(window_.get());
  const QList<QWidget*> chain = TabChain(Grid());
  const QStringList names = Names(chain);
  // From the list straight to "Neu", then the other buttons, the list's
  // sort order and its quick search: nothing hidden, nothing disabled.
  ASSERT_GE(names.size(), 4) << names.join(" ").toStdString();
  EXPECT_EQ(names.mid(0, 2), QStringList({"grid", "btnNeuho3"})) << names.join(" ").toStdString();
  EXPECT_EQ(names.mid(names.size() - 2), QStringList({"sortList", "searchField"})) << names.join(" ").toStdString();
  for (QWidget* w : chain) {
    EXPECT_TRUE(w->isVisible() && w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(qobject_cast<QPushButton*>(w) || w == Grid() || w->objectName() == "searchField" ||
                w->objectName() == "sortList")
        << w->objectName().toStdString();
  }
  // The sort order is chosen by keys: Down takes "Name", then "Datum".
  auto* sort = window_->findChild<QComboBox*>("sortList");
  ASSERT_NE(sort, nullptr);
  sort->setFocus();
  QTest::keyClick(sort, Qt::Key_Down);
  QTest::keyClick(sort, Qt::Key_Down);
  EXPECT_EQ(sort->currentText(), "Datum");
  for (QPushButton* b : window_->findChildren<QPushButton*>())
    if (b->isVisible() && b->isEnabled()) {
      EXPECT_TRUE(chain.contains(b)) << b->objectName().toStdString();
    }
}

// Tab goes through the fields and the list and back to the call, with no
// stop that shows nothing; back in a field the window is in entry mode
// whole; the buttons without a key of their own have Alt and a letter.
TEST_F(ListWindowTest, TheEntryWindowIsWorkedByKeys) {
  TContestLogStd& w = OpenEntryWindow();
  Contact("DL1ABC", "001", "JO42AB", "I23");
  QApplication::setActiveWindow(&w);
  QTest::keyClicks(w.edit(F::eCall), "DL2");
  const QStringList names = Names(TabChain(w.edit(F::eCall)));
  EXPECT_EQ(names, QStringList({"eCall", "eRSTr2", "eRSTr3", "eRSTr4", "grid", "searchField"}));
  // Tab has come round to the call through the list.
  ASSERT_EQ(QApplication::focusWidget(), w.edit(F::eCall));
  EXPECT_FALSE(w.list_mode());
  EXPECT_FALSE(w.findChild<QLabel*>("lHeader")->text().contains("ESC"));
  EXPECT_TRUE(w.findChild<QPushButton*>("btnBand")->isEnabled());
  EXPECT_EQ(w.edit(F::eCall)->text(), "DL2");

  const auto press = [&](Qt::Key key) {
    QTest::keyClick(w.edit(F::eCall), key, Qt::AltModifier);
  };
  // Alt+T: "Transceiver / Rotor".
  bool rig = false;
  WhenModal<TRigDialog>([&](TRigDialog* d) {
    rig = true;
    d->reject();
  });
  press(Qt::Key_T);
  for (int i = 0; i < 100 && !rig; ++i) QTest::qWait(20);
  EXPECT_TRUE(rig);
  // Alt+I: "Import von ADIF-Dateien".
  bool adif = false;
  WhenModal<TAdifImport>([&](TAdifImport* d) {
    adif = true;
    d->reject();
  });
  QApplication::setActiveWindow(&w);
  press(Qt::Key_I);
  for (int i = 0; i < 100 && !adif; ++i) QTest::qWait(20);
  EXPECT_TRUE(adif);
  // Alt+H: "Austausch aus der Historie vorbelegen".
  auto* prefill = w.partner_panel()->findChild<QCheckBox*>("cbHistorie");
  const bool before = prefill->isChecked();
  QApplication::setActiveWindow(&w);
  press(Qt::Key_H);
  for (int i = 0; i < 50 && prefill->isChecked() == before; ++i) QTest::qWait(20);
  EXPECT_NE(prefill->isChecked(), before);
  EXPECT_EQ(w.session().history_prefill(), prefill->isChecked());
}

}  // namespace
}  // namespace vek::ui::testing

namespace vek::ui::testing {
namespace {

// F1 in each window opens the program's help page at the section of that
// window, and the page has that section.
class HelpKeyTest : public ListWindowTest {
 protected:
  void SetUp() override {
    ListWindowTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
    old_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    ASSERT_TRUE(QFile::copy(QString(VEK_DATA_DIR) + "/" + kHelpFile, dir_.filePath(kHelpFile)));
    SetHelpOpener([this](const QString& url) { opened_ << url; });
  }
  void TearDown() override {
    QDir::setCurrent(old_);
    SetHelpOpener(nullptr);
  }
  // The section F1 opens in `window`: its anchor, or "" when nothing opened.
  QString F1(QWidget* window, QWidget* focus = nullptr) {
    opened_.clear();
    QApplication::setActiveWindow(window);
    if (focus) focus->setFocus();
    QTest::keyClick(focus ? focus : window, Qt::Key_F1);
    return opened_.size() == 1 ? QUrl(opened_.front()).fragment() : QString();
  }
  QTemporaryDir dir_;
  QString old_;
  QStringList opened_;
};

TEST_F(HelpKeyTest, F1OpensTheHelpAtTheSectionOfEachWindow) {
  TContestLogStd& w = OpenEntryWindow();
  Contact("DL1ABC", "001", "JO42AB", "I23");
  QFile file(kHelpFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString page = QString::fromUtf8(file.readAll());
  std::map<std::string, QString> seen;
  const auto expect = [&](const char* window, const QString& got, HelpSection section) {
    const QString anchor = QStringLiteral("ctx%1").arg(static_cast<int>(section));
    EXPECT_EQ(got, anchor) << window;
    // The section is on the page, with a heading.
    EXPECT_TRUE(page.contains(QStringLiteral("<h2 id=\"%1\">").arg(anchor))) << window << " " << anchor.toStdString();
    seen[window] = got;
  };
  expect("main window", F1(window_.get(), Grid()), kHelpMain);
  {
    TEingContestStd d(window_->controller().SetupContextFor('g'), true, false);
    d.show();
    expect("setup dialog", F1(&d, d.findChild<QLineEdit*>("eName")), kHelpSetup);
  }
  expect("entry window", F1(&w, w.edit(EntryFieldId::eCall)), kHelpEntry);
  w.list()->grid()->setFocus();
  ASSERT_TRUE(w.list_mode());
  expect("entry window's list", F1(&w, w.list()->grid()), kHelpLists);
  QString in_list, in_correction;
  WhenModal<TKorrekturstd>([&](TKorrekturstd* list) {
    in_list = F1(list, list->list()->grid());
    WhenModal<TQsoAendern>([&](TQsoAendern* d) {
      in_correction = F1(d);
      QTest::keyClick(d, Qt::Key_Escape);
    });
    QTest::keyClick(list->list()->grid(), Qt::Key_Return);
    QTest::keyClick(list->list()->grid(), Qt::Key_Escape);
  });
  w.ShowList(TKorrekturstd::Mode::kCorrection);
  expect("list window", in_list, kHelpLists);
  expect("correction dialog", in_correction, kHelpLists);
  QString in_statistics;
  WhenModal<TStatistik>([&](TStatistik* s) {
    in_statistics = F1(s);
    s->reject();
  });
  w.OpenStatistics();
  expect("statistics", in_statistics, kHelpStatistics);
  w.OpenMap();
  ASSERT_NE(w.map_window(), nullptr);
  expect("map", F1(w.map_window()), kHelpStatistics);
  w.map_window()->close();
  {
    ProgramSettings settings(fs_);
    TRigDialog rig(settings);
    rig.show();
    expect("rig dialog", F1(&rig), kHelpRig);
    TAdifImport adif(w.session());
    adif.show();
    expect("ADIF import", F1(&adif), kHelpAdif);
    EdiHeader header;
    TEdiKopf edi(header, "EDI");
    edi.show();
    expect("EDI header", F1(&edi), kHelpOutputs);
  }
  EXPECT_EQ(seen.size(), 11u);
}

}  // namespace
}  // namespace vek::ui::testing
