/*
 * Routes link opening and help display through two replaceable function objects kept in
 * function-local statics, so a setter changes the behaviour of every later call. ShowHelp builds a
 * file URL with a "ctxN" anchor and hands it to the help opener, whose default is ShowHelpWindow.
 * Outside links met in the help window go to the link opener. AddHelpKey ties F1 in a window to
 * ShowHelp.
 */
#include "ui/program_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "catalogue/contest_rules.h"
#include "ui/text_conversion.h"

namespace vek::ui {
namespace {

// The static is created on first use, so a setter called before any link is opened still replaces
// the default.
std::function<void(const QString&)>& LinkOpener() {
  static std::function<void(const QString&)> opener = [](const QString& url) {
    QDesktopServices::openUrl(QUrl(url));  // a failure is not reported
  };
  return opener;
}

std::function<void(const QString&)>& HelpOpener() {
  static std::function<void(const QString&)> opener = [](const QString& url) { ShowHelpWindow(url); };
  return opener;
}

}  // namespace

void SetLinkOpener(std::function<void(const QString&)> opener) { LinkOpener() = std::move(opener); }
void OpenUrl(const QString& url) { LinkOpener()(url); }
void OpenLink(const QString& target) { OpenUrl(ToQt(LinkTarget(FromQt(target)))); }

void ShowHelpWindow(const QString& url) {
  // The QPointer turns null once WA_DeleteOnClose deletes the closed dialog, so the next call
  // builds a new window instead of using a freed one.
  static QPointer<QDialog> window;
  if (!window) {
    window = new QDialog(QApplication::activeWindow());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName("THilfe");
    window->setWindowTitle("Hilfe");
    auto* layout = new QVBoxLayout(window);
    auto* browser = new QTextBrowser;
    browser->setObjectName("hilfetext");
    // Links are followed by hand: local or relative targets stay in the browser, every other kind
    // goes to the link opener.
    browser->setOpenLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [browser](const QUrl& link) {
      if (link.isLocalFile() || link.isRelative())
        browser->setSource(link);
      else
        OpenUrl(link.toString());
    });
    layout->addWidget(browser);
    window->resize(760, 560);
  }
  window->findChild<QTextBrowser*>("hilfetext")->setSource(QUrl(url));
  window->show();
  window->raise();
  window->activateWindow();
}

void SetHelpOpener(std::function<void(const QString&)> opener) { HelpOpener() = std::move(opener); }

void ShowHelp(int context) {
  // The help file is looked for in the current directory; if it is missing, the call returns
  // without any message.
  const QFileInfo file(QDir::current().filePath(kHelpFile));
  if (!file.exists()) return;
  QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
  // A context of 0 or less adds no anchor, so the page opens at its top; context 7 gives
  // "...#ctx7".
  if (context > 0) url.setFragment(QStringLiteral("ctx%1").arg(context));
  HelpOpener()(url.toString());
}

void AddHelpKey(QWidget* window, std::function<int()> section) {
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
  key->setObjectName("helpKey");
  key->setContext(Qt::WindowShortcut);
  // `section` is called at each key press, so the section can follow the window's state at that
  // moment.
  QObject::connect(key, &QShortcut::activated, window, [section = std::move(section)] { ShowHelp(section()); });
}

}  // namespace vek::ui
