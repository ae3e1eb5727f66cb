/*
 * Turns print styles into JSON and back, and checks that a page's distances fit together. Saving
 * goes from the manager through one JSON object per style to a file replaced as a whole. Loading
 * runs the other way in two stages: each stored style is first read and checked into a plain
 * value, and only when all have passed are they merged by name into the manager's styles. Bad
 * input at any depth is raised as EPrintingError, to which the file level adds the file's name.
 * The manager owns its styles, and the current one is a bare pointer that is stored by name.
 */
#include "PrintStyle.h"

#include "AtomicFile.h"
#include "UserFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korv {
namespace {

// The file's mark and the version of its layout.
const QString FormatName = QStringLiteral("KORV print styles");
// Loading accepts exactly this number, so raising it makes files written before unreadable unless
// LoadFromData() learns to take both.
constexpr int FormatVersion = 2;
// Larger than any paper a printer takes (100 inches).
constexpr int MaxDistance = 100000;

// These words are both written to the file and compared with on reading, so changing one makes
// stored styles fail to load.
QString OrientationName(TPrintOrientation orientation)
{
    return orientation == TPrintOrientation::Landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait");
}

QString BackgroundName(TBackgroundMode mode)
{
    return mode == TBackgroundMode::Picture ? QStringLiteral("Picture") : QStringLiteral("None");
}

// The font is stored in QFont's own text form, which StyleReader::Title() gives back to
// fromString().
QJsonObject TitleObject(const TPageTitle &title)
{
    return QJsonObject{{QStringLiteral("Left"), title.LeftText},
                       {QStringLiteral("Center"), title.CenterText},
                       {QStringLiteral("Right"), title.RightText},
                       {QStringLiteral("Font"), title.Font.toString()}};
}

// ReadStyle() requires every key written here, under the same spelling; a key added or renamed on
// one side only breaks loading. Width and height go out as the portrait sheet's, whatever the
// orientation.
QJsonObject StyleObject(const TPrintStyle &style)
{
    const TPrinterPage &page = style.Page();
    return QJsonObject{
        {QStringLiteral("Name"), style.Name()},
        {QStringLiteral("PaperName"), page.PaperName},
        {QStringLiteral("PageWidth"), page.PageWidth},
        {QStringLiteral("PageHeight"), page.PageHeight},
        {QStringLiteral("MarginLeft"), page.MarginLeft},
        {QStringLiteral("MarginTop"), page.MarginTop},
        {QStringLiteral("MarginRight"), page.MarginRight},
        {QStringLiteral("MarginBottom"), page.MarginBottom},
        {QStringLiteral("Header"), page.Header},
        {QStringLiteral("Footer"), page.Footer},
        {QStringLiteral("Orientation"), OrientationName(page.Orientation)},
        {QStringLiteral("PageHeader"), TitleObject(style.PageHeader())},
        {QStringLiteral("PageFooter"), TitleObject(style.PageFooter())},
        {QStringLiteral("Background"), BackgroundName(style.BackgroundMode())},
    };
}

// Reads the values of one stored style; raises on anything malformed.
class StyleReader {
public:
    explicit StyleReader(const QJsonObject &object) : m_object(object) {}

    QString String(const char *name) const
    {
        // A key that is absent gives an undefined value, which is not a string either, so one test
        // covers both cases. An empty text passes.
        const QJsonValue value = m_object.value(QLatin1StringView(name));
        if (!value.isString())
            Fail(QStringLiteral("\"%1\" is missing or not a text").arg(QLatin1StringView(name)));
        return value.toString();
    }

    // Takes whole numbers from 0 to MaxDistance. JSON numbers are doubles, so 500 passes, while
    // 500.5 fails because int() makes it 500. The range is tested before the conversion, which
    // would be undefined for a number too large for an int.
    int Distance(const char *name) const
    {
        const QJsonValue value = m_object.value(QLatin1StringView(name));
        const double number = value.toDouble(-1);
        if (!value.isDouble() || number < 0 || number > MaxDistance || number != int(number))
            Fail(QStringLiteral("\"%1\" is not a distance").arg(QLatin1StringView(name)));
        return int(number);
    }

    TPageTitle Title(const char *name) const
    {
        const QJsonValue value = m_object.value(QLatin1StringView(name));
        if (!value.isObject())
            Fail(QStringLiteral("\"%1\" is missing").arg(QLatin1StringView(name)));
        // The nested object gets a reader of its own, so an error in one of its texts names the
        // inner key, such as "Left", and not the title it belongs to.
        const StyleReader reader(value.toObject());
        TPageTitle title;
        title.LeftText = reader.String("Left");
        title.CenterText = reader.String("Center");
        title.RightText = reader.String("Right");
        if (!title.Font.fromString(reader.String("Font")) || title.Font.family().isEmpty())
            Fail(QStringLiteral("the font of \"%1\" is not readable").arg(QLatin1StringView(name)));
        return title;
    }

    // Static, so that ReadStyle() and LoadFromData() can raise the same error before they have an
    // object to read from.
    [[noreturn]] static void Fail(const QString &what) { throw EPrintingError(what); }

private:
    // Held by value, because readers are built from temporary objects that are gone after the
    // constructor call.
    QJsonObject m_object;
};

// The values of one style between reading and merging. There is no picture here, since the file
// holds only the background mode.
struct StoredStyle {
    QString name;
    TPrinterPage page;
    TPageTitle header;
    TPageTitle footer;
    TBackgroundMode background = TBackgroundMode::None;
};

StoredStyle ReadStyle(const QJsonValue &value)
{
    if (!value.isObject())
        StyleReader::Fail(QStringLiteral("a style is not an object"));
    const StyleReader reader(value.toObject());
    StoredStyle style;
    style.name = reader.String("Name");
    // Trimming serves the test alone; the name keeps its outer spaces.
    if (style.name.trimmed().isEmpty())
        StyleReader::Fail(QStringLiteral("a style has no name"));
    style.page.PaperName = reader.String("PaperName");
    style.page.PageWidth = reader.Distance("PageWidth");
    style.page.PageHeight = reader.Distance("PageHeight");
    style.page.MarginLeft = reader.Distance("MarginLeft");
    style.page.MarginTop = reader.Distance("MarginTop");
    style.page.MarginRight = reader.Distance("MarginRight");
    style.page.MarginBottom = reader.Distance("MarginBottom");
    style.page.Header = reader.Distance("Header");
    style.page.Footer = reader.Distance("Footer");
    const QString orientation = reader.String("Orientation");
    if (orientation == OrientationName(TPrintOrientation::Portrait))
        style.page.Orientation = TPrintOrientation::Portrait;
    else if (orientation == OrientationName(TPrintOrientation::Landscape))
        style.page.Orientation = TPrintOrientation::Landscape;
    else
        StyleReader::Fail(QStringLiteral("unknown orientation \"%1\"").arg(orientation));
    // Reader checks cover each distance by itself; this one covers how they relate. It has to
    // follow the orientation, which decides the side each pair of margins is measured against.
    const QString problem = style.page.Problem();
    // Both texts are filled in by a single arg() call, so a style name that itself contains "%2"
    // is not taken for a place to fill.
    if (!problem.isEmpty())
        StyleReader::Fail(QStringLiteral("style \"%1\": %2").arg(style.name, problem));
    style.header = reader.Title("PageHeader");
    style.footer = reader.Title("PageFooter");
    const QString background = reader.String("Background");
    if (background == BackgroundName(TBackgroundMode::Picture))
        style.background = TBackgroundMode::Picture;
    else if (background == BackgroundName(TBackgroundMode::None))
        style.background = TBackgroundMode::None;
    else
        StyleReader::Fail(QStringLiteral("unknown background \"%1\"").arg(background));
    return style;
}

} // namespace

int TPrinterPage::OrientedWidth() const
{
    return Orientation == TPrintOrientation::Landscape ? PageHeight : PageWidth;
}

int TPrinterPage::OrientedHeight() const
{
    return Orientation == TPrintOrientation::Landscape ? PageWidth : PageHeight;
}

// Reports the first problem found. The range test comes first and bounds the sums below to 200000,
// so they cannot overflow. Margins are compared with the turned sheet: left and right margins
// adding up to 9000 are too much for a portrait Letter page 8500 wide, but fit in landscape, where
// the width is 11000.
QString TPrinterPage::Problem() const
{
    for (int value : {PageWidth, PageHeight, MarginLeft, MarginTop, MarginRight, MarginBottom, Header, Footer}) {
        if (value < 0 || value > MaxDistance)
            return QStringLiteral("a distance lies outside 0 to %1").arg(MaxDistance);
    }
    if (PageWidth == 0 || PageHeight == 0)
        return QStringLiteral("the paper has no size");
    if (MarginLeft + MarginRight >= OrientedWidth() || MarginTop + MarginBottom >= OrientedHeight())
        return QStringLiteral("the margins leave no room for the content");
    // Equality is allowed and leaves a band of no height.
    if (Header > MarginTop || Footer > MarginBottom)
        return QStringLiteral("the header or footer lies inside the content");
    return QString();
}

// The font stays as it is.
void TPageTitle::ClearTexts()
{
    LeftText.clear();
    CenterText.clear();
    RightText.clear();
}

TPrintStyle::TPrintStyle(const QString &name) : m_name(name) {}

TPrintStyleManager::TPrintStyleManager() = default;
TPrintStyleManager::~TPrintStyleManager() = default;

// The name is not compared with those already held; LoadFromData() looks it up first. Each style
// is allocated on its own, so pointers handed out earlier stay valid when the vector grows.
TPrintStyle *TPrintStyleManager::AddStyle(const QString &name)
{
    m_styles.push_back(std::make_unique<TPrintStyle>(name));
    if (!m_current)
        m_current = m_styles.back().get();
    return m_styles.back().get();
}

TPrintStyle *TPrintStyleManager::StyleByName(const QString &name) const
{
    for (const auto &style : m_styles) {
        if (style->Name().compare(name, Qt::CaseInsensitive) == 0)
            return style.get();
    }
    return nullptr;
}

// The pointer is kept without taking ownership and is not looked up among the styles, so it must
// outlive its use here. Null means no current style.
void TPrintStyleManager::SetCurrentStyle(TPrintStyle *style)
{
    m_current = style;
}

QByteArray TPrintStyleManager::SaveToData() const
{
    QJsonArray styles;
    for (const auto &style : m_styles)
        styles.append(StyleObject(*style));
    const QJsonObject root{{QStringLiteral("Format"), FormatName},
                           {QStringLiteral("Version"), FormatVersion},
                           {QStringLiteral("CurrentStyle"), m_current ? m_current->Name() : QString()},
                           {QStringLiteral("Styles"), styles}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void TPrintStyleManager::LoadFromData(const QByteArray &data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        StyleReader::Fail(QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QStringLiteral("Format")).toString() != FormatName)
        StyleReader::Fail(QStringLiteral("this is not a print styles file"));
    // A missing or non-numeric version reads as 0 and is refused here too.
    if (root.value(QStringLiteral("Version")).toInt() != FormatVersion)
        StyleReader::Fail(QStringLiteral("unknown version %1").arg(root.value(QStringLiteral("Version")).toInt()));
    if (!root.value(QStringLiteral("Styles")).isArray())
        StyleReader::Fail(QStringLiteral("the styles are missing"));

    // Everything is read before anything changes.
    std::vector<StoredStyle> stored;
    for (const QJsonValue &value : root.value(QStringLiteral("Styles")).toArray())
        stored.push_back(ReadStyle(value));
    const QString currentName = root.value(QStringLiteral("CurrentStyle")).toString();

    // Styles the file does not mention keep their values, and a matched style keeps its own
    // spelling of the name and its picture. Names differing only in case meet in one style, where
    // the later entry wins: after "Draft", an entry "DRAFT" overwrites it.
    for (StoredStyle &entry : stored) {
        TPrintStyle *style = StyleByName(entry.name);
        if (!style)
            style = AddStyle(entry.name);
        style->m_page = entry.page;
        style->m_header = entry.header;
        style->m_footer = entry.footer;
        style->m_backgroundMode = entry.background;
    }
    // An unknown name leaves the current style alone. In a manager that was empty, that is the
    // first style loaded, made current by AddStyle().
    if (TPrintStyle *current = StyleByName(currentName))
        m_current = current;
}

void TPrintStyleManager::SaveToFile(const QString &fileName) const
{
    QString error;
    if (!WriteFileAtomically(fileName, SaveToData(), &error))
        throw EPrintingError(QStringLiteral("The print styles could not be saved to \"%1\": %2").arg(fileName, error));
}

void TPrintStyleManager::LoadFromFile(const QString &fileName)
{
    QByteArray contents;
    QString reason;
    switch (ReadUserFile(fileName, &contents, &reason)) {
    // Returning before any parsing leaves the styles and the current one as they were.
    case UserFileRead::Missing:
        return;
    case UserFileRead::Failed:
        throw EPrintingError(QStringLiteral("The print styles file \"%1\" cannot be read: %2").arg(fileName, reason));
    case UserFileRead::Read:
        break;
    }
    // LoadFromData() knows nothing of files, so its message is wrapped with the file's name here.
    // Only EPrintingError is caught; other exceptions pass through unchanged.
    try {
        LoadFromData(contents);
    } catch (const EPrintingError &e) {
        throw EPrintingError(QStringLiteral("The print styles file \"%1\" is damaged: %2").arg(fileName, e.Message()));
    }
}

} // namespace korv
