/*
 * Turns folder listings into the names shown for projects and pictures, and user edits into file
 * operations. Nothing is kept in memory between calls: each one reads the disk afresh, so the
 * folders themselves are the only record. Only CheckInstallName tests a name for emptiness and
 * forbidden characters. The creating and renaming functions test just whether it is taken and use
 * it as given, so callers check and trim it first. Errors leave as an Exception with a text for
 * the user, raised through Fail, after steps already done have been rolled back where the code
 * provides for it.
 */
#include "uCustomInstalls.h"

#include "Exception.h"
#include "SafePath.h"
#include "qelMiscFuncs.h"
#include "uCategoryFrames.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <algorithm>

namespace korv {

namespace {

// Case only decides between names that are otherwise equal, so "deck" and "Deck" side by side
// still get a fixed order in the sorted lists.
bool NameLess(const QString &left, const QString &right)
{
    const int folded = left.compare(right, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : left < right;
}

// Stops at one character so that the root "/" survives; "/a/b//" gives "/a/b".
QString WithoutTrailingDelimiter(const QString &path)
{
    QString result = path;
    while (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    return result;
}

// A quote inside the name is doubled: Bob's becomes 'Bob''s'.
QString Quoted(const QString &name)
{
    QString doubled = name;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

[[noreturn]] void Fail(const QString &message)
{
    throw Exception(message);
}

// An entry of the folder named like `name` without regard to case, other
// than the entries named in `own` (exactly).
bool NameTakenBesides(const QString &folder, const QString &name, const QStringList &own)
{
    // Hidden and system entries are listed too, because an entry the user does not see still
    // occupies its name. A missing folder lists nothing, so every name in it is free.
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(entries.cbegin(), entries.cend(), [&](const QString &entry) {
        // The exemption is exact while the match is not: with "Deck" in `own`, renaming it to
        // "deck" passes, but a separate entry "DECK" still blocks.
        return entry.compare(name, Qt::CaseInsensitive) == 0 && !own.contains(entry);
    });
}

void WriteDescription(const QString &fileName, const QString &description)
{
    try {
        SaveTextFile(fileName, description);
    } catch (const Exception &e) {
        // Raised anew so that the message names the file as well as the cause.
        Fail(QStringLiteral("The description could not be saved to \"%1\": %2").arg(fileName, e.Message()));
    }
}

// A picture's description file, and whether a file is one (a ".txt" other
// than the project's description).
QString DescriptionFile(const QString &pictureFile)
{
    return pictureFile + QStringLiteral(".txt");
}

bool IsDescriptionName(const QString &fileName)
{
    return fileName.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)
           && fileName.compare(QString::fromUtf16(ProjectDescriptionFileName), Qt::CaseInsensitive) != 0;
}

// Whether the picture's file name is taken by another entry. A description
// whose picture is gone (left by a rename that was cut short) takes no
// name: it is written over.
bool PictureNameTaken(const QString &folder, const QString &fileName, const QStringList &own)
{
    // Whole file names are compared, so a lone "front.jpg.txt" does not block "front.jpg".
    return NameTakenBesides(folder, fileName, own);
}

QString ReadDescription(const QString &fileName)
{
    try {
        return LoadTextFileIfExists(fileName);
    } catch (const Exception &) {
        // An unreadable description shows as none; the picture stays usable.
        return {};
    }
}

} // namespace

QString WithTrailingDelimiter(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

QString ContainingFolder(const QString &path)
{
    // The delimiter has to go first: QFileInfo would otherwise give "/a/b/c" as the path of
    // "/a/b/c/".
    return WithTrailingDelimiter(QFileInfo(WithoutTrailingDelimiter(path)).path());
}

QString LastPathName(const QString &path)
{
    return QFileInfo(WithoutTrailingDelimiter(path)).fileName();
}

QString VehicleInstallsFolder(const QString &installsFolder, const QString &vehicleTitle)
{
    const QString name = SafeFolderName(vehicleTitle);
    return name.isEmpty() ? QString() : WithTrailingDelimiter(installsFolder) + name + u'/';
}

QStringList ProjectNames(const QString &vehicleFolder)
{
    QStringList names = QDir(vehicleFolder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeIf([](const QString &name) { return name.startsWith(u'.'); });
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

QStringList ProjectFiles(const QString &projectFolder)
{
    // Description files are in the list as well; telling them from pictures is left to the caller,
    // as AdoptLeftDescriptions does with IsDescriptionName.
    QStringList names = QDir(projectFolder).entryList(QDir::Files | QDir::Hidden);
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

QImage ReadScaledPicture(const QString &fileName, const QSize &bound)
{
    QImageReader reader(fileName);
    // Applies the orientation stored in the file. The turn comes after the scaled decoding, so
    // width and height can end up swapped against the size asked for below.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Smaller pictures are not enlarged. A very flat picture would round to nothing: 10000x10 in a
    // bound of 100x100 scales to 100x0, which expandedTo lifts to 100x1.
    if (size.isValid() && (size.width() > bound.width() || size.height() > bound.height()))
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    // Catches pictures whose size was not known before reading and those turned by a quarter:
    // stored as 4000x3000 with a bound of 800x600, one is decoded at 800x600, turned to 600x800
    // and reduced here to 450x600.
    if (!image.isNull() && (image.width() > bound.width() || image.height() > bound.height()))
        image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QString ReadProjectDescription(const QString &projectFolder)
{
    return ReadDescription(WithTrailingDelimiter(projectFolder) + QString::fromUtf16(ProjectDescriptionFileName));
}

QString ReadPictureDescription(const QString &pictureFile)
{
    return ReadDescription(pictureFile + QStringLiteral(".txt"));
}

QString ShownDescription(const QString &description)
{
    return description.trimmed().isEmpty() ? QString::fromUtf16(NoDescriptionText) : description;
}

QString PictureTitle(const QString &pictureFile)
{
    // Cuts at the last period only, as PictureExtension does: "deck.v2.jpg" has the title
    // "deck.v2" and the extension ".jpg". RenamePicture relies on the two splitting at the same
    // place.
    return QFileInfo(pictureFile).completeBaseName();
}

QString PictureExtension(const QString &pictureFile)
{
    const QString suffix = QFileInfo(pictureFile).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

bool FolderHoldsName(const QString &folder, const QString &name)
{
    return NameTakenBesides(folder, name, {});
}

TNameProblem CheckInstallName(const TNameCheck &check, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return TNameProblem::Empty;
    if (!IsValidIdentifier(trimmed))
        return TNameProblem::InvalidCharacters;
    // Comes before the look at the disk, where the entry's own file would count as taken. An empty
    // CurrentName matches nothing, since the trimmed name is not empty here.
    if (trimmed.compare(check.CurrentName, Qt::CaseInsensitive) == 0)
        return TNameProblem::None;
    const QString folder = WithTrailingDelimiter(check.Folder);
    if (!check.Picture)
        return FolderHoldsName(folder, trimmed) ? TNameProblem::Exists : TNameProblem::None;
    // "front" with the extension ".jpg" is looked up as "front.jpg", so a "front.png" in the
    // folder is no obstacle.
    return PictureNameTaken(folder, trimmed + check.Extension, {}) ? TNameProblem::Exists : TNameProblem::None;
}

QString NameProblemText(TNameProblem problem, const QString &name)
{
    switch (problem) {
    case TNameProblem::None:
        return {};
    case TNameProblem::Empty:
        return QStringLiteral("Please specify a valid name.");
    case TNameProblem::InvalidCharacters:
        return QStringLiteral("A name cannot contain any of the following characters: \\/:*?\"<>|");
    case TNameProblem::Exists:
        return QStringLiteral("%1 already exists. Please specify another name.").arg(Quoted(name.trimmed()));
    }
    return {};
}

QString CreateProject(const QString &vehicleFolder, const QString &name, const QString &description)
{
    const QString vehicle = WithTrailingDelimiter(vehicleFolder);
    const QString project = vehicle + name + u'/';
    // Must come before mkpath, which also succeeds for a folder that already exists; the cleanup
    // below would then delete an existing project with its pictures.
    if (FolderHoldsName(vehicle, name))
        Fail(QStringLiteral("%1 already exists. Please specify another name.").arg(Quoted(name)));
    if (!QDir().mkpath(project))
        Fail(QStringLiteral("The folder \"%1\" could not be created.").arg(project));
    try {
        WriteDescription(project + QString::fromUtf16(ProjectDescriptionFileName), description);
    } catch (...) {
        // Takes back only the project folder. A vehicle folder that mkpath made stays, and
        // VehicleFolderRows leaves it out while it holds no project.
        QDir(project).removeRecursively();
        throw;
    }
    return project;
}

QString RenameProject(const QString &projectFolder, const QString &name, const QString &description)
{
    const QString oldFolder = WithTrailingDelimiter(projectFolder);
    const QString oldName = LastPathName(oldFolder);
    const QString parent = ContainingFolder(oldFolder);
    QString folder = oldFolder;
    // An exact comparison, so a change of case alone is also carried out as a rename.
    if (name != oldName) {
        if (NameTakenBesides(parent, name, {oldName}))
            Fail(QStringLiteral("%1 already exists. Please specify another name.").arg(Quoted(name)));
        folder = parent + name + u'/';
        if (!ShellFileOperation(nullptr, WithoutTrailingDelimiter(oldFolder), WithoutTrailingDelimiter(folder),
                                foRename))
            Fail(QStringLiteral("The project \"%1\" could not be renamed to \"%2\".").arg(oldName, name));
    }
    try {
        WriteDescription(folder + QString::fromUtf16(ProjectDescriptionFileName), description);
    } catch (...) {
        // Moves the folder back only if it was moved above. The result is not looked at, so the
        // caller gets the error that started this.
        if (folder != oldFolder)
            ShellFileOperation(nullptr, WithoutTrailingDelimiter(folder), WithoutTrailingDelimiter(oldFolder),
                               foRename);
        throw;
    }
    return folder;
}

void DeleteProject(const QString &projectFolder)
{
    const QString folder = WithoutTrailingDelimiter(projectFolder);
    // Throws on failure, so the vehicle's folder is only tried once the project is gone.
    if (!ShellFileOperation(nullptr, folder, QString(), foDelete))
        Fail(QStringLiteral("The project \"%1\" could not be moved to the trash.").arg(LastPathName(folder)));
    // The vehicle's folder goes with its last project; rmdir leaves a folder
    // that still holds anything.
    QDir().rmdir(WithoutTrailingDelimiter(ContainingFolder(folder)));
}

QString AddPicture(const QString &projectFolder, const QString &sourceFile, const QString &name,
                   const QString &description)
{
    const QString folder = WithTrailingDelimiter(projectFolder);
    const QString fileName = name + PictureExtension(sourceFile);
    const QString target = folder + fileName;
    const QFileInfo source(sourceFile);
    // Canonical paths see through links and "..", so a picture picked from the project itself is
    // recognised. A missing file has an empty canonical path; the exists() test keeps two empty
    // ones from counting as the same file.
    const bool isTarget = source.exists() && source.canonicalFilePath() == QFileInfo(target).canonicalFilePath();
    if (!isTarget) {
        if (!source.isFile())
            Fail(QStringLiteral("The file \"%1\" does not exist.").arg(sourceFile));
        // Skipped when source and target are one file, which would otherwise block itself.
        if (PictureNameTaken(folder, fileName, {}))
            Fail(QStringLiteral("%1 already exists. Please specify another name.").arg(Quoted(name)));
        if (!ShellFileOperation(nullptr, sourceFile, target, foCopy))
            Fail(QStringLiteral("The file \"%1\" could not be copied to \"%2\".").arg(sourceFile, target));
    }
    try {
        WriteDescription(target + QStringLiteral(".txt"), description);
    } catch (...) {
        // Only a copy made by this call is removed; a picture that was already in place must
        // survive.
        if (!isTarget)
            ForceDeleteFile(target);
        throw;
    }
    return target;
}

QString RenamePicture(const QString &pictureFile, const QString &name, const QString &description)
{
    // With the title unchanged no file moves and only the description is rewritten.
    if (name == PictureTitle(pictureFile)) {
        WriteDescription(DescriptionFile(pictureFile), description);
        return pictureFile;
    }
    const QString folder = ContainingFolder(pictureFile);
    const QString oldFileName = QFileInfo(pictureFile).fileName();
    const QString fileName = name + PictureExtension(pictureFile);
    if (PictureNameTaken(folder, fileName, {oldFileName, DescriptionFile(oldFileName)}))
        Fail(QStringLiteral("%1 already exists. Please specify another name.").arg(Quoted(name)));
    // The new description is in place before the picture moves and the old
    // one goes only after it: wherever the steps stop, the picture keeps a
    // description, and a description left behind is taken up on the next load.
    const QString file = folder + fileName;
    WriteDescription(DescriptionFile(file), description);
    if (!ShellFileOperation(nullptr, pictureFile, file, foRename)) {
        // The old description is deleted only further down, so here just the new one has to go.
        ForceDeleteFile(DescriptionFile(file));
        Fail(QStringLiteral("The picture \"%1\" could not be renamed to \"%2\".").arg(oldFileName, fileName));
    }
    const QString oldDescription = DescriptionFile(pictureFile);
    if (QFileInfo::exists(oldDescription))
        ForceDeleteFile(oldDescription);
    return file;
}

void AdoptLeftDescriptions(const QString &projectFolder)
{
    const QString folder = WithTrailingDelimiter(projectFolder);
    const QStringList files = ProjectFiles(folder);
    // By extension: the pictures without a description and the descriptions
    // without a picture.
    QHash<QString, QStringList> bare, left;
    // Keyed by the extension in lower case, so "a.JPG" and "b.jpg.txt" can meet.
    for (const QString &name : files) {
        if (IsDescriptionName(name)) {
            // Drops ".txt", which leaves the picture's file name: "front.jpg.txt" gives
            // "front.jpg".
            const QString picture = name.chopped(4);
            if (!files.contains(picture))
                left[PictureExtension(picture).toLower()] << name;
        } else if (name.compare(QString::fromUtf16(ProjectDescriptionFileName), Qt::CaseInsensitive) != 0
                   && !files.contains(DescriptionFile(name))) {
            bare[PictureExtension(name).toLower()] << name;
        }
    }
    // Only a pairing that cannot be wrong: one of each under an extension.
    for (auto it = bare.cbegin(); it != bare.cend(); ++it) {
        // With "b.jpg" bare and "a.jpg.txt" left over, the latter becomes "b.jpg.txt". A second
        // bare ".jpg" picture would stop this. An extension with no left description yields an
        // empty list and is passed over; a failed rename is ignored and the loop goes on.
        const QStringList descriptions = left.value(it.key());
        if (it.value().size() == 1 && descriptions.size() == 1)
            ShellFileOperation(nullptr, folder + descriptions.first(), folder + DescriptionFile(it.value().first()),
                               foRename);
    }
}

void RemovePicture(const QString &pictureFile)
{
    // The picture goes first: if that fails, its description is still there beside it.
    if (!ForceDeleteFile(pictureFile))
        Fail(QStringLiteral("The picture \"%1\" could not be deleted.").arg(pictureFile));
    const QString description = pictureFile + QStringLiteral(".txt");
    if (QFileInfo::exists(description) && !ForceDeleteFile(description))
        Fail(QStringLiteral("The description \"%1\" could not be deleted.").arg(description));
}

QList<TVehicleFolderRow> VehicleFolderRows(const QString &installsFolder, int year)
{
    QList<TVehicleFolderRow> rows;
    const QString root = WithTrailingDelimiter(installsFolder);
    for (const QString &name : ProjectNames(root)) {
        const QString folder = root + name + u'/';
        if (ProjectNames(folder).isEmpty())
            continue;
        const TVehicleFolderName split = SplitVehicleFolderName(name);
        // A negative year keeps the folders for which the split found no year and shows their full
        // names; 2004 keeps those split as 2004 and shows only the vehicle text.
        if (year < 0 ? split.Year >= 0 : split.Year != year)
            continue;
        // The time is that of the vehicle folder itself, which moves when a project is added,
        // renamed or removed, not when a file inside a project is edited.
        rows.append({year < 0 ? name : split.VehicleText, QFileInfo(folder).lastModified(), folder});
    }
    return rows;
}

} // namespace korv
