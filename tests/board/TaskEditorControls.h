/*
 * Gathers the task editor's controls of a BoardWindow once, by object name, so a test can type
 * into fields and click buttons through named members instead of looking each one up. The priority
 * radio buttons are the exception: `priority` looks one up by name on each call.
 */
#pragma once

#include "BoardTestSupport.h"

#include "widgets/LookupComboBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace boardtest {

// The board window's task editor, control by control.
struct TaskEditorControls
{
    explicit TaskEditorControls(BoardWindow& w)
        : window(w), consult(w.control<QRadioButton>("radConsult")),
          adhoc(w.control<QRadioButton>("radAdhoc")),
          lookup(w.control<widgets::LookupComboBox>("cboKBAgent")),
          adhocName(w.control<QLineEdit>("edtKBAdhocName")), title(w.control<QLineEdit>("edtKBTaskTitle")),
          description(w.control<QPlainTextEdit>("memKBTaskDesc")),
          save(w.control<QPushButton>("btnKBAddTask")), edit(w.control<QPushButton>("btnKBEditTask")),
          clear(w.control<QPushButton>("btnKBClear")), remove(w.control<QToolButton>("btnKbDeleteTask"))
    {
    }

    // "radLow", "radMedium" or "radHigh".
    QRadioButton* priority(const QString& name) const
    {
        return window.control<QRadioButton>(qPrintable(name));
    }
    // Only the three text fields count: the radio buttons and the lookup box may be in any state
    // and the editor still reads as empty.
    bool isEmpty() const
    {
        return adhocName->text().isEmpty() && title->text().isEmpty() && description->toPlainText().isEmpty();
    }

    // Held by reference, so these controls must not be used once the BoardWindow they came from is
    // gone.
    BoardWindow& window;
    QRadioButton* consult;
    QRadioButton* adhoc;
    widgets::LookupComboBox* lookup;
    QLineEdit* adhocName;
    QLineEdit* title;
    QPlainTextEdit* description;
    QPushButton* save;
    QPushButton* edit;
    QPushButton* clear;
    QToolButton* remove;
};

} // namespace boardtest
