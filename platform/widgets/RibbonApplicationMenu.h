#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class QAction;
class QLabel;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace korv {

// The menu of the ribbon's application button: a column of commands (an
// action with a submenu opens it), an extra pane at the right with a caption
// and its own list (recent items), and buttons along the foot. Choosing any
// command closes it.
class RibbonApplicationMenu : public QFrame {
    Q_OBJECT

public:
    explicit RibbonApplicationMenu(QWidget *parent = nullptr);

    QToolButton *AddAction(QAction *action);
    void AddSeparator();
    QToolButton *AddFooterAction(QAction *action);

    void SetExtraPaneCaption(const QString &caption);
    QString ExtraPaneCaption() const;
    void SetExtraPaneWidth(int width);
    QToolButton *AddExtraPaneAction(QAction *action);
    void ClearExtraPane();
    QList<QAction *> ExtraPaneActions() const;

    QList<QToolButton *> CommandButtons() const { return m_commands; }

    void Popup(const QPoint &globalPosition);

signals:
    void AboutToShow();

private:
    QToolButton *MakeButton(QAction *action, Qt::ToolButtonStyle style, int iconSize);

    QVBoxLayout *m_commandColumn;
    QVBoxLayout *m_extraItems;
    QHBoxLayout *m_footer;
    QLabel *m_extraCaption;
    QWidget *m_extraPane;
    QList<QToolButton *> m_commands;
    QList<QToolButton *> m_extraButtons;
};

} // namespace korv
