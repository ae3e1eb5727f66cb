#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace korv {

// The product's application notes in a small modal window.
class TNotesForm : public QDialog {
    Q_OBJECT

public:
    explicit TNotesForm(QWidget *parent = nullptr);

    QPlainTextEdit *NotesMemo() const { return m_memo; }

private:
    QPlainTextEdit *m_memo;
    QPushButton *m_close;
};

} // namespace korv
