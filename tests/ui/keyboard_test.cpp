// The main window and the entry window without the mouse: every Tab stop
// shows something to act on, and every button is reached by a key.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "ui/adif_import_dialog.h"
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
    if (b->isVisible() && b->isEnabled()) EXPECT_TRUE(chain.contains(b)) << b->objectName().toStdString();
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
