/*
 * Writes a widget and its descendants as indented text, followed by the tab order, and can save
 * that text as UTF-8. One pass follows the parent-child tree and a second follows the focus chain;
 * both take captions from the same helper, so a widget reads alike in both lists.
 */
#pragma once

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace korv::test {

// A window's widgets as text, one a line (class, name, caption, geometry,
// shown, font), then its tab order: two builds' texts diff to show what moved.
inline QString WidgetTreeText(const QWidget &root)
{
    QString text;
    // A line edit gives its placeholder, not its content, so typed text doesn't show up as a
    // difference. Other classes give an empty caption.
    const auto caption = [](const QWidget &widget) {
        if (const auto *label = qobject_cast<const QLabel *>(&widget))
            return label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
            return button->text();
        if (const auto *edit = qobject_cast<const QLineEdit *>(&widget))
            return edit->placeholderText();
        return QString();
    };
    // A lambda can't call itself by name, so it receives itself as the first argument.
    const auto walk = [&](const auto &self, const QWidget &widget, int depth) -> void {
        const QRect g = widget.geometry();
        text += QString(depth * 2, QLatin1Char(' ')) + QString::fromLatin1(widget.metaObject()->className()) + QLatin1Char(' ') +
                widget.objectName() + QStringLiteral(" \"") + caption(widget) + QStringLiteral("\" ") +
                QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()) +
                (widget.isVisible() ? QString() : QStringLiteral(" hidden")) + QLatin1Char(' ') + widget.font().toString() + QLatin1Char('\n');
        // Child windows such as dialogs are left out although they are children of the widget.
        for (const QObject *child : widget.children())
            if (const auto *w = qobject_cast<const QWidget *>(child); w && !w->isWindow())
                self(self, *w, depth + 1);
    };
    walk(walk, root, 0);
    text += QStringLiteral("tab order:\n");
    const QWidget *widget = &root;
    // The focus chain is a ring: the walk starts at root and ends on coming back to it.
    do {
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
            text += QStringLiteral("  ") + QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName() +
                    QStringLiteral(" \"") + caption(*widget) + QStringLiteral("\"\n");
        widget = widget->nextInFocusChain();
    } while (widget && widget != &root);
    return text;
}

inline void SaveWidgetTree(const QWidget &root, const QString &fileName)
{
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text))
        file.write(WidgetTreeText(root).toUtf8());
}

} // namespace korv::test
