// Opening a custom-install project of 50 twelve-megapixel JPEG pictures
// against decoding those pictures at full size, measured in turn in the
// same run (three rounds, the median of each). The project must open in at
// most a third of the full decode's time; the exit code says whether it did.
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_custom_installs
#include "fInstallsBase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace korv;

namespace {

constexpr int Pictures = 50;

// One camera-like picture (4000 x 3000) with enough detail that its JPEG
// is as large as a photograph's, copied under 50 names.
void WriteProject(const QString &folder)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(30);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(80, 80, 90));
    for (int i = 0; i < 4000; ++i) {
        painter.setPen(QPen(QColor::fromRgb(random.generate()), 1 + random.bounded(6)));
        painter.drawLine(random.bounded(4000), random.bounded(3000), random.bounded(4000), random.bounded(3000));
    }
    painter.end();
    const QString first = folder + QStringLiteral("IMG_0001.JPG");
    image.save(first, "JPG", 90);
    for (int i = 2; i <= Pictures; ++i)
        QFile::copy(first, folder + QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Project/");
    QDir().mkpath(folder);
    WriteProject(folder);
    std::vector<double> opening, decoding;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &name : QDir(folder).entryList(QDir::Files)) {
            QImageReader reader(folder + name);
            if (reader.read().isNull())
                return 2;
        }
        decoding.push_back(double(timer.nsecsElapsed()) / 1e6);

        TInstallsBase frame(nullptr);
        frame.resize(1100, 700);
        timer.restart();
        frame.ShowProject(folder);
        opening.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (frame.ThumbnailStrip()->count() != Pictures)
            return 2;
    }
    const double open = Median(opening), decode = Median(decoding);
    std::printf("opening the project of %d pictures: %.0f ms\n", Pictures, open);
    std::printf("decoding them at full size:        %.0f ms\n", decode);
    std::printf("ratio: %.3f (at most 0.333)\n", open / decode);
    return open <= decode / 3 ? 0 : 1;
}
