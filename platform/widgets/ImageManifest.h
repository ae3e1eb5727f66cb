#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <span>

namespace korv {

// One image of the program's image lists: the index the program uses, the
// Breeze icon chosen for what that index stands for, and a second name for
// when the first is missing.
struct ImageManifestEntry {
    int index;
    const char *iconName;
    const char *fallbackName;
};

// The manifest: every image index the program uses, one table for all four
// list sizes (an index means the same picture in each).
std::span<const ImageManifestEntry> ImageManifest();

// An image list of one pixel size over the manifest. Indexes the manifest
// does not list (and -1) give a null icon.
class ImageList {
public:
    explicit ImageList(int size) : m_size(size) {}

    int Size() const { return m_size; }
    QSize IconSize() const { return QSize(m_size, m_size); }
    bool Contains(int index) const;
    QIcon Icon(int index) const;
    QPixmap Pixmap(int index, QIcon::Mode mode = QIcon::Normal) const;

private:
    int m_size;
};

// The main window's four lists.
const ImageList &Images16();
const ImageList &Images24();
const ImageList &Images32();
const ImageList &Images48();

// The pictures behind the grids (watermarks), a collection of its own with
// its own indexes: index -> Breeze icon by what the grid shows.
std::span<const ImageManifestEntry> PictureManifest();

class PictureCollection {
public:
    static constexpr int PictureSize = 128;

    bool Contains(int index) const;
    // The picture, faded so that rows read over it; null for an index the
    // collection does not hold.
    QPixmap Picture(int index) const;
};

const PictureCollection &Pictures();

} // namespace korv
