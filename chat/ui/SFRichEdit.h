#pragma once

#include <QTextEdit>

#include <functional>

namespace korv::chat {

// A rich edit that finds web links in its text, underlines them and reports
// a left click on one (OnURLClick), then opens it: http and https only.
class TSFRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TSFRichEdit(QWidget *parent = nullptr);

    // The link under a point of the viewport; empty when there is none.
    QString UrlAt(const QPoint &viewportPos) const;
    void DoURLClick(const QString &url);
    // Once past `maxLines` lines or `maxCharacters` characters, drops the
    // oldest lines down to three quarters of both (the newest line always
    // stays): a drop lays the text out again, so it is done seldom.
    void DropOldestLines(int maxLines, int maxCharacters);

    // The text with an invisible break opportunity every `longWord`
    // characters of a longer run without a space: Qt's layout takes about a
    // second for a line that cannot wrap. Copies and links leave them out.
    static QString WithLineBreaks(const QString &text, qsizetype longWord = LongWordLength);
    static constexpr qsizetype LongWordLength = 100;

    // Opens a link with the desktop; tests replace it.
    using Opener = std::function<void(const QUrl &)>;
    static Opener SetOpener(Opener opener);
    // The address to open for a link text ("www." gets "http://"); invalid
    // for anything but http and https.
    static QUrl LinkTarget(const QString &url);

signals:
    void OnURLClick(const QString &url);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

} // namespace korv::chat
