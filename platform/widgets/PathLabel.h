#pragma once

#include <QLabel>

namespace korv {

// A one-line label for a file's path: narrower than its text, it shortens
// the text in the middle, keeping the start of the path and the file's name,
// and shows the whole text as its tip. text() is always the whole text.
class PathLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;
    bool event(QEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace korv
