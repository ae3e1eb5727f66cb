#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace korv {

// The custom installs on the local disk: one folder per vehicle (named by
// the vehicle's title) in the installs folder, one folder per project in it
// with "project_description.txt" and the pictures, each picture with its
// description in the picture's file name plus ".txt".
//
// The operations below either do all they say or raise an Exception with a
// message for the user and leave files and descriptions as they were.

inline constexpr char16_t ProjectDescriptionFileName[] = u"project_description.txt";
inline constexpr char16_t NoDescriptionText[] = u"No description available";

QString WithTrailingDelimiter(const QString &path);
// The folder holding a file or folder, with a trailing delimiter
// ("/a/b/c/" and "/a/b/c" give "/a/b/").
QString ContainingFolder(const QString &path);
// The last name of a path; a trailing delimiter is ignored.
QString LastPathName(const QString &path);

// The vehicle's folder (trailing delimiter) below the installs folder: its
// title made a safe single folder name; "" when nothing of the title is left.
QString VehicleInstallsFolder(const QString &installsFolder, const QString &vehicleTitle);

// The projects of a vehicle folder: its sub-folders, those beginning with
// "." left out, by name without regard to case; none when it is missing.
QStringList ProjectNames(const QString &vehicleFolder);
// The files of a project folder by name without regard to case.
QStringList ProjectFiles(const QString &projectFolder);

// A picture read at no more than the bound (the decoder scales while it
// reads, so large camera pictures load fast); null when the file is no
// picture.
QImage ReadScaledPicture(const QString &fileName, const QSize &bound);

QString ReadProjectDescription(const QString &projectFolder);
QString ReadPictureDescription(const QString &pictureFile);
// A description as the panels show it: "No description available" for one
// that is missing or blank.
QString ShownDescription(const QString &description);

// A picture's title (its file name without the extension) and extension
// (with its period, "" for none).
QString PictureTitle(const QString &pictureFile);
QString PictureExtension(const QString &pictureFile);

// The name check of the description dialogs. A picture's name is checked
// as the file it will get (name plus extension; a description left without
// its picture is no obstacle); a project's as a file or folder of that name. Existing names match
// without regard to case; the entry's own current name (any case) is free.
enum class TNameProblem { None, Empty, InvalidCharacters, Exists };
struct TNameCheck {
    QString Folder;
    QString CurrentName;
    bool Picture = false;
    QString Extension; // the picture's extension, with its period
};
TNameProblem CheckInstallName(const TNameCheck &check, const QString &name);
// The warning for a problem; the name is the trimmed one the user gave.
QString NameProblemText(TNameProblem problem, const QString &name);
// Whether the folder holds an entry of that name, without regard to case.
bool FolderHoldsName(const QString &folder, const QString &name);

// Creates the project folder (and a missing vehicle folder) with its
// description, possibly empty; returns the project folder.
QString CreateProject(const QString &vehicleFolder, const QString &name, const QString &description);
// Gives the project a new name (when it differs) and description; returns
// the project's folder.
QString RenameProject(const QString &projectFolder, const QString &name, const QString &description);
// Moves the project folder to the trash, and the vehicle's folder with it
// when that was its last entry.
void DeleteProject(const QString &projectFolder);
// Copies the chosen file into the project as name plus the file's
// extension (unless it already is that file) and writes its description;
// returns the picture's file.
QString AddPicture(const QString &projectFolder, const QString &sourceFile, const QString &name,
                   const QString &description);
// Gives the picture a new title (when it differs; the extension stays) and
// description; returns the picture's file.
QString RenamePicture(const QString &pictureFile, const QString &name, const QString &description);
// Deletes the picture and its description.
void RemovePicture(const QString &pictureFile);
// Gives a picture that has no description the one a cut-short rename left
// under its old name: where one picture and one such description share an
// extension.
void AdoptLeftDescriptions(const QString &projectFolder);

// One row of the installs page: a vehicle folder that holds projects.
struct TVehicleFolderRow {
    QString Name;
    QDateTime Modified;
    QString Folder; // with a trailing delimiter
};
// The vehicle folders of a model year, or with year -1 those whose first
// word is no number (named in full).
QList<TVehicleFolderRow> VehicleFolderRows(const QString &installsFolder, int year);

} // namespace korv
