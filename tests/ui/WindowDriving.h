// Driving the Qt window in tests: pointing it at files, clicking, and answering its boxes.
#pragma once

#include "ui/FrmMain.h"

#include <QMessageBox>
#include <QStringList>
#include <functional>
#include <ostream>
#include <string>

class QFileDialog;

// Failed checks show a text as text, not as a list of code units.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace dorvane::test {

// Answers the next modal dialog from inside its own event loop, as a person would, so that no
// test waits on a dialog nobody closes. The poll belongs to `owner`, so one left unanswered
// ends with it.
void WhenModal(QObject* owner, std::function<void(QWidget*)> answer);

// A message box's facts, taken while it is shown, then the box is answered with `button`.
struct TBoxSeen {
    bool Shown = false;
    QString Title, Text, InformativeText, ButtonCaption;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    bool Stopped = false;
    bool ParentIsForm = false;
    Qt::TextFormat Format = Qt::AutoText;
    Qt::TextFormat InformativeFormat = Qt::AutoText;
    QStringList Buttons; // every button's caption, in the box's order
    bool DefaultIsOk = false;
};

void AnswerBox(TFrmMain& form, TBoxSeen& seen, QMessageBox::StandardButton button);

// Takes the box's facts, then clicks its button captioned `caption`.
void AnswerBoxWith(TFrmMain& form, TBoxSeen& seen, const QString& caption);

// Types a path into a file dialog's name box and confirms, as a person would.
void TypeIntoFileDialog(QFileDialog* dialog, const std::string& path);

bool WaitUntil(const std::function<bool()>& done, int ms = 10000);

// Types the archive and the destination into the window.
void PointAt(TFrmMain& form, const std::string& archive, const std::string& dest);

QStringList LogLines(TFrmMain& form);

} // namespace dorvane::test
