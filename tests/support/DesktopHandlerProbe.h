#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace korv::test {

// Stands in for the desktop's handler of some URL schemes, and holds a
// descriptor open the way a program's files and sockets are, so that a test
// sees whether a hand-over to the desktop kept the program's descriptors
// from what the desktop starts.
class DesktopHandlerProbe : public QObject {
    Q_OBJECT

public:
    explicit DesktopHandlerProbe(const QStringList &schemes);
    ~DesktopHandlerProbe() override;

    QList<QUrl> Opened;
    // Whether the descriptor is marked to close in a started program.
    bool DescriptorKeptFromChildren() const;

public slots:
    void Open(const QUrl &url);

private:
    QStringList m_schemes;
    int m_descriptor = -1;
};

} // namespace korv::test
