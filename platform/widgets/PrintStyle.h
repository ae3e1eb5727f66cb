#pragma once

#include "Exception.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace korv {

// A failure of the printing layer: a damaged settings file or registry
// value, or an output that could not be made.
class EPrintingError : public Exception {
public:
    using Exception::Exception;
};

enum class TPrintOrientation { Portrait, Landscape };

// The paper and the distances on it, in thousandths of an inch. The margins
// enclose the report's content; the page header is drawn from Header below
// the top edge down to the top margin, the page footer from the bottom
// margin down to Footer above the bottom edge. Width and height are those of
// the portrait sheet; the orientation turns it.
struct TPrinterPage {
    QString PaperName = QStringLiteral("Letter");
    int PageWidth = 8500;
    int PageHeight = 11000;
    int MarginLeft = 500;
    int MarginTop = 500;
    int MarginRight = 500;
    int MarginBottom = 500;
    int Header = 200;
    int Footer = 200;
    TPrintOrientation Orientation = TPrintOrientation::Portrait;

    // Width and height as printed, after the orientation.
    int OrientedWidth() const;
    int OrientedHeight() const;
    // Empty when the values make a usable page, else what is wrong with them.
    QString Problem() const;

    bool operator==(const TPrinterPage &) const = default;
};

// One band of page titles: three texts at the left, centre and right.
// "[Page # of Pages #]" and "[Date Printed]" in a text are replaced when a
// page is output.
struct TPageTitle {
    QString LeftText;
    QString CenterText;
    QString RightText;
    QFont Font;

    void ClearTexts();
};

enum class TBackgroundMode { None, Picture };

// A named print style: paper and margins, page header and footer, and a
// background picture that is drawn behind the content only while the mode
// asks for it.
class TPrintStyle {
public:
    explicit TPrintStyle(const QString &name);

    QString Name() const { return m_name; }
    TPrinterPage &Page() { return m_page; }
    const TPrinterPage &Page() const { return m_page; }
    TPageTitle &PageHeader() { return m_header; }
    const TPageTitle &PageHeader() const { return m_header; }
    TPageTitle &PageFooter() { return m_footer; }
    const TPageTitle &PageFooter() const { return m_footer; }

    TBackgroundMode BackgroundMode() const { return m_backgroundMode; }
    void SetBackgroundMode(TBackgroundMode mode) { m_backgroundMode = mode; }
    // The picture is part of the program, not of the stored style.
    QImage BackgroundPicture() const { return m_backgroundPicture; }
    void SetBackgroundPicture(const QImage &picture) { m_backgroundPicture = picture; }

private:
    friend class TPrintStyleManager;
    QString m_name;
    TPrinterPage m_page;
    TPageTitle m_header;
    TPageTitle m_footer;
    TBackgroundMode m_backgroundMode = TBackgroundMode::None;
    QImage m_backgroundPicture;
};

// The print styles of the program, one of them current. The styles are kept
// in one file: loading takes the values of every stored style into the style
// of the same name (adding the ones the manager lacks); a damaged file
// raises EPrintingError and changes nothing. Saving writes the file whole
// or not at all.
class TPrintStyleManager {
public:
    TPrintStyleManager();
    ~TPrintStyleManager();
    TPrintStyleManager(const TPrintStyleManager &) = delete;
    TPrintStyleManager &operator=(const TPrintStyleManager &) = delete;

    // A new style with the default page; it becomes current when it is the first.
    TPrintStyle *AddStyle(const QString &name);
    int Count() const { return int(m_styles.size()); }
    TPrintStyle *Style(int index) const { return m_styles.at(size_t(index)).get(); }
    // Compared without regard to case; null when there is none.
    TPrintStyle *StyleByName(const QString &name) const;
    TPrintStyle *CurrentStyle() const { return m_current; }
    void SetCurrentStyle(TPrintStyle *style);

    QByteArray SaveToData() const;
    void LoadFromData(const QByteArray &data);
    void SaveToFile(const QString &fileName) const;
    // A missing file loads nothing.
    void LoadFromFile(const QString &fileName);

private:
    std::vector<std::unique_ptr<TPrintStyle>> m_styles;
    TPrintStyle *m_current = nullptr;
};

} // namespace korv
