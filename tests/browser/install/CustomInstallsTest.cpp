// The custom installs on disk: the name check, projects and pictures with
// their descriptions, and the vehicle folders of the installs page.
#include "QStringPrinter.h"

#include "Exception.h"
#include "uCustomInstalls.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace korv::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Makes the folders on the way. The file closes when the helper returns, so the code under test
// sees the bytes.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker text keeps a missing file apart from an empty one, which matters because an empty
// description is still written as a file.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class CustomInstallsTest : public ::testing::Test {
protected:
    QString Root() const { return m_dir.path() + u'/'; }
    // Just a path, ending in a slash; the folder is there once a test or the code under test has
    // made it.
    QString Project() const { return Root() + u"2004 Ford F-150 Pickup XLT/Amp/"_s; }
    QTemporaryDir m_dir;
};

// Sets up a project with one picture, a description without a picture and a second project, then
// runs each name against the check that fits it.
TEST_F(CustomInstallsTest, TheNameCheckRefusesBadAndTakenNames)
{
    WriteFile(Project() + u"Dash.JPG"_s, "jpeg");
    WriteFile(Project() + u"Dash.JPG.txt"_s, "the dash");
    WriteFile(Project() + u"Horn.png.txt"_s, "a stray description");
    QDir().mkpath(Root() + u"2004 Ford F-150 Pickup XLT/Remote Start"_s);
    const QString vehicle = Root() + u"2004 Ford F-150 Pickup XLT"_s;
    // The fields are the folder to look in, the present name of the thing being renamed (empty for
    // a new one), whether it is a picture, and the extension the picture will have.
    const TNameCheck project{vehicle, {}, false, {}};
    const TNameCheck renamedProject{vehicle, u"Amp"_s, false, {}};
    // The extension belongs to the name compared: "dash" with ".jpg" meets Dash.JPG, while "Dash"
    // with ".png" meets nothing.
    const TNameCheck jpeg{Project(), {}, true, u".jpg"_s};
    const TNameCheck png{Project(), {}, true, u".png"_s};
    // Carries its own present name, so "DASH" is not refused because of the very picture being
    // retitled.
    const TNameCheck retitled{Project(), u"Dash"_s, true, u".JPG"_s};
    struct Case {
        const char *what;
        TNameCheck check;
        QString name;
        TNameProblem expected;
    };
    // The rows show that blanks are trimmed before the checks: "   " counts as empty, and "  .Amp"
    // as starting with a period. A period at the end is allowed.
    const Case cases[] = {
        {"empty", project, u""_s, TNameProblem::Empty},
        {"blanks only", project, u"   "_s, TNameProblem::Empty},
        {"leading period", project, u".Amp"_s, TNameProblem::InvalidCharacters},
        {"leading period after blanks", project, u"  .Amp"_s, TNameProblem::InvalidCharacters},
        {"trailing period", project, u"Amp."_s, TNameProblem::None},
        {"backslash", project, u"A\\B"_s, TNameProblem::InvalidCharacters},
        {"slash", project, u"A/B"_s, TNameProblem::InvalidCharacters},
        {"colon", project, u"A:B"_s, TNameProblem::InvalidCharacters},
        {"asterisk", project, u"A*B"_s, TNameProblem::InvalidCharacters},
        {"question mark", project, u"A?B"_s, TNameProblem::InvalidCharacters},
        {"double quote", project, u"A\"B"_s, TNameProblem::InvalidCharacters},
        {"less-than", project, u"A<B"_s, TNameProblem::InvalidCharacters},
        {"greater-than", project, u"A>B"_s, TNameProblem::InvalidCharacters},
        {"bar", project, u"A|B"_s, TNameProblem::InvalidCharacters},
        {"refused byte", project, u"A\u008DB"_s, TNameProblem::InvalidCharacters},
        {"control character", project, u"A\tB"_s, TNameProblem::InvalidCharacters},
        {"project in other case", project, u"remote start"_s, TNameProblem::Exists},
        {"project in other case (picture folder)", project, u"AMP"_s, TNameProblem::Exists},
        {"rename in letter case only", renamedProject, u"AMP"_s, TNameProblem::None},
        {"free project name", project, u"Horn"_s, TNameProblem::None},
        {"picture file in other case", jpeg, u"dash"_s, TNameProblem::Exists},
        // Left by a rename cut short: written over, never in the way.
        {"a description without its picture takes no name", png, u"Horn"_s, TNameProblem::None},
        {"another extension is free", png, u"Dash"_s, TNameProblem::None},
        {"retitle in letter case only", retitled, u"DASH"_s, TNameProblem::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckInstallName(c.check, c.name), c.expected) << c.what;
    // The name is trimmed and put in single quotes, with a quote inside it doubled, so " Bob's "
    // is shown as 'Bob''s'.
    EXPECT_EQ(NameProblemText(TNameProblem::Exists, u" Bob's "_s),
              u"'Bob''s' already exists. Please specify another name."_s);
    EXPECT_EQ(NameProblemText(TNameProblem::InvalidCharacters, {}),
              u"A name cannot contain any of the following characters: \\/:*?\"<>|"_s);
}

// The vehicle's folder does not exist beforehand; CreateProject makes both levels and returns the
// project's path with a slash at the end.
TEST_F(CustomInstallsTest, TheFirstProjectCreatesTheVehicleFolderWithAnEmptyDescription)
{
    const QString vehicle = Root() + u"2004 Ford F-150 Pickup XLT/"_s;
    const QString project = CreateProject(vehicle, u"Amp"_s, {});
    EXPECT_EQ(project, vehicle + u"Amp/"_s);
    EXPECT_TRUE(QFileInfo(project).isDir());
    EXPECT_EQ(ReadFile(project + u"project_description.txt"_s), "");
    // The placeholder is made for showing alone, while the file stays empty.
    EXPECT_EQ(ShownDescription(ReadProjectDescription(project)), u"No description available"_s);
    EXPECT_EQ(ProjectNames(vehicle), QStringList{u"Amp"_s});
    // Differs from Amp in case alone and is refused, though the file system might hold both.
    EXPECT_THROW(CreateProject(vehicle, u"amp"_s, {}), Exception);

    // The same difference is allowed when a project is renamed, as the name it meets is its own.
    const QString renamed = RenameProject(project, u"AMP"_s, u"Two channels"_s);
    EXPECT_EQ(renamed, vehicle + u"AMP/"_s);
    EXPECT_EQ(ProjectNames(vehicle), QStringList{u"AMP"_s});
    EXPECT_EQ(ReadProjectDescription(renamed), u"Two channels"_s);
}

TEST_F(CustomInstallsTest, APictureKeepsItsExtensionAndNeverLandsOnAnother)
{
    const QString source = Root() + u"camera/IMG_0001.JPG"_s;
    WriteFile(source, "first picture");
    // Nothing has made the project's folder so far, so AddPicture makes it. The title is joined to
    // the source's extension with its case kept.
    const QString picture = AddPicture(Project(), source, u"Dash"_s, u"Under the dash"_s);
    EXPECT_EQ(picture, Project() + u"Dash.JPG"_s);
    EXPECT_EQ(ReadFile(picture), "first picture");
    EXPECT_EQ(ReadFile(picture + u".txt"_s), "Under the dash");
    EXPECT_EQ(PictureTitle(picture), u"Dash"_s);
    EXPECT_EQ(PictureExtension(picture), u".JPG"_s);

    // Another file under a taken name, in any case, is refused; both stay.
    const QString other = Root() + u"camera/IMG_0002.jpg"_s;
    WriteFile(other, "second picture");
    // "dash.jpg" and "Dash.JPG" could stand side by side where case counts, so the refusal comes
    // from the name check and not from the copy.
    EXPECT_THROW(AddPicture(Project(), other, u"dash"_s, u"overwritten?"_s), Exception);
    EXPECT_EQ(ReadFile(picture), "first picture");
    EXPECT_EQ(ReadFile(picture + u".txt"_s), "Under the dash");
    EXPECT_EQ(ProjectFiles(Project()), (QStringList{u"Dash.JPG"_s, u"Dash.JPG.txt"_s}));

    // The chosen file already is the target: only the description is written.
    EXPECT_EQ(AddPicture(Project(), picture, u"Dash"_s, u"New words"_s), picture);
    EXPECT_EQ(ReadFile(picture), "first picture");
    EXPECT_EQ(ReadFile(picture + u".txt"_s), "New words");

    // A retitle onto another picture is refused; one in letter case only works.
    const QString amp = AddPicture(Project(), other, u"Amp"_s, u"The amp"_s);
    // amp is a ".jpg", so the target would be "DASH.jpg", which meets "Dash.JPG". The first
    // picture's own retitle below makes "DASH.JPG" and meets nothing but itself.
    EXPECT_THROW(RenamePicture(amp, u"DASH"_s, u"x"_s), Exception);
    EXPECT_EQ(ReadFile(amp), "second picture");
    EXPECT_EQ(ReadFile(picture), "first picture");
    const QString retitled = RenamePicture(picture, u"DASH"_s, u"Same picture"_s);
    EXPECT_EQ(retitled, Project() + u"DASH.JPG"_s);
    EXPECT_EQ(ReadFile(retitled), "first picture");
    EXPECT_EQ(ReadFile(retitled + u".txt"_s), "Same picture");
    // The description has moved and not been copied: no file is left under the old spelling.
    EXPECT_FALSE(QFileInfo::exists(picture + u".txt"_s));

    RemovePicture(retitled);
    // The picture and its description went together, and the other pair is untouched.
    EXPECT_EQ(ProjectFiles(Project()), (QStringList{u"Amp.jpg"_s, u"Amp.jpg.txt"_s}));
}

TEST_F(CustomInstallsTest, ARenameTheFileSystemRefusesChangesNothing)
{
    // A name longer than the file system takes passes the check and fails the rename.
    const QString tooLong(300, u'x');
    const QString source = Root() + u"camera/IMG_0001.JPG"_s;
    WriteFile(source, "picture");
    const QString picture = AddPicture(Project(), source, u"Dash"_s, u"words"_s);
    EXPECT_THROW(RenamePicture(picture, tooLong, u"other words"_s), Exception);
    EXPECT_THROW(AddPicture(Project(), source, tooLong, u"d"_s), Exception);
    EXPECT_THROW(RenameProject(Project(), tooLong, u"d"_s), Exception);
    // All three refusals must leave the same two files. A rename that had put down a new
    // description, or moved one file before failing on the other, would show here.
    EXPECT_EQ(ProjectFiles(Project()), (QStringList{u"Dash.JPG"_s, u"Dash.JPG.txt"_s}));
    EXPECT_EQ(ReadFile(picture + u".txt"_s), "words");
    EXPECT_TRUE(QFileInfo(Project()).isDir());
}

// The rename runs in a child process that may write no byte: it dies at the
// first write, as a program killed mid-rename would. The picture must keep
// a description, and the rename must then go through.
TEST_F(CustomInstallsTest, ARenameKilledWhileItWritesLeavesThePictureDescribed)
{
    const QString source = Root() + u"camera/IMG_0001.JPG"_s;
    WriteFile(source, "picture");
    const QString picture = AddPicture(Project(), source, u"Pic A"_s, u"Under the dash"_s);
    // Output still in a buffer would be copied into the child and could be printed twice, so it is
    // flushed before the fork.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit none{0, 0};
        // A file size limit of zero makes the system end the process with a signal at its first
        // write to a file. The core limit keeps that death from leaving a dump.
        setrlimit(RLIMIT_CORE, &none);
        setrlimit(RLIMIT_FSIZE, &none);
        // Nothing may escape from the child, or it would go on running the tests as a second copy
        // of the program.
        try {
            RenamePicture(picture, u"Pic B"_s, u"Behind the glove box"_s);
        } catch (...) {
        }
        // Leaves without running destructors. A normal end could remove the temporary folder that
        // the parent still needs.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that got through without writing would exit with 0, and the rest of the test would
    // prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was to die at its first write";

    // Does what the next load of the project would do, before the pictures are checked for their
    // descriptions.
    AdoptLeftDescriptions(Project());
    for (const QString &name : ProjectFiles(Project())) {
        if (name.endsWith(u".JPG"_s)) {
            EXPECT_TRUE(QFileInfo::exists(Project() + name + u".txt"_s)) << name.toStdString();
        }
    }
    // Starts from the old path again, so the picture must not have moved when the child died.
    // Whatever the child left under the new name must not block the second try.
    const QString renamed = RenamePicture(picture, u"Pic B"_s, u"Behind the glove box"_s);
    EXPECT_EQ(ReadFile(renamed), "picture");
    EXPECT_EQ(ReadFile(renamed + u".txt"_s), "Behind the glove box");
}

// What a rename cut short leaves: the picture under its new name with its
// description still under the old one, or both descriptions. The next load
// gives the picture its description back, and renaming back works.
TEST_F(CustomInstallsTest, ADescriptionLeftUnderTheOldNameIsTakenUpAgain)
{
    // One picture without a description and one description without a picture: a single possible
    // pair, so it is joined. Horn has both and is left as it is.
    WriteFile(Project() + u"Pic B.JPG"_s, "picture");
    WriteFile(Project() + u"Pic A.JPG.txt"_s, "Under the dash");
    WriteFile(Project() + u"Horn.png"_s, "png");
    WriteFile(Project() + u"Horn.png.txt"_s, "Loud");
    AdoptLeftDescriptions(Project());
    EXPECT_EQ(ProjectFiles(Project()),
              (QStringList{u"Horn.png"_s, u"Horn.png.txt"_s, u"Pic B.JPG"_s, u"Pic B.JPG.txt"_s}));
    EXPECT_EQ(ReadFile(Project() + u"Pic B.JPG.txt"_s), "Under the dash");
    EXPECT_EQ(ShownDescription(ReadPictureDescription(Project() + u"Pic B.JPG"_s)), u"Under the dash"_s);

    // Two pictures without a description and one left over: no guess.
    WriteFile(Project() + u"Pic C.JPG"_s, "c");
    WriteFile(Project() + u"Pic D.JPG"_s, "d");
    WriteFile(Project() + u"Pic E.JPG.txt"_s, "which one?");
    // With C and D both lacking a description, E's text could belong to either. It stays where it
    // is and nothing is lost.
    AdoptLeftDescriptions(Project());
    EXPECT_FALSE(QFileInfo::exists(Project() + u"Pic C.JPG.txt"_s));
    EXPECT_FALSE(QFileInfo::exists(Project() + u"Pic D.JPG.txt"_s));
    EXPECT_EQ(ReadFile(Project() + u"Pic E.JPG.txt"_s), "which one?");

    // Both descriptions: the old one is in nobody's way.
    WriteFile(Project() + u"Pic A.JPG.txt"_s, "Under the dash");
    const QString back = RenamePicture(Project() + u"Pic B.JPG"_s, u"Pic A"_s, u"Under the dash"_s);
    EXPECT_EQ(back, Project() + u"Pic A.JPG"_s);
    EXPECT_EQ(ReadFile(back), "picture");
    EXPECT_EQ(ReadFile(back + u".txt"_s), "Under the dash");
    // After the rename back, the description under the title just given up is gone as well.
    EXPECT_FALSE(QFileInfo::exists(Project() + u"Pic B.JPG.txt"_s));
}

// The vehicle's folder goes with its last project, not before.
TEST_F(CustomInstallsTest, DeletingTheLastProjectRemovesTheVehicleFolder)
{
    const QString vehicle = Root() + u"2004 Ford F-150 Pickup XLT/"_s;
    const QString horn = CreateProject(vehicle, u"Horn"_s, u"Loud"_s);
    const QString amp = CreateProject(vehicle, u"Amp"_s, {});
    // Horn goes first, while Amp still keeps the vehicle's folder in use.
    DeleteProject(horn);
    EXPECT_TRUE(QFileInfo(vehicle).isDir());
    DeleteProject(amp);
    EXPECT_FALSE(QFileInfo::exists(vehicle));
    // The clearing up stops at the vehicle's folder; the installs folder stays although it is now
    // empty.
    EXPECT_TRUE(QFileInfo(Root()).isDir());
}

TEST_F(CustomInstallsTest, ADeletedProjectGoesToTheTrashWithItsInfo)
{
    const QString project = CreateProject(Root() + u"2004 Ford F-150 Pickup XLT"_s, u"Horn"_s, u"Loud"_s);
    DeleteProject(project);
    EXPECT_FALSE(QFileInfo::exists(project));
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash/"_s;
    // The project went to the trash as a whole folder, its description still inside.
    EXPECT_EQ(ReadFile(trash + u"files/Horn/project_description.txt"_s), "Loud");
    const QByteArray info = ReadFile(trash + u"info/Horn.trashinfo"_s);
    EXPECT_TRUE(info.contains("Path=")) << info.toStdString();
    // The recorded path ends in the project's name with no slash, although DeleteProject was given
    // one that ends in a slash.
    EXPECT_TRUE(info.contains("/Horn\n")) << info.toStdString();
}

TEST_F(CustomInstallsTest, AVehicleTitleGivesOneFolderInsideTheInstallsFolder)
{
    // The title has slashes and double periods, yet it must give one folder directly under the
    // root: each slash becomes a dash and the periods stay.
    const QString folder = VehicleInstallsFolder(Root(), u"2004 ../../AC/DC Motors .. Coupe"_s);
    EXPECT_EQ(ContainingFolder(folder), Root());
    EXPECT_EQ(LastPathName(folder), u"2004 ..-..-AC-DC Motors .. Coupe"_s);
    // A title that is nothing but ".." would mean the folder above. It gives an empty path, which
    // callers have to expect.
    EXPECT_EQ(VehicleInstallsFolder(Root(), u".."_s), QString());
    EXPECT_EQ(VehicleInstallsFolder(Root(), u"2004 Ford F-150 Pickup XLT"_s),
              Root() + u"2004 Ford F-150 Pickup XLT/"_s);
}

TEST_F(CustomInstallsTest, TheInstallsPageListsVehicleFoldersByYearOrAsOther)
{
    CreateProject(Root() + u"2004 Ford F-150 Pickup XLT"_s, u"Amp"_s, {});
    // Two blanks after the year: both are dropped from the shown name, while the folder keeps its
    // real spelling.
    CreateProject(Root() + u"2004  Honda"_s, u"Horn"_s, {});
    CreateProject(Root() + u"2006 Ford F-150 Pickup XL"_s, u"Amp"_s, {});
    CreateProject(Root() + u"Shop Truck"_s, u"Lights"_s, {});
    // A vehicle folder without a project is not listed, even for its own year; neither is the
    // hidden folder below, which does have a subfolder.
    QDir().mkpath(Root() + u"2004 Empty Folder"_s);
    QDir().mkpath(Root() + u".hidden/Amp"_s);
    QStringList names;
    for (const TVehicleFolderRow &row : VehicleFolderRows(Root(), 2004))
        names << row.Name + u'|' + LastPathName(row.Folder);
    // Sorted here so that the test does not depend on the order in which the rows come.
    names.sort();
    EXPECT_EQ(names, (QStringList{u"Ford F-150 Pickup XLT|2004 Ford F-150 Pickup XLT"_s, u"Honda|2004  Honda"_s}));
    // -1 asks for folders without a leading year. The 2006 folder is in neither list: it has a
    // year, but not the one asked for.
    const QList<TVehicleFolderRow> other = VehicleFolderRows(Root(), -1);
    ASSERT_EQ(other.size(), 1);
    EXPECT_EQ(other.first().Name, u"Shop Truck"_s);
    EXPECT_EQ(other.first().Folder, Root() + u"Shop Truck/"_s);
    EXPECT_TRUE(other.first().Modified.isValid());
}

} // namespace
} // namespace korv::test
