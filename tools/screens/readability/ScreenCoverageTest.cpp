// Every form korv or parlochat can show is on some screen of the screen
// programs, so that readability.sh measures them and not a sample of them:
// each form class of their user-interface targets (a Designer form, or a
// class made from a dialog, frame or widget) is named by a screen case
// (ExpectShown).

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace korv {
namespace {

using namespace Qt::StringLiterals;

const QString SourceDir = QStringLiteral(KORV_SOURCE_DIR);

// korv's user-interface targets, and parlochat's.
const QStringList FormFolders = {u"core/ui"_s, u"browser/ui"_s, u"backoffice/ui"_s, u"calculators/ui"_s,
                                 u"quickbooks/ui"_s, u"chat/ui"_s};

// Classes of Qt that a form is made from.
const QSet<QString> QtFormBases = {u"QWidget"_s, u"QDialog"_s,      u"QFrame"_s,
                                   u"QMainWindow"_s, u"QScrollArea"_s, u"QAbstractScrollArea"_s};

// Form classes that are no screen of their own, and why.
const QHash<QString, QString> NotScreens = {
    {u"TBasePrintForm"_s, u"a printed page, drawn for the printer and its preview"_s},
    {u"TBasePrintPage"_s, u"a printed page, drawn for the printer and its preview"_s},
    {u"TEstimatePrintForm"_s, u"a printed page, drawn for the printer and its preview"_s},
    {u"TEstimatePrintPage"_s, u"a printed page, drawn for the printer and its preview"_s},
    {u"TInvoicePrintForm"_s, u"a printed page, drawn for the printer and its preview"_s},
    {u"TInvoicePrintPage"_s, u"a printed page, drawn for the printer and its preview"_s},
    {u"TWorkOrderPrintForm"_s, u"a printed page, drawn for the printer and its preview"_s},
    {u"TWorkOrderPrintPage"_s, u"a printed page, drawn for the printer and its preview"_s},
    {u"TPaymentPrintForm"_s, u"a printed page, drawn for the printer and its preview"_s},
    {u"TPaymentPrintPage"_s, u"a printed page, drawn for the printer and its preview"_s},
    {u"TContentScrollArea"_s, u"a scroll area round a page's content, no content of its own"_s},
    {u"TScrollBoxEx"_s, u"a scroll area round a page's content, no content of its own"_s},
    {u"TPageControl"_s, u"the main window's tab row of pages, on every screen of the window"_s},
    {u"TTabSheet"_s, u"the main window's holder of one page, on every screen of the window"_s},
    {u"TImageEx"_s, u"a picture control, measured as a picture wherever a form holds one"_s},
    {u"TInstallerReportFrame"_s, u"a report built to be printed or exported and freed, never shown"_s},
    {u"TPaymentReportPage"_s, u"a report built to be printed or exported and freed, never shown"_s},
    {u"TWebBrowserEx"_s, u"a web page's host: what it shows is web content, not korv's drawing"_s},
};


struct FormClass {
    QString name;
    QString header;
    QStringList parents;
};

// The classes declared in the headers of korv's user-interface targets.
QHash<QString, FormClass> DeclaredClasses()
{
    static const QRegularExpression declaration(
        QStringLiteral(R"(\bclass\s+(\w+)\s*(?:final\s*)?:\s*([^{;]+)\{)"));
    QHash<QString, FormClass> classes;
    for (const QString &folder : FormFolders) {
        QDirIterator files(SourceDir + u'/' + folder, {u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = declaration.globalMatch(text); match.hasNext();) {
                const auto found = match.next();
                FormClass form{found.captured(1), QDir(SourceDir).relativeFilePath(file.fileName()), {}};
                for (QString parent : found.captured(2).split(u',')) {
                    parent = parent.trimmed();
                    parent.remove(QRegularExpression(QStringLiteral(R"(^(public|protected|private)\s+)")));
                    form.parents << parent.section(u"::"_s, -1).trimmed();
                }
                classes.insert(form.name, form);
            }
        }
    }
    return classes;
}

// The form classes: made, directly or through others, from Qt's.
QHash<QString, FormClass> FormClasses()
{
    const QHash<QString, FormClass> declared = DeclaredClasses();
    QHash<QString, FormClass> forms;
    for (bool grew = true; grew;) {
        grew = false;
        for (const FormClass &candidate : declared)
            if (!forms.contains(candidate.name)
                && std::any_of(candidate.parents.cbegin(), candidate.parents.cend(), [&forms](const QString &parent) {
                       return QtFormBases.contains(parent) || forms.contains(parent);
                   })) {
                forms.insert(candidate.name, candidate);
                grew = true;
            }
    }
    return forms;
}

// The code of the screen programs, their comments left out.
QString ScreenCode()
{
    static const QRegularExpression comments(QStringLiteral(R"(//[^\n]*|/\*.*?\*/)"),
                                             QRegularExpression::DotMatchesEverythingOption);
    QString code;
    QDirIterator files(SourceDir + u"/tools/screens"_s, {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(u"/readability/"_s))
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            code += QString::fromUtf8(file.readAll()).remove(comments) + u'\n';
    }
    return code;
}

TEST(ScreenCoverageTest, EveryFormOfKorvAndParlochatIsOnAScreen)
{
    const QHash<QString, FormClass> forms = FormClasses();
    // The sources are there: the Designer forms are among the classes found.
    ASSERT_TRUE(forms.contains(u"TInterfaceOptionsFrame"_s) && forms.contains(u"TMainForm"_s)
                && forms.contains(u"TClientForm"_s));
    QSet<QString> bases;
    for (const FormClass &form : forms)
        for (const QString &parent : form.parents)
            bases.insert(parent);
    const QString code = ScreenCode();
    QStringList missing;
    for (const FormClass &form : forms) {
        // A base is shown through the forms made from it.
        if (bases.contains(form.name) || NotScreens.contains(form.name))
            continue;
        const bool named = code.contains(QRegularExpression(u"\\b"_s + form.name + u"\\b"_s));
        if (!named)
            missing << form.name + u" ("_s + form.header + u')';
    }
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << "forms on no screen (name them in a screen case's ExpectShown):\n"
                                   << missing.join(u'\n').toStdString();
    for (auto it = NotScreens.cbegin(); it != NotScreens.cend(); ++it)
        EXPECT_TRUE(forms.contains(it.key())) << it.key().toStdString() << " is no form class any more";
}

// The Designer forms are form classes as the check sees them.
TEST(ScreenCoverageTest, EveryDesignerFormIsSeenAsAForm)
{
    static const QRegularExpression formClass(QStringLiteral(R"(<class>(\w+)</class>)"));
    const QHash<QString, FormClass> forms = FormClasses();
    for (const QString &folder : FormFolders) {
        QDirIterator files(SourceDir + u'/' + folder, {u"*.ui"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString name = formClass.match(QString::fromUtf8(file.readAll())).captured(1);
            // A form of panels is the Ui:: object a form class owns.
            bool owned = false;
            for (const QString &folder2 : FormFolders) {
                QDirIterator headers(SourceDir + u'/' + folder2, {u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
                while (!owned && headers.hasNext()) {
                    QFile header(headers.next());
                    owned = header.open(QIODevice::ReadOnly)
                            && QString::fromUtf8(header.readAll()).contains(u"Ui::"_s + name + u'>');
                }
            }
            EXPECT_TRUE(forms.contains(name) || owned) << file.fileName().toStdString() << ": " << name.toStdString();
        }
    }
}

} // namespace
} // namespace korv
