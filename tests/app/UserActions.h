#pragma once
// What a user does to any window of the program, for the tests that drive
// the real windows, their modal dialogs included.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QWidget>

// The control named Name below Parent; a missing one ends the test run.
template <typename Widget>
Widget* Find(QWidget* Parent, const char* Name) {
  auto* widget = Parent->findChild<Widget*>(QLatin1String(Name));
  if (!widget) qFatal("no control named %s", Name);
  return widget;
}

// As the user replaces an edit's text (and presses Enter in a spin edit).
inline void Type(QWidget* Edit, const QString& Text) {
  auto* line = qobject_cast<QLineEdit*>(Edit);
  if (!line) line = Edit->findChild<QLineEdit*>();
  Edit->setFocus();
  line->selectAll();
  QTest::keyClick(line, Qt::Key_Delete);
  QTest::keyClicks(line, Text);
  if (line != Edit) QTest::keyClick(line, Qt::Key_Return);
}

// The start button offers a new take: no take runs (during one it is the
// stop button) and everything a take needs is given.
inline bool OffersStart(const QPushButton* Go) {
  return Go->isEnabled() && Go->text() == QStringLiteral("Start >>");
}

// The items of a list, as it shows them.
inline QStringList Lines(const QComboBox* Box) {
  QStringList items;
  for (int i = 0; i < Box->count(); ++i)
    items << Box->itemText(i);
  return items;
}

// As the user picks the item Text of a list.
inline void Choose(QComboBox* Box, const QString& Text) {
  const int index = Box->findText(Text);
  if (index < 0) qFatal("%s offers no %s", qPrintable(Box->objectName()), qPrintable(Text));
  Box->setCurrentIndex(index);
}

// The menu's Which-th item (from 0) whose text is Text: a menu may list
// the same names in several sections. A missing one ends the test run.
inline QAction* MenuItem(QMenu* Menu, const QString& Text, int Which = 0) {
  int seen = 0;
  for (QAction* action : Menu->actions())
    if (action->text() == Text && seen++ == Which) return action;
  qFatal("the menu has no item %s (number %d)", qPrintable(Text), Which);
}

// Closes a modal dialog when a check inside its event loop gives up, so the
// test fails instead of waiting for ever.
struct TRejectOnExit {
  QDialog* Dialog;
  ~TRejectOnExit() {
    if (Dialog && Dialog->isVisible()) Dialog->reject();
  }
};

// The file at Path dragged onto Widget and dropped there.
inline void Drop(QWidget* Widget, const QString& Path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Path)});
  QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Widget, &enter);
  QDropEvent event(QPointF(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Widget, &event);
}
