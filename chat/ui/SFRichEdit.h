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
    // Drops the oldest lines until at most `maxLines` lines and about
    // `maxCharacters` characters are left (the newest line always stays).
    void DropOldestLines(int maxLines, int maxCharacters);

    // Opens a link with the desktop; tests replace it.
    using Opener = std::function<void(const QUrl &)>;
    static Opener SetOpener(Opener opener);
    // The address to open for a link text ("www." gets "http://"); invalid
    // for anything but http and https.
    static QUrl LinkTarget(const QString &url);

signals:
    void OnURLClick(const QString &url);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

} // namespace korv::chat
